// The controller's event log: LogRecord decoding with its limits, entries read with the
// wide register read, and the log's position word.
#include <gtest/gtest.h>

#include "handlers/service_records.h"
#include "kxlib.h"
#include "register_log.h"
#include "wire/param_records.h"

namespace kx::records::test {
namespace {

using wire::DateTime6;
using wire::LogRecord;

// W1 built from decimal digits: year, month, day, hour, minute as (tens, units).
std::uint32_t W1(unsigned yt, unsigned yu, unsigned mt, unsigned mu, unsigned dt, unsigned du, unsigned ht,
                 unsigned hu, unsigned nt, unsigned nu) {
  return (yt << 28) | (yu << 24) | (mt << 23) | (mu << 19) | (dt << 17) | (du << 13) | (ht << 11) | (hu << 7) |
         (nt << 4) | nu;
}

struct DecodeCase {
  const char* what;
  LogRecord record;
  DateTime6 dateTime;
  std::int32_t event;
};

TEST(LogRecordDecoding, DigitsAreJoinedAndLimited) {
  const DecodeCase cases[] = {
      {"a plain entry", {0x249631D9, 0xFFFFFF59}, {24, 12, 31, 23, 59, 59}, -1},
      {"all digits zero", {0, 0}, {0, 1, 1, 0, 0, 0}, 0},
      {"month 0 gives 1, hour 29 gives 23", {W1(2, 6, 0, 0, 1, 5, 2, 9, 3, 0), 0x100 | 0x07}, {26, 1, 15, 23, 30, 7}, 1},
      {"month 19 gives 12, day 39 gives 31", {W1(0, 9, 1, 9, 3, 9, 0, 8, 0, 5), 0}, {9, 12, 31, 8, 5, 0}, 0},
      {"year 165 gives 99, minute 79 gives 59", {W1(15, 15, 0, 15, 0, 0, 1, 2, 7, 9), 0x7F}, {99, 12, 1, 12, 59, 59}, 0},
      {"units above 9 still add", {W1(0, 12, 0, 11, 2, 10, 1, 11, 5, 10), 0x4B}, {12, 11, 30, 21, 59, 51}, 0},
      {"event keeps its sign", {W1(2, 5, 0, 1, 0, 1, 0, 0, 0, 0), 0x80000042}, {25, 1, 1, 0, 0, 42}, -8388608},
      {"a positive event", {W1(2, 5, 0, 1, 0, 1, 0, 0, 0, 0), 0x7FFFFF00}, {25, 1, 1, 0, 0, 0}, 0x7FFFFF},
  };
  for (const auto& c : cases) {
    const auto decoded = wire::DecodeLogRecord(c.record);
    EXPECT_EQ(decoded.dateTime, c.dateTime) << c.what;
    EXPECT_EQ(decoded.event, c.event) << c.what;
  }
}

TEST(LogRecordDecoding, BuiltEntriesDecodeToTheirFields) {
  const std::pair<DateTime6, std::int32_t> cases[] = {
      {{26, 3, 15, 8, 5, 9}, 1234}, {{99, 12, 31, 23, 59, 59}, -8388608}, {{0, 1, 1, 0, 0, 0}, 8388607}};
  for (const auto& [dt, event] : cases) {
    const LogRecord r = wire::BuildLogRecord(dt, event);
    EXPECT_EQ(wire::LogRecordFromBytes(wire::LogRecordBytes(r)).w1, r.w1);
    EXPECT_EQ(wire::LogRecordFromBytes(wire::LogRecordBytes(r)).w2, r.w2);
    const auto decoded = wire::DecodeLogRecord(r);
    EXPECT_EQ(decoded.dateTime, dt);
    EXPECT_EQ(decoded.event, event);
  }
}

using Log = Session;

TEST_F(Log, EntriesAreReadWithTheWideRead) {
  Start();
  Sim().SetWideRegister(0x900, wire::LogRecordBytes({0x249631D9, 0xFFFFFF59}));
  sim::SetLogEntry(Sim(), 255, {26, 3, 15, 8, 5, 9}, 1234);
  std::uint16_t dt[6] = {};
  int32_t event = 0;
  ASSERT_EQ(KX_ReadLog(0, dt, &event), 0);
  EXPECT_EQ(DateTime6(std::to_array(dt)), (DateTime6{24, 12, 31, 23, 59, 59}));
  EXPECT_EQ(event, -1);
  ASSERT_EQ(KX_ReadLog(255, dt, &event), 0);
  EXPECT_EQ(DateTime6(std::to_array(dt)), (DateTime6{26, 3, 15, 8, 5, 9}));
  EXPECT_EQ(event, 1234);
  EXPECT_EQ(Sent(), (std::vector<Op>{ReadWide(0x900), ReadWide(0x9FF)}));
}

TEST_F(Log, RefusedIndexesAndFailedReadsLeaveTheOutputs) {
  Start();
  std::uint16_t dt[6] = {1, 2, 3, 4, 5, 6};
  int32_t event = 77;
  EXPECT_EQ(KX_ReadLog(256, dt, &event), 1);
  EXPECT_EQ(KX_ReadLog(0xFFFF, dt, &event), 1);
  EXPECT_EQ(KX_ReadLog(0, nullptr, &event), 1);
  EXPECT_EQ(KX_ReadLog(0, dt, nullptr), 1);
  EXPECT_TRUE(Sent().empty());
  Sim().SetWideRegister(0x905, wire::LogRecordBytes({0x249631D9, 0xFFFFFF59}));
  sim::Faults faults;
  faults.dropReply = 1;
  Sim().SetFaults(faults);
  EXPECT_EQ(KX_ReadLog(5, dt, &event), 1);
  EXPECT_EQ(DateTime6(std::to_array(dt)), (DateTime6{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(event, 77);
}

TEST_F(Log, IndexWordSplitsIntoItsHalves) {
  Start();
  Sim().SetRegister(0x13C, 0x1234FEDC);
  std::uint16_t a = 1, b = 1;
  ASSERT_EQ(KX_GetLogIndex(&a, &b), 0);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xFEDC);
  EXPECT_EQ(Sent(), std::vector<Op>{Read(0x13C)});
  // Both are set to 0 before the read.
  RefuseAfter(0);
  EXPECT_EQ(KX_GetLogIndex(&a, &b), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(KX_GetLogIndex(&a, nullptr), 1);
}

}  // namespace
}  // namespace kx::records::test
