// The demo: a whole session against the bundled simulator, its files where it says.
#include <filesystem>

#include "kxctl_run.h"

namespace kx::test {
namespace {

// Runs the demo command from start to end and checks what it leaves behind. The first test
// compares the JSON summary with the known drawing and then opens the written files, the second
// looks at the readable output, and the third gives a folder that cannot be created.
TEST(KxctlDemo, ASessionLeavesItsFilesAndReadsTheDocumentBackUnchanged) {
  TempDir temp;
  const std::string out = temp.File("demo");
  const KxctlRun run = RunKxctl({"--json", "demo", "--out", out});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto summary = JsonOf(run);
  EXPECT_EQ(summary["info"]["model"], "M3");
  EXPECT_EQ(summary["documents"]["count"], 1);
  EXPECT_EQ(summary["documents"]["documents"][0]["name"], "KXDEMO");
  EXPECT_EQ(summary["read_back"]["same"], true);
  EXPECT_EQ(summary["render"]["layers"], 2);
  // A 40 x 25 mm rectangle and a 72-segment circle of radius 10, 3 x 2 copies: lines
  // count |dx| + |dy|, so each copy adds 130 + 80 mm.
  EXPECT_EQ(summary["job"]["copies"], 6);
  // Four sides of the rectangle and 72 segments of the circle.
  EXPECT_EQ(summary["job"]["lines_per_copy"], 76);
  // The circle goes 20 mm out and 20 mm back in both x and y, which makes 80. With 130 for the
  // rectangle that is 210 per copy, and six copies give 1260.
  EXPECT_EQ(summary["job"]["line_length_mm"], 1260);

  for (const char* name : {"demo-job.u", "demo-job-pulled.u", "demo-job.svg", "parameters.json"})
    EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
  // The pulled file has been through the simulator, so equal bytes show that sending and reading
  // back lose nothing.
  EXPECT_EQ(ReadBytes(out + "/demo-job-pulled.u"), ReadBytes(out + "/demo-job.u"));
  EXPECT_EQ(KX_IsValidUFile((out + "/demo-job.u").c_str()), 0);
  const auto params = nlohmann::json::parse(ReadBytes(out + "/parameters.json"));
  EXPECT_GT(params["user"].size(), 0u);
  EXPECT_GT(params["vendor"].size(), 0u);
  EXPECT_EQ(summary["log"]["entries"].size(), 2u);
}

TEST(KxctlDemo, TheHumanFormSaysWhereTheFilesAre) {
  TempDir temp;
  const std::string out = temp.File("demo");
  const KxctlRun run = RunKxctl({"demo", "--out", out});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("The files are in " + out), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the same as the job file"), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.empty()) << "no progress bars when stderr is not a terminal: " << run.err;
}

TEST(KxctlDemo, AFolderThatCannotBeMadeIsAFailure) {
  // On Linux, /proc does not let a folder be created in it even for root, so the failure does not
  // depend on the user running the test.
  const KxctlRun run = RunKxctl({"demo", "--out", "/proc/kxctl-demo"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kx::test
