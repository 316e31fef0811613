/*
 * Turns the shared connection options into one open library link. The Session constructor
 * validates the options, starts the simulator if asked, sets the local port and TCP, settles the
 * model and only then opens the link. A Route carries mode, port and address to both the model
 * query and the open. Either of these throws when it fails, so a constructed Session holds an open
 * link.
 */
#include "connection.h"

#include <chrono>
#include <cmath>

#include "failure.h"
#include "host_address.h"
#include "kxlib.h"
#include "models.h"
#include "simulator.h"

namespace kxctl {

namespace {

struct Route {
  std::int16_t mode;
  std::uint16_t port;
  std::string address;  // empty off the network
};

// Serial is tested first, then USB; what is left is the network, which the simulator uses too,
// with its own address as `host`. Serial port 0 and USB give the same route.
Route RouteFor(const ConnectionOptions& options, const std::string& host) {
  if (options.serial) return {0, options.serialPort, {}};
  if (options.usb) return {0, 0, {}};
  return {1, 0, host};
}

// Runs `call` (an open of the link) and, when it failed after the library's full wait for
// the board id on the network, reports the silence as such rather than its status.
template <typename Call>
std::uint32_t TimedOpen(const Route& route, std::uint32_t failed, Call call) {
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t status = call();
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
  // A failure after 0.2 s keeps its status for Check, while one after 2.98 s throws "within 3 s".
  // Serial and USB routes have no address and so always return their status.
  if (status == failed && !route.address.empty() && waited.count() >= 0.9)
    throw ToolFailure("no answer from " + route.address + " within " +
                      std::to_string(static_cast<long>(std::lround(waited.count()))) + " s");
  return status;
}

std::uint32_t DetectModel(const Route& route) {
  std::uint32_t code = 0;
  Check("KX_GetCardType", TimedOpen(route, 0xFFFFFFFF, [&] {
          return KX_GetCardType(static_cast<std::uint16_t>(route.mode), route.port,
                                route.address.empty() ? "" : route.address.c_str(), &code);
        }));
  // The query can succeed and still leave the code at 0, which names no model to configure.
  if (code == 0) throw ToolFailure("the controller does not report its model; name it with --model M1..M9");
  return code;
}

}  // namespace

void ValidateConnection(const ConnectionOptions& options) {
  const int transports = (options.serial ? 1 : 0) + (options.usb ? 1 : 0) + (options.sim ? 1 : 0);
  if (transports > 1) throw UsageError("choose one of --sim, --serial and --usb");
  if (options.tcp && (options.serial || options.usb)) throw UsageError("--tcp applies to the network only");
  if (!options.model.empty() && options.model != "auto" && !ModelCodeByName(options.model))
    throw UsageError("--model takes M1..M9 or auto, not " + options.model);
  if (!options.serial && !options.usb && !options.sim) CheckHostAddress(options.host);
}

Session::Session(const ConnectionOptions& options) {
  ValidateConnection(options);
  std::string host = options.host;
  if (options.sim) {
    kx::sim::SimOptions simOptions;
    if (ModelCodeByName(options.model)) simOptions.model = options.model;
    sim_ = std::make_unique<kx::sim::Simulator>(simOptions);
    if (!sim_->Start()) throw ToolFailure("the simulator could not start on a loopback address");
    host = sim_->Address();
    KX_SetIPPort(1, 0);
  }
  // Comes after the simulator's own port setting, so a port given in the options wins.
  if (options.localPort) KX_SetIPPort(1, *options.localPort);
  if (options.tcp) KX_SetTCPOnOff(1);

  const Route route = RouteFor(options, host);
  // Stays unset when no model was named and no simulator runs: KX_SetCardType is then skipped and
  // Model() gives "M3".
  std::optional<std::uint32_t> code;
  if (options.model == "auto")
    code = DetectModel(route);
  else if (!options.model.empty())
    code = ModelCodeByName(options.model);
  else if (sim_)
    code = ModelCodeByName(sim_->Model().name);
  if (code) Check("KX_SetCardType", KX_SetCardType(*code));
  model_ = code ? ModelNameByCode(*code).value_or("?") : "M3";

  const std::uint32_t opened = TimedOpen(route, 1, [&] {
    return KX_Open(route.mode, route.port, route.address.empty() ? nullptr : route.address.c_str());
  });
  Check("KX_Open", opened, {{2, "try --model auto"}});
  if (options.serial)
    peer_ = "serial port " + std::to_string(options.serialPort);
  else if (options.usb)
    peer_ = "USB";
  else
    peer_ = host;
}

Session::~Session() {
  // The link is closed while the simulator at its other end is still running.
  KX_Close();
  if (sim_) sim_->Stop();
}

}  // namespace kxctl
