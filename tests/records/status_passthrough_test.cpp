// Statuses of the send path (here a short network send, 4) pass through the sequences
// and setters unchanged, while the Ex pair folds every failure into 0xFFFF.
#include <gtest/gtest.h>

#include "params/counters.h"
#include "params/fake_port.h"
#include "params/live_access.h"

namespace kx::records::test {
namespace {

using params::test::FakePort;

struct Fixture {
  FakePort port;
  params::ParameterRecords records;
  params::LiveAccess live{port, records};
  Fixture() { port.writeFailure = 4; }
};

TEST(StatusPassThrough, SequencesEndWithTheFailingStepsOwnStatus) {
  struct Case {
    const char* what;
    long failFrom;
    std::uint16_t status;
    std::size_t accesses;
  };
  // UpdateMachinePara: read, read, write, write.
  const Case cases[] = {{"first read", 0, 1, 1}, {"second read", 1, 1, 2}, {"first write", 2, 4, 3},
                        {"second write", 3, 4, 4}, {"none", -1, 0, 4}};
  for (const auto& c : cases) {
    Fixture f;
    f.port.failFrom = c.failFrom;
    EXPECT_EQ(f.live.UpdateMachinePara(), c.status) << c.what;
    EXPECT_EQ(f.port.log.size(), c.accesses) << c.what;
  }
  Fixture f;
  f.port.failFrom = 1;  // the write of 0x004
  EXPECT_EQ(f.live.SetVisionMode(true), 4);
  f.port.log.clear();
  f.port.failFrom = 1;  // the write of 0x234
  EXPECT_EQ(f.live.SetPositionPoint(1, 2), 4);
  EXPECT_EQ(f.port.log.size(), 2u);
}

TEST(StatusPassThrough, SettersHandBackTheWritesStatus) {
  Fixture f;
  f.port.failFrom = 0;
  EXPECT_EQ(f.live.SetExx(0x100, 1), 4);
  EXPECT_EQ(f.live.SetCustomData(0, 1), 4);
  params::Counters counters(f.port);
  EXPECT_EQ(counters.Set(params::Counter::kVendorId, 1), 4);
  EXPECT_EQ(counters.Set(params::ScaledSetting::kFeedRepay, 1.0), 4);
  EXPECT_EQ(counters.SetWorkLength(2, 1), 4);
  // Zeroing reports any failed write as 1.
  EXPECT_EQ(counters.ZeroWorkLength(), 1);
  // The Ex pair: 0xFFFF, with the record holding the new value.
  EXPECT_EQ(f.live.SetEx(0x1508, 2.0), params::kExchangeFailed);
  double held = 0;
  ASSERT_EQ(f.records.Get(0x1508, held), 0);
  EXPECT_EQ(held, 2.0);
}

}  // namespace
}  // namespace kx::records::test
