// kxctl: talk to a controller board from the command line, through kxlib.
#include <cstdint>
#include <cstdio>
#include <string>

#include "context.h"
#include "failure.h"
#include "fleet.h"
#include "kxlib.h"
#include "kxlib_version.h"
#ifdef KXCTL_SERVE
#include "serve/cmd_serve.h"
#endif

namespace {

// The text after --serial, if any; the option's presence alone chooses the serial link.
std::string serialText;

void AddConnectionOptions(CLI::App& app, kxctl::Context& context) {
  auto& c = context.connection;
  app.add_option("--host", context.hosts,
                 "controller address (UDP unless --tcp); repeated, status and info read every one at once")
      ->default_str(c.host);
  app.add_flag("--tcp", c.tcp, "use the stream link");
  app.add_option("--serial", serialText, "serial port number (none: find the USB serial adapter)")->expected(0, 1);
  app.add_flag_callback("--usb", [&c] { c.usb = true; }, "the USB adapter");
  app.add_option("--model", c.model, "controller model M1..M9, or auto to ask the controller");
  app.add_flag("--sim", c.sim, "start the bundled simulator on a free loopback address and talk to it");
  app.add_option("--local-port", c.localPort, "local UDP port (0: any free one)");
  app.add_flag("--json", context.json, "print data as JSON");
}

// What --version prints: kxctl's own version and the library's that is loaded.
std::string VersionText() {
  std::uint32_t major = 0, minor = 0, patch = 0;
  KX_GetLibVersion(&major, &minor, &patch);
  return "kxctl " KXLIB_VERSION_STRING " (kxlib " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(patch) + " loaded)";
}

}  // namespace

int main(int argc, char** argv) {
  kxctl::Context context;
  CLI::App app{"kxctl: talk to a laser controller board through kxlib"};
  app.require_subcommand(1);
  app.set_version_flag("--version", VersionText, "print kxctl's and the library's version");
  app.fallthrough();
  AddConnectionOptions(app, context);
  kxctl::AddIdentityCommands(app, context);
  kxctl::AddMotionCommands(app, context);
  kxctl::AddDocsCommands(app, context);
  kxctl::AddJobCommands(app, context);
  kxctl::AddParamsCommands(app, context);
  kxctl::AddServiceCommands(app, context);
  kxctl::AddUpdateCommands(app, context);
  kxctl::AddDemoCommand(app, context);
#ifdef KXCTL_SERVE
  kxctl::AddServeCommand(app, context);
#endif
  // Set after the commands are added, so that only kxctl --help shows it.
  app.footer(
      "Exit codes, the same for every command:\n"
      "  0  everything asked was done\n"
      "  1  the controller, the link or a file refused or failed, or not all of it was\n"
      "     done; one line on stderr says what\n"
      "  2  a usage error: an unknown command or option, or a value that cannot be right\n"
      "     (found before anything is sent)\n"
      "Examples:\n"
      "  kxctl --sim info\n"
      "  kxctl --host 192.168.1.100 --model auto --json status\n"
      "  kxctl --host 192.168.1.100 --host 192.168.1.101 status\n"
      "  kxctl job send part.u --name PART1\n"
      "  kxctl demo --out ./kxctl-demo");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A word that is no command: say so, rather than that a command is missing.
    const auto extras = app.remaining();
    if (app.get_subcommands().empty() && !extras.empty() && e.get_exit_code() != 0) {
      std::fprintf(stderr, "kxctl: %s is not a kxctl command (kxctl --help lists them)\n", extras.front().c_str());
      return 2;
    }
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  try {
    if (app.count("--serial") > 0) {
      context.connection.serial = true;
      if (!serialText.empty()) {
        try {
          context.connection.serialPort = static_cast<std::uint16_t>(std::stoul(serialText));
        } catch (const std::exception&) {
          throw kxctl::UsageError("--serial takes a port number, not " + serialText);
        }
      }
    }
    if (!context.hosts.empty()) context.connection.host = context.hosts.front();
    if (context.hosts.size() > 1 && !app.got_subcommand("status") && !app.got_subcommand("info") &&
        !app.got_subcommand("serve"))
      throw kxctl::UsageError("only status, info and serve take several --host");
    kxctl::ValidateFleet(context.connection, context.hosts);
    kxctl::ValidateConnection(context.connection);
    if (context.action) context.action();
    return 0;
  } catch (const kxctl::UsageError& e) {
    std::fprintf(stderr, "kxctl: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kxctl: %s\n", e.what());
    return 1;
  }
}
