// demo: one whole session against the bundled simulator, its files left in --out.
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "context.h"
#include "demo_job.h"
#include "documents.h"
#include "failure.h"
#include "handlers/service_records.h"
#include "identity.h"
#include "kxlib.h"
#include "job_render.h"
#include "parameters.h"
#include "service.h"
#include "simulator.h"
#include "table.h"

namespace kxctl {

namespace {

// Runs a whole session against a simulator and leaves the job, the copy read back, a drawing and
// the parameters in one folder. RunDemo takes the steps in a fixed order because later ones use
// earlier results: the job file must exist before it is sent, and the document must be on the
// controller before it can be found by name and read back. Each step adds its result to one JSON
// summary and reports through Steps, which stays silent when JSON output is wanted. A ToolFailure
// ends the run where it occurs.
constexpr const char* kDocumentName = "KXDEMO";

// Something for the session to find: positions, counters and a few log entries.
void PresetSimulator(kx::sim::Simulator& sim) {
  sim.SetRegister(0x221, 125500);                         // X, micrometres
  // Registers hold unsigned words, so the negative position is stored in two's complement: -42250
  // becomes 0xFFFF5AF6.
  sim.SetRegister(0x231, static_cast<std::uint32_t>(-42250));  // Y
  sim.SetRegister(0x201, 5400);                           // power-on time
  sim.SetRegister(0x202, 3300);                           // work time
  sim.SetRegister(0x203, 17);                             // work runs
  // The entries fill slots 0 and 1. Adding a third also means raising the position set below and
  // the number RunDemo passes to ReadLogEntries.
  kx::sim::SetLogEntry(sim, 0, {26, 12, 24, 9, 15, 0}, 1);
  kx::sim::SetLogEntry(sim, 1, {26, 12, 25, 8, 2, 30}, -3);
  sim.SetRegister(0x13C, 2);  // the log's position: two entries written
}

// Prints the running commentary. When quiet it prints nothing, so that under JSON output the
// summary is not mixed with step headings.
class Steps {
 public:
  explicit Steps(bool quiet) : quiet_(quiet) {}
  void Begin(const char* what) {
    // The number is raised before it is printed, so the first heading reads 1. A quiet run never
    // advances it.
    if (!quiet_) std::printf("\n== %d. %s\n", ++number_, what);
  }
  void Say(const std::string& text) const {
    if (!quiet_) std::printf("%s\n", text.c_str());
  }
  bool Quiet() const { return quiet_; }

 private:
  bool quiet_;
  int number_ = 0;
};

// Goes through the whole catalogue, so if a name occurs twice the later entry wins. Zero can mark
// "not found" because document indices start at 1.
std::uint16_t FindDocument(const Json& list, const std::string& name) {
  std::uint16_t found = 0;
  for (const auto& d : list["documents"])
    if (d["name"] == name) found = d["index"].get<std::uint16_t>();
  if (found == 0) throw ToolFailure("the document " + name + " is not in the catalogue");
  return found;
}

Json RunDemo(const Context& context, const std::filesystem::path& out) {
  std::error_code error;
  // A folder that already exists is not an error, so the demo can be run again with the same
  // output folder.
  std::filesystem::create_directories(out, error);
  if (error) throw ToolFailure("cannot create " + out.string() + ": " + error.message());
  const std::string jobPath = (out / "demo-job.u").string();
  const std::string pulledPath = (out / "demo-job-pulled.u").string();
  const std::string svgPath = (out / "demo-job.svg").string();
  const std::string paramsPath = (out / "parameters.json").string();

  // Works on a copy, so the connection options the user gave stay as they are in the context.
  // Whatever link they chose, the demo switches the others off and uses the simulator.
  ConnectionOptions options = context.connection;
  options.sim = true;
  options.serial = options.usb = options.tcp = false;
  if (options.model == "auto") options.model.clear();
  Steps steps(context.json);
  Session session(options);
  // The simulator is reached through the session, so it can be filled only after the session is
  // constructed, and it must be filled before the position, counter and log reads below.
  PresetSimulator(*session.Simulator());
  Json summary = Json::object();

  steps.Begin("identity, with the controller clock set to the host's");
  const std::time_t now = std::time(nullptr);
  // localtime returns a pointer to storage that later calls may overwrite, so the result is copied
  // at once.
  const std::tm local = *std::localtime(&now);
  // tm_year counts from 1900 and tm_mon from 0: December 2026 is held as 126 and 11 and goes out
  // as 2026 and 12.
  Check("KX_SetSystemTime", KX_SetSystemTime(static_cast<std::uint16_t>(local.tm_year + 1900),
                                             static_cast<std::uint16_t>(local.tm_mon + 1),
                                             static_cast<std::uint16_t>(local.tm_mday),
                                             static_cast<std::uint16_t>(local.tm_hour),
                                             static_cast<std::uint16_t>(local.tm_min)));
  summary["info"] = ReadInfo(session);
  if (!steps.Quiet()) PrintInfo(summary["info"]);

  steps.Begin("status");
  summary["status"] = ReadStatus();
  if (!steps.Quiet()) PrintStatus(summary["status"]);

  steps.Begin("a job composed into a file");
  const DemoJob job = ComposeDemoJob(jobPath);
  // The size, the line length and the download all use the bytes read from disk, so they describe
  // the file that is left for the user.
  const Bytes jobBytes = ReadWholeFile(jobPath);
  const long lineLength = LineLengthOfJob(jobBytes);
  summary["job"] = {{"layers", job.layers}, {"lines_per_copy", job.lines}, {"copies", job.copies},
                    {"bytes", jobBytes.size()}, {"line_length_mm", lineLength}};
  steps.Say(Format("a rectangle and a circle on %u layers (%u lines), an array of %u copies", job.layers, job.lines,
                   job.copies));
  steps.Say(Format("%zu bytes, line length %ld mm: %s", jobBytes.size(), lineLength, jobPath.c_str()));

  steps.Begin("the job downloaded as a named document");
  const std::size_t frames = SendJobFile(jobBytes, kDocumentName);
  steps.Say(Format("\"%s\" sent in %zu frames", kDocumentName, frames));

  steps.Begin("the catalogue");
  const Json list = ListDocuments();
  summary["documents"] = list;
  if (!steps.Quiet())
    for (const auto& d : list["documents"])
      std::printf("%3d  %-12s %u pages\n", d["index"].get<int>(), d["name"].get<std::string>().c_str(),
                  d["pages"].get<unsigned>());

  steps.Begin("the document read back and compared");
  // The index is looked up by name in the catalogue just read, because the controller's list
  // decides where the new document stands.
  const std::uint16_t index = FindDocument(list, kDocumentName);
  const Bytes pulled = PullDocument(index);
  // PullDocument returns clear bytes while job files are stored scrambled. The file is written
  // before the comparison, so after a mismatch it is still there to look at.
  WriteWholeFile(pulledPath, ScrambleJob(pulled));
  // Both sides are compared in clear form, which is why the job file's bytes are unscrambled
  // first.
  const bool same = pulled == UnscrambleJob(jobBytes);
  summary["read_back"] = Json{{"index", index}, {"bytes", pulled.size()}, {"file", pulledPath}, {"same", same}};
  if (!same) throw ToolFailure("document " + std::to_string(index) + " differs from " + jobPath);
  steps.Say(Format("document %u: %zu bytes, the same as the job file; written to %s", index, pulled.size(),
                   pulledPath.c_str()));

  steps.Begin("the job rendered");
  const Preview preview = RenderJobFile(jobPath, svgPath);
  summary["render"] = Json{{"file", svgPath}, {"layers", preview.layers}, {"lines", preview.lines}};
  steps.Say(Format("%zu layers, %zu lines, %zu moves: %s", preview.layers, preview.lines, preview.moves,
                   svgPath.c_str()));

  steps.Begin("the parameters backed up");
  const Json backup = BackupParameters();
  const std::string text = backup.dump(2) + "\n";
  WriteWholeFile(paramsPath, Bytes(text.begin(), text.end()));
  summary["parameters"] = Json{{"file", paramsPath}, {"user", backup["user"].size()}, {"vendor", backup["vendor"].size()}};
  steps.Say(Format("%zu user and %zu vendor parameters: %s", backup["user"].size(), backup["vendor"].size(),
                   paramsPath.c_str()));

  steps.Begin("counters");
  summary["counters"] = ReadCounters();
  if (!steps.Quiet()) PrintCounters(summary["counters"]);

  steps.Begin("the event log");
  // Two is the number of entries PresetSimulator wrote.
  summary["log"] = ReadLogEntries(2);
  if (!steps.Quiet()) PrintLog(summary["log"]);

  summary["files"] = {jobPath, pulledPath, svgPath, paramsPath};
  steps.Say("\nThe files are in " + out.string() + "/");
  return summary;
}

}  // namespace

void AddDemoCommand(CLI::App& app, Context& context) {
  // The option's string belongs to the context because the callback below keeps a reference to it
  // and runs after this function has returned.
  auto& out = context.Own<std::string>("kxctl-demo");
  auto* demo = app.add_subcommand("demo", "a whole session against the bundled simulator");
  demo->add_option("--out", out, "folder for the files the session writes")->capture_default_str();
  OnRun(demo, context, [&context, &out] {
    const Json summary = RunDemo(context, out);
    if (context.json) std::printf("%s\n", summary.dump(2).c_str());
  });
}

}  // namespace kxctl
