// info and status: who the controller is and what it is doing.
#include "identity.h"
#include "failure.h"
#include "fleet.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// Register whose word ReadInfo masks to 16 bits and shows as the board id.
constexpr std::uint16_t kBoardIdRegister = 0x2FE;

// Cells of a fleet table.
std::function<std::string(const Json&)> Text(const char* key) {
  return [key](const Json& row) { return row[key].get<std::string>(); };
}
std::function<std::string(const Json&)> Axis(std::size_t index) {
  return [index](const Json& row) { return Format("%.3f", row["axes_mm"][index].get<double>()); };
}

}  // namespace

Json ReadInfo(const Session& session) {
  std::uint32_t boardWord = 0;
  Check("KX_GetMachineParaExx", KX_GetMachineParaExx(kBoardIdRegister, &boardWord));
  char version[KX_MAINBOARD_VERSION_SIZE] = {};
  Check("KX_GetManiboardVer", KX_GetManiboardVer(version));
  std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  Check("KX_GetSystemTime", KX_GetSystemTime(&year, &month, &day, &hour, &minute));
  std::uint32_t warning = 0;
  Check("KX_GetCardWarning", KX_GetCardWarning(&warning));
  std::uint32_t major = 0, minor = 0, patch = 0;
  Check("KX_GetLibVersion", KX_GetLibVersion(&major, &minor, &patch));
  return Json{{"peer", session.Peer()},
              {"model", session.Model()},
              {"board_id", Format("0x%04X", boardWord & 0xFFFF)},
              {"mainboard_version", version},
              // A clock never set reads month and day 0: no date to show.
              {"clock", month == 0 || day == 0 ? std::string("not set")
                                               : Format("%04u-%02u-%02u %02u:%02u", year, month, day, hour, minute)},
              {"warning", Format("0x%08X", warning)},
              {"library_version", Format("%u.%u.%u", major, minor, patch)}};
}

Json ReadStatus() {
  MachineStatus status{};
  Check("KX_GetMachineStauts", KX_GetMachineStauts(&status));
  Json axes = Json::array();
  for (std::uint16_t axis = 1; axis <= 8; ++axis) {
    double mm = 0;
    Check("KX_GetAxisPos", KX_GetAxisPos(axis, &mm));
    axes.push_back(mm);
  }
  RunInfo run{};
  Check("KX_ReadRunInfo", KX_ReadRunInfo(&run));
  Json flags = Json::array();
  for (std::uint8_t f : run.flag) flags.push_back(f);
  return Json{{"flags",
               {{"moving", status.moving},
                {"bit1", status.bit1},
                {"bit2", status.bit2},
                {"bit9", status.bit9},
                {"bit10", status.bit10},
                {"bit15", status.bit15}}},
              {"axes_mm", axes},
              {"run", {{"position_mm", {run.position[0], run.position[1], run.position[2]}}, {"flags", flags}}}};
}

// Reads back the object ReadStatus built. Because s is const, operator[] cannot add a missing key,
// so a key renamed there must be renamed here too.
void PrintStatus(const Json& s) {
  const auto& f = s["flags"];
  std::vector<std::pair<std::string, std::string>> fields = {
      {"moving", f["moving"].get<std::uint32_t>() ? "yes" : "no"},
      {"flags", Format("bit1 %u  bit2 %u  bit9 %u  bit10 %u  bit15 %u", f["bit1"].get<unsigned>(),
                       f["bit2"].get<unsigned>(), f["bit9"].get<unsigned>(), f["bit10"].get<unsigned>(),
                       f["bit15"].get<unsigned>())}};
  // The bound must stay equal to the number of axes ReadStatus pushes, since indexing past the end
  // of a const array is not checked.
  for (std::size_t i = 0; i < 8; ++i)
    fields.emplace_back(Format("axis %zu (mm)", i + 1), Format("%.3f", s["axes_mm"][i].get<double>()));
  const auto& run = s["run"];
  std::string flags;
  for (const auto& v : run["flags"]) flags += std::to_string(v.get<int>()) + " ";
  fields.emplace_back("run position (mm)", Format("%.3f %.3f %.3f", run["position_mm"][0].get<double>(),
                                                  run["position_mm"][1].get<double>(),
                                                  run["position_mm"][2].get<double>()));
  fields.emplace_back("run flags", flags);
  PrintFields(fields);
}

void PrintInfo(const Json& info) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [key, value] : info.items()) fields.emplace_back(key, value.get<std::string>());
  PrintFields(fields);
}

void AddIdentityCommands(CLI::App& app, Context& context) {
  OnRun(app.add_subcommand("info", "model, board id, mainboard version, clock and warning word"), context,
        [&context] {
          if (context.hosts.size() > 1) {
            const auto rows = PollFleet(context.connection, context.hosts, [](const Session& s) { return ReadInfo(s); });
            EmitFleet(context, rows,
                      {{"model", Text("model")},
                       {"board id", Text("board_id")},
                       {"mainboard version", Text("mainboard_version")},
                       {"clock", Text("clock")},
                       {"warning", Text("warning")}});
            return;
          }
          Session session(context.connection);
          const Json info = ReadInfo(session);
          Emit(context, info, [&] { PrintInfo(info); });
        });
  OnRun(app.add_subcommand("status", "status flags, the eight axis positions and the run information"), context,
        [&context] {
          if (context.hosts.size() > 1) {
            const auto rows = PollFleet(context.connection, context.hosts, [](const Session&) { return ReadStatus(); });
            EmitFleet(context, rows,
                      {{"moving", [](const Json& r) { return r["flags"]["moving"].get<unsigned>() ? "yes" : "no"; }},
                       {"axis 1 (mm)", Axis(0)},
                       {"axis 2 (mm)", Axis(1)},
                       {"axis 3 (mm)", Axis(2)}});
            return;
          }
          Session session(context.connection);
          const Json status = ReadStatus();
          Emit(context, status, [&] { PrintStatus(status); });
        });
}

}  // namespace kxctl
