// The command line itself: usage errors end with 2, failed exchanges with 1 and one line
// naming the function and its status, and the connection options reach the controller.
#include <cstdio>
#include <filesystem>

#include "kxctl_run.h"
#include "kxlib.h"

namespace kx::test {
namespace {

// One command line that kxctl must turn down. The label is printed only when a check fails, to
// tell which rule was being tried, since the arguments are not printed.
struct UsageCase {
  const char* what;
  std::vector<std::string> args;
};

// Some cases sit just past a limit: control_test.cpp jogs axis 6 and uses mode 3 with success, so
// axis 7 and mode 4 are the first values refused. The two job cases name a path that should not
// exist. A file that cannot be opened ends with 1, so the 2 expected here also requires the
// arguments to be checked before the file is touched.
TEST(KxctlUsage, BadArgumentsEndWithTwoAndSendNothing) {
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
    // These checks do not stop the test, so one bad case is reported and the rest of the table
    // still runs.
    EXPECT_EQ(run.code, 2) << c.what << "\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << c.what;
    EXPECT_TRUE(run.out.empty()) << c.what << ": " << run.out;
  }
}

// Help has to win over missing arguments: job render takes a file and an output path, yet with
// --help alone it must succeed.
TEST(KxctlUsage, HelpSucceedsForEveryCommand) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"info", "--help"}, {"docs", "pull", "--help"}, {"job", "render", "--help"},
      {"params", "backup", "--help"}, {"demo", "--help"},
  };
  for (const auto& args : cases) {
    const KxctlRun run = RunKxctl(args);
    EXPECT_EQ(run.code, 0) << args.front();
    // Help belongs on standard output, unlike the usage errors above, which must leave it empty.
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << run.out;
  }
}

// The whole error line is compared, final newline included, so a change of wording in kxctl has to
// be made here too. A status has a meaning only together with its function: 1 is a file that
// cannot be opened for KX_UFile_Load, but a file that is no job for KX_IsValidUFile. The params
// restore case expects a plain message that names no library function.
TEST(KxctlFiles, FilesTheLibraryRefusesNameTheFunctionAndItsStatus) {
  TempDir temp;
  const std::string notJob = temp.File("notes.txt");
  std::FILE* f = std::fopen(notJob.c_str(), "wb");
  std::fputs("not a job", f);
  // Closing flushes the nine bytes, so the runs below read a complete file.
  std::fclose(f);
  const struct {
    std::vector<std::string> args;
    // A std::string and not a literal, because most lines are joined at run time with a path in
    // the temporary directory.
    std::string line;
  } cases[] = {
      {{"job", "inspect", temp.File("missing.u")},
       "kxctl: " + temp.File("missing.u") +
           ": KX_UFile_Load failed with status 1: the file cannot be opened (the former items are kept)\n"},
      {{"job", "inspect", notJob},
       "kxctl: " + notJob + ": KX_UFile_Load failed with status 2: not a job file (the former items are kept)\n"},
      {{"job", "render", notJob, "-o", temp.File("x.svg")},
       "kxctl: " + notJob + ": KX_UFile_Load failed with status 2: not a job file (the former items are kept)\n"},
      {{"--sim", "job", "send", notJob, "--name", "A"},
       "kxctl: " + notJob + ": KX_IsValidUFile failed with status 1: not a job file\n"},
      {{"job", "convert", notJob, "-o", temp.File("y.u")},
       "kxctl: " + notJob + ": KX_UFile_OudToOuE failed with status 2: the source is not a job file\n"},
      {{"params", "restore", temp.File("missing.json")}, "kxctl: cannot open " + temp.File("missing.json") + "\n"},
  };
  for (const auto& c : cases) {
    const KxctlRun run = RunKxctl(c.args);
    // The label is the second argument, so a case added to the table needs at least two.
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(run.err, c.line);
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // A refused job must not leave an output behind: neither target of -o may exist after its render
  // or convert has failed.
  EXPECT_FALSE(std::filesystem::exists(temp.File("x.svg")));
  EXPECT_FALSE(std::filesystem::exists(temp.File("y.u")));
}

// Adds nothing to KxctlTest but a suite name. Tests that start a simulator use the fixture's Run;
// RunKxctl serves those whose arguments choose the connection themselves or need none.
class KxctlConnection : public KxctlTest {};

TEST_F(KxctlConnection, ASilentControllerIsNamedWithTheTimeWaited) {
  StartSimOnly();
  sim::Faults faults;
  faults.silent = true;
  Sim().SetFaults(faults);
  const KxctlRun run = Run({"info"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.out.empty());
  // The message includes the time waited, so the 1 s here must agree with the timeout in effect
  // for the run.
  EXPECT_EQ(run.err, "kxctl: no answer from " + Sim().Address() + " within 1 s\n");
  // The same when the model is asked for first.
  const KxctlRun detect = Run({"--model", "auto", "info"});
  EXPECT_EQ(detect.code, 1);
  // A failed detection has to end in the same line, not in an error of its own about the model.
  EXPECT_EQ(detect.err, "kxctl: no answer from " + Sim().Address() + " within 1 s\n");
}

// An address the library cannot use is a usage error naming the value, found before any
// exchange: nothing listens at these, so a wait would show as a failure with 1.
TEST(KxctlHost, AddressesThatCannotBeUsedAreUsageErrorsNamingTheValue) {
  // Each address breaks the form in its own way: a number above 255, three parts, five parts, and
  // 1..2.3, whose three dots do make four parts but leave the second one empty. A name gets a
  // message of its own.
  const struct {
    const char* host;
    const char* line;
  } cases[] = {
      {"300.1.1.1", "kxctl: --host: 300.1.1.1 is not an IPv4 address (four numbers 0..255 joined by dots)\n"},
      {"10.0.0", "kxctl: --host: 10.0.0 is not an IPv4 address (four numbers 0..255 joined by dots)\n"},
      {"10.0.0.1.2", "kxctl: --host: 10.0.0.1.2 is not an IPv4 address (four numbers 0..255 joined by dots)\n"},
      {"1..2.3", "kxctl: --host: 1..2.3 is not an IPv4 address (four numbers 0..255 joined by dots)\n"},
      {"localhost",
       "kxctl: --host takes a dotted IPv4 address such as 192.168.1.100, not the name localhost (the library "
       "does not look names up)\n"},
  };
  for (const auto& c : cases) {
    const KxctlRun run = RunKxctl({"--host", c.host, "--local-port", "0", "info"});
    EXPECT_EQ(run.code, 2) << c.host;
    EXPECT_EQ(run.err, c.line);
  }
}

TEST(KxctlCli, UnknownCommandVersionAndHelpSayWhatTheyShould) {
  const KxctlRun unknown = RunKxctl({"--sim", "frobnicate"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "kxctl: frobnicate is not a kxctl command (kxctl --help lists them)\n");

  std::uint32_t major = 0, minor = 0, patch = 0;
  // Fatal on failure, because the expected text is built from these numbers. Asking the library
  // for them means no version has to be written into the test.
  ASSERT_EQ(KX_GetLibVersion(&major, &minor, &patch), 0u);
  const std::string number = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  const KxctlRun version = RunKxctl({"--version"});
  EXPECT_EQ(version.code, 0);
  // The number stands twice, for kxctl and for the loaded library, so the check holds only while
  // both are equal: 1, 2 and 3 would give "kxctl 1.2.3 (kxlib 1.2.3 loaded)".
  EXPECT_EQ(version.out, "kxctl " + number + " (kxlib " + number + " loaded)\n");

  // The exit codes and the examples belong to kxctl --help only.
  const KxctlRun top = RunKxctl({"--help"});
  EXPECT_NE(top.out.find("Exit codes, the same for every command"), std::string::npos) << top.out;
  for (const char* command : {"info", "docs", "job"}) {
    const KxctlRun sub = RunKxctl({command, "--help"});
    EXPECT_EQ(sub.code, 0);
    EXPECT_EQ(sub.out.find("Examples:"), std::string::npos) << command << ": " << sub.out;
  }
}

TEST_F(KxctlConnection, AControllerOfAnotherModelIsRefusedByTheOpen) {
  sim::SimOptions options;
  options.model = "M4";
  StartSimOnly(options);
  // The command line is valid and only the open fails, so the exit code is 1; the 2 in the text is
  // the status of KX_Open.
  const KxctlRun run = Run({"--model", "M3", "info"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("KX_Open failed with status 2"), std::string::npos) << run.err;
}

TEST_F(KxctlConnection, EveryModelIsReachedAsNamedAndAsDetected) {
  for (const char* model : {"M1", "M2", "M3", "M4", "M5", "M6", "M8", "M9"}) {
    sim::SimOptions options;
    options.model = model;
    StartSimOnly(options);
    // Naming the model and detecting it must both report the model the simulator was given, which
    // makes two runs for each model.
    for (const std::string& how : {std::string(model), std::string("auto")}) {
      const KxctlRun run = Run({"--model", how, "--json", "info"});
      // Fatal, since a failed run leaves no report for JsonOf to read.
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
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) EXPECT_TRUE(f.overStream);
}

// The test starts no simulator: --sim has kxctl bring its own.
TEST(KxctlSim, TheBundledSimulatorAnswersWithoutABoard) {
  const KxctlRun run = RunKxctl({"--sim", "--model", "M9", "--json", "info"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto info = JsonOf(run);
  EXPECT_EQ(info["model"], "M9");
  EXPECT_EQ(info["board_id"], "0x4A41");
  // A search from position 0 backwards can match only at the start, so this tests for the prefix
  // of a loopback address.
  EXPECT_EQ(info["peer"].get<std::string>().rfind("127.", 0), 0u);
}

}  // namespace
}  // namespace kx::test
