// The page in a real browser: Debian's chromium driven by tests/browser/dashboard.mjs
// (playwright-core from its lockfile), against kxctl serve and a simulator. The
// screenshot stays in the build tree as the run's artifact.
#include <filesystem>

#include "handlers/control_family.h"
#include "kxctl_run.h"
#include "serve/serve_process.h"

namespace kx::test {
namespace {

using namespace std::chrono_literals;

// The result is whether why is still empty, so the caller must pass in an empty string. Only the
// first missing piece is named.
bool BrowserReady(std::string& why) {
  if (!std::filesystem::exists("/usr/bin/chromium")) why = "no /usr/bin/chromium (scripts/deps.sh installs it)";
  else if (!std::filesystem::exists(std::string(KX_BROWSER_DIR) + "/node_modules/playwright-core"))
    why = "no playwright-core in tests/browser (scripts/deps.sh runs npm ci there)";
  return why.empty();
}

// Makes one shell word: inside single quotes only the quote itself is special, so it is closed,
// escaped and reopened. a'b becomes 'a'\''b'.
std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class ServeBrowser : public SimSession {};

TEST_F(ServeBrowser, AnOperatorSeesJogsUploadsAndStops) {
  std::string why;
  if (!BrowserReady(why)) GTEST_SKIP() << why;
  ASSERT_EQ(StartSim(), 0u);
  auto& family = Sim().Family<sim::ControlFamily>();
  // What the page's Stop must send.
  ASSERT_EQ(KX_StopProcess(), 0u);
  const auto stopBytes = family.Commands().back();
  // Counted after the reference stop above, so that the search at the end cannot find this
  // process's own command.
  const std::size_t before = family.Commands().size();

  // A second controller, for a card of its own.
  sim::Simulator second;
  ASSERT_TRUE(second.Start());
  TempDir temp;
  const std::string job = DemoJobFile(temp);
  ServeProcess server({"--host", Address(), "--host", second.Address()}, {"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.Started());
  std::filesystem::create_directories(KX_ARTIFACT_DIR);
  const std::string shot = std::string(KX_ARTIFACT_DIR) + "/dashboard.png";
  // A picture left by an earlier run would otherwise satisfy the check that this run made one.
  std::filesystem::remove(shot);
  const std::string command = "cd " + Quoted(KX_BROWSER_DIR) + " && node dashboard.mjs --url " + Quoted(server.Url()) +
                              " --controllers 2 --job " + Quoted(job) + " --screenshot " + Quoted(shot) + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  // Asked for as well as exit status 0, so a script that ended early without failing does not
  // pass.
  EXPECT_NE(output.find("all checks passed"), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::exists(shot));

  const auto commands = family.Commands();
  bool stopped = false;
  // The page also sends other commands, so the stop may be anywhere among the new ones and not
  // just last.
  for (std::size_t i = before; i < commands.size(); ++i) stopped = stopped || commands[i] == stopBytes;
  EXPECT_TRUE(stopped) << "the simulator never received the stop command";
  EXPECT_TRUE(second.Family<sim::ControlFamily>().Commands().empty()) << "the second controller was sent commands";
  // The server goes first, so that it does not poll a simulator that has stopped.
  server.StopAndOutput();
  second.Stop();
}

}  // namespace
}  // namespace kx::test
