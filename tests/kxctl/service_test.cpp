// counters and log read the controller's service records.
#include "handlers/service_records.h"
#include "kxctl_run.h"

namespace kx::test {
namespace {

// Each test seeds the simulator's registers or log slots, runs the kxctl command line once or
// twice through Run, and checks its exit code and output. JSON output goes through JsonOf, while
// the empty-log case compares the plain text. The simulator must be started before any register is
// set.
class KxctlService : public KxctlTest {};

TEST_F(KxctlService, CountersGiveEveryRegisterUnchanged) {
  StartSimOnly();
  const std::pair<const char*, std::uint16_t> counters[] = {
      {"power_on_time", 0x201}, {"work_time", 0x202}, {"work_runs", 0x203}, {"previous_run_time", 0x208},
      {"laser_time", 0x211},    {"both_lasers_time", 0x214}, {"laser1_work_time", 0x215},
      {"laser2_work_time", 0x216}, {"laser2_time", 0x217}, {"errors", 0x31C}, {"pdc_count", 0x31F},
  };
  // The step of 7 gives each register its own value, 1007 for the first and 1077 for the eleventh,
  // so a name read from a neighbour's address shows.
  std::uint32_t value = 1000;
  for (const auto& [name, address] : counters) Sim().SetRegister(address, value += 7);
  const KxctlRun run = Run({"--json", "counters"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto out = JsonOf(run);
  for (const auto& [name, address] : counters) EXPECT_EQ(out[name], Sim().GetRegister(address)) << name;
  EXPECT_EQ(out["work_length"].size(), 4u);
}

TEST_F(KxctlService, LogGivesTheNewestEntriesFirst) {
  StartSimOnly();
  sim::SetLogEntry(Sim(), 0, {26, 1, 2, 3, 4, 5}, 11);
  sim::SetLogEntry(Sim(), 1, {26, 6, 7, 8, 9, 10}, -22);
  sim::SetLogEntry(Sim(), 255, {25, 12, 31, 23, 59, 58}, 33);
  // With the position at 2 the newest entry is in slot 1, then slot 0, and the walk back wraps to
  // slot 255.
  Sim().SetRegister(0x13C, 2);
  const KxctlRun run = Run({"--json", "log", "--last", "3"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto entries = JsonOf(run)["entries"];
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["index"], 1);
  EXPECT_EQ(entries[0]["time"], "2026-06-07 08:09:10");
  EXPECT_EQ(entries[0]["event"], -22);
  EXPECT_EQ(entries[1]["index"], 0);
  EXPECT_EQ(entries[1]["event"], 11);
  EXPECT_EQ(entries[2]["index"], 255);
  EXPECT_EQ(entries[2]["time"], "2025-12-31 23:59:58");
}

// A log with nothing written reads as zeros everywhere: no rows of "2000-01-01 00:00:00 0".
TEST_F(KxctlService, SlotsNeverWrittenAreNoEntries) {
  StartSimOnly();
  const KxctlRun empty = Run({"log", "--last", "20"});
  ASSERT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out, "log position 0/0\nno entries among the last 20\n");

  sim::SetLogEntry(Sim(), 0, {26, 1, 2, 3, 4, 5}, 11);
  // Twenty slots are looked at but just slot 0 was written, so the other nineteen must give no
  // rows.
  Sim().SetRegister(0x13C, 1);
  const KxctlRun one = Run({"--json", "log", "--last", "20"});
  ASSERT_EQ(one.code, 0) << one.err;
  const auto entries = JsonOf(one)["entries"];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["event"], 11);
}

}  // namespace
}  // namespace kx::test
