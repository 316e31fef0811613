// The command line itself: usage errors end with 2, failed exchanges with 1 and one line
// naming the function and its status, and the connection options reach the controller.
#include <cstdio>
#include <filesystem>

#include "kxctl_run.h"

namespace kx::test {
namespace {

// Runs the kxctl program and judges it by exit code, standard output and standard error. The first
// group needs no controller: bad arguments, help, and files the library refuses. The connection
// group starts a simulator with chosen options or faults and lets the program open the link
// itself, and the last test uses the simulator that the program brings along. Code 2 stands for a
// wrong command line and code 1 for a call that failed.
struct UsageCase {
  const char* what;
  std::vector<std::string> args;
};

TEST(KxctlUsage, BadArgumentsEndWithTwoAndSendNothing) {
  // Several cases sit just past a limit: axis 6 and mode 3 are accepted elsewhere, 7 and 4 are
  // not. Layer 51 is refused here although the library call itself would lower it to 50. The path
  // in the last two cases does not exist, so code 2 instead of 1 also shows that the arguments are
  // judged before the file is opened.
  const UsageCase cases[] = {
      {"no command", {}},
      {"unknown command", {"frobnicate"}},
      {"unknown option", {"info", "--colour"}},
      {"unknown axis", {"--sim", "jog", "q", "1"}},
      {"axis out of range", {"--sim", "jog", "7", "1"}},
      {"jog without a position", {"--sim", "jog", "x"}},
      {"motion mode out of range", {"--sim", "jog", "x", "1", "--mode", "4"}},
      {"unknown model", {"--sim", "--model", "M10", "info"}},
      {"two transports", {"--sim", "--usb", "info"}},
      {"stream link off the network", {"--serial", "--tcp", "info"}},
      {"serial port not a number", {"--serial", "COM3", "info"}},
      {"log length zero", {"--sim", "log", "--last", "0"}},
      {"document index zero", {"--sim", "docs", "show", "0"}},
      {"docs without an operation", {"--sim", "docs"}},
      {"select by index and name", {"--sim", "docs", "select", "1", "--name", "A"}},
      {"parameter id not a number", {"--sim", "params", "get", "speed"}},
      {"job send without a name", {"job", "send", "/nonexistent.u"}},
      {"material layer out of range", {"job", "matlayer", "/nonexistent.u", "51"}},
  };
  for (const auto& c : cases) {
    const KxctlRun run = RunKxctl(c.args);
    EXPECT_EQ(run.code, 2) << c.what << "\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << c.what;
    EXPECT_TRUE(run.out.empty()) << c.what << ": " << run.out;
  }
}

TEST(KxctlUsage, HelpSucceedsForEveryCommand) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"info", "--help"}, {"docs", "pull", "--help"}, {"job", "render", "--help"},
      {"params", "backup", "--help"}, {"demo", "--help"},
  };
  for (const auto& args : cases) {
    const KxctlRun run = RunKxctl(args);
    EXPECT_EQ(run.code, 0) << args.front();
    // Help that was asked for goes to standard output, while usage errors leave that stream empty.
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << run.out;
  }
}

TEST(KxctlFiles, FilesTheLibraryRefusesNameTheFunctionAndItsStatus) {
  TempDir temp;
  const std::string notJob = temp.File("notes.txt");
  std::FILE* f = std::fopen(notJob.c_str(), "wb");
  std::fputs("not a job", f);
  std::fclose(f);
  // The same complaint carries different numbers: a file that is no job gives status 2 from
  // KX_UFile_Load but 1 from KX_IsValidUFile. The status means something only together with the
  // function name, so whole lines are compared.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"job", "inspect", temp.File("missing.u")}, "kxctl: KX_UFile_Load failed with status 1: the file cannot be opened\n"},
      {{"job", "inspect", notJob}, "kxctl: KX_UFile_Load failed with status 2: not a job file\n"},
      {{"job", "render", notJob, "-o", temp.File("x.svg")}, "kxctl: KX_UFile_Load failed with status 2: not a job file\n"},
      {{"--sim", "job", "send", notJob, "--name", "A"}, "kxctl: KX_IsValidUFile failed with status 1: not a job file\n"},
      {{"job", "convert", notJob, "-o", temp.File("y.u")},
       "kxctl: KX_UFile_OudToOuE failed with status 2: the source is not a job file\n"},
  };
  for (const auto& c : cases) {
    const KxctlRun run = RunKxctl(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(run.err, c.line);
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // A source that is refused must not leave an empty or partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(temp.File("x.svg")));
  EXPECT_FALSE(std::filesystem::exists(temp.File("y.u")));
}

class KxctlConnection : public KxctlTest {};

TEST_F(KxctlConnection, ASilentControllerIsAFailedExchangeNamedOnOneLine) {
  StartSimOnly();
  sim::Faults faults;
  // The simulator runs but does not answer, so the open itself fails and the info command is not
  // reached.
  faults.silent = true;
  Sim().SetFaults(faults);
  const KxctlRun run = Run({"info"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.out.empty());
  // A reverse search from position 0 can match only at the start, so this is a prefix test. The
  // text after the colon is left open.
  EXPECT_EQ(run.err.rfind("kxctl: KX_Open failed with status 1: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(KxctlConnection, AControllerOfAnotherModelIsRefusedByTheOpen) {
  sim::SimOptions options;
  // The board answers but is not the model asked for, which gives status 2 where silence gives 1.
  options.model = "M4";
  StartSimOnly(options);
  const KxctlRun run = Run({"--model", "M3", "info"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("KX_Open failed with status 2"), std::string::npos) << run.err;
}

TEST_F(KxctlConnection, EveryModelIsReachedAsNamedAndAsDetected) {
  for (const char* model : {"M1", "M2", "M3", "M4", "M5", "M6", "M8", "M9"}) {
    sim::SimOptions options;
    options.model = model;
    // The simulator is started anew for each model, and both ways of naming the model are then
    // tried against the same board.
    StartSimOnly(options);
    for (const std::string& how : {std::string(model), std::string("auto")}) {
      const KxctlRun run = Run({"--model", how, "--json", "info"});
      ASSERT_EQ(run.code, 0) << model << " " << how << ": " << run.err;
      const auto info = JsonOf(run);
      EXPECT_EQ(info["model"], model) << how;
      EXPECT_EQ(info["peer"], Address());
    }
  }
}

TEST_F(KxctlConnection, TheStreamLinkCarriesTheCommands) {
  StartSimOnly();
  const KxctlRun run = Run({"--tcp", "--json", "status"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto frames = Sim().Frames();
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) EXPECT_TRUE(f.overStream);
}

TEST(KxctlSim, TheBundledSimulatorAnswersWithoutABoard) {
  const KxctlRun run = RunKxctl({"--sim", "--model", "M9", "--json", "info"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto info = JsonOf(run);
  EXPECT_EQ(info["model"], "M9");
  EXPECT_EQ(info["board_id"], "0x4A41");
  // The simulator is reached over the loopback network. Only the start of the address is compared,
  // as the rest may differ between runs.
  EXPECT_EQ(info["peer"].get<std::string>().rfind("127.", 0), 0u);
}

}  // namespace
}  // namespace kx::test
