// status and info over several controllers (--host repeated): one row per controller, in
// the order given, each from its own controller; a controller that fails fails its row.
#include <memory>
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

}  // namespace
}  // namespace kx::test
