// status and info over several controllers (--host repeated): one row per controller, in
// the order given, each from its own controller; a controller that fails fails its row.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kxctl_run.h"
#include "simulator.h"

namespace kx::test {
namespace {

class KxctlFleet : public ::testing::Test {
 protected:
  void StartControllers(int count) {
    for (int i = 0; i < count; ++i) {
      sims_.push_back(std::make_unique<sim::Simulator>());
      ASSERT_TRUE(sims_.back()->Start());
      // Axis 1 stands at 10 mm times the controller's place in the list.
      sims_.back()->SetRegister(0x221, static_cast<std::uint32_t>(10000 * (i + 1)));
    }
  }
  std::vector<std::string> Hosts() const {
    std::vector<std::string> args;
    for (const auto& s : sims_) args.insert(args.end(), {"--host", s->Address()});
    return args;
  }
  KxctlRun Run(std::vector<std::string> args) const {
    std::vector<std::string> all = Hosts();
    all.insert(all.end(), args.begin(), args.end());
    return RunKxctl(all);
  }
  sim::Simulator& Sim(int i) { return *sims_[static_cast<std::size_t>(i)]; }
  void TearDown() override {
    for (auto& s : sims_) s->Stop();
  }

 private:
  std::vector<std::unique_ptr<sim::Simulator>> sims_;
};

TEST_F(KxctlFleet, StatusGivesOneRowPerControllerInTheOrderGiven) {
  StartControllers(3);
  const KxctlRun run = Run({"--json", "status"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto rows = JsonOf(run);
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]["peer"], Sim(static_cast<int>(i)).Address());
    EXPECT_DOUBLE_EQ(rows[i]["axes_mm"][0].get<double>(), 10.0 * static_cast<double>(i + 1)) << "row " << i;
    EXPECT_FALSE(rows[i].contains("error"));
  }

  const KxctlRun human = Run({"info"});
  ASSERT_EQ(human.code, 0) << human.err;
  for (int i = 0; i < 3; ++i) EXPECT_NE(human.out.find(Sim(i).Address()), std::string::npos) << human.out;
}

TEST_F(KxctlFleet, ASilentControllerFailsItsRowOnly) {
  StartControllers(3);
  sim::Faults silent;
  silent.silent = true;
  Sim(1).SetFaults(silent);
  const KxctlRun run = Run({"--json", "info"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("1 of 3 controllers failed"), std::string::npos) << run.err;
  const auto rows = JsonOf(run);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1].contains("error"));
  EXPECT_EQ(rows[0]["mainboard_version"], "KX-SIM 1.0");
  EXPECT_EQ(rows[2]["mainboard_version"], "KX-SIM 1.0");
}

TEST_F(KxctlFleet, WhatCannotApplyToSeveralControllersIsAUsageError) {
  StartControllers(2);
  const std::vector<std::vector<std::string>> cases = {
      {"home", "xy"},                            // a command for one controller
      {"--local-port", "40300", "status"},       // one fixed port for all
      {"--sim", "status"},                       // one simulator
  };
  for (const auto& args : cases) {
    const KxctlRun run = Run(args);
    EXPECT_EQ(run.code, 2) << args.front() << ": " << run.err;
  }
}

// kxsim --count 3 serves three controllers on consecutive addresses, one line each, and
// kxctl reads all three at once.
TEST(KxsimCount, ServesConsecutiveAddressesThatKxctlReadsTogether) {
  std::random_device rd;
  const std::string base = "127." + std::to_string(rd() % 254 + 1) + "." + std::to_string(rd() % 254 + 1) + ".";
  const std::string command = std::string("sh -c 'echo $$; exec \"") + KXSIM_PATH + "\" --count 3 --bind " + base + "1'";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[200];
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  const int pid = std::atoi(line);
  std::vector<std::string> hosts;
  for (int i = 1; i <= 3 && std::fgets(line, sizeof line, out) != nullptr; ++i) {
    EXPECT_EQ(std::string(line).rfind("listening on " + base + std::to_string(i) + ":", 0), 0u) << line;
    hosts.insert(hosts.end(), {"--host", base + std::to_string(i)});
  }
  hosts.insert(hosts.end(), {"--json", "status"});
  const KxctlRun run = RunKxctl(hosts);
  ::kill(pid, SIGTERM);
  ::pclose(out);
  ASSERT_EQ(run.code, 0) << run.err;
  const auto rows = JsonOf(run);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]["peer"], base + std::to_string(i + 1));
}

}  // namespace
}  // namespace kx::test
