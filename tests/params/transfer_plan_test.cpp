// The step sequences derived from the two field tables.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "params/transfer.h"
#include "session/session.h"

namespace kx::params {
namespace {

TEST(TransferPlan, TablesGiveContiguousSequencesOfTheRightLength) {
  for (Record record : {Record::kUser, Record::kVendor}) {
    const TransferPlan& plan = PlanOf(record);
    // ADD_FAILURE is not fatal, so all the problems of both plans are reported in one run and the
    // four counts below are still checked.
    for (const auto& problem : plan.problems) ADD_FAILURE() << problem;
  }
  EXPECT_EQ(PlanOf(Record::kUser).upload.size(), 62u);
  EXPECT_EQ(PlanOf(Record::kUser).download.size(), 71u);
  EXPECT_EQ(PlanOf(Record::kVendor).upload.size(), 104u);
  EXPECT_EQ(PlanOf(Record::kVendor).download.size(), 119u);
}

TEST(TransferPlan, EveryIdentifierOfATableIsUnique) {
  for (const FieldTable* table : {&UserFieldTable(), &VendorFieldTable()})
    for (std::size_t i = 0; i < table->rows.size(); ++i)
      for (std::size_t j = i + 1; j < table->rows.size(); ++j)
        EXPECT_FALSE(table->rows[i].id == table->rows[j].id && table->rows[i].storage == table->rows[j].storage)
            << std::hex << table->rows[i].id;
}

TEST(TransferPlan, StepCodeOfTheFirstStepIsNotSuccess) {
  // Transfers return 0 for success, so a failure at step 0 can't report its own index and gets
  // 0xFFFF instead. Later steps report their index as it is.
  EXPECT_EQ(StepCode(0), 0xFFFF);
  EXPECT_EQ(StepCode(1), 1);
  EXPECT_EQ(StepCode(118), 118);
}

TEST(TransferOnFakePort, RecordsOfTheirOwnFillWithoutTouchingTheLibrarys) {
  test::FakePort port;
  port.registers[0x005] = 5000;
  port.registers[0x13B] = 0x8;  // flag 3: the user field 0x1516, read by the vendor upload
  ParameterRecords mine;
  ASSERT_EQ(Upload(port, mine, Record::kVendor), 0);
  ASSERT_EQ(Upload(port, mine, Record::kUser), 0);
  EXPECT_EQ(port.log.size(), 104u + 62u);
  double v = 0;
  ASSERT_EQ(mine.Get(0x1000, v), 0);
  EXPECT_EQ(v, 5.0);
  ASSERT_EQ(mine.Get(0x1516, v), 0);
  EXPECT_EQ(v, 1.0);
  ASSERT_EQ(kx::session::DefaultState().Parameters().Get(0x1000, v), 0);
  EXPECT_EQ(v, 200.0);
}

TEST(TransferOnFakePort, AnyFailureStatusOfAWriteGivesTheStepCode) {
  for (std::uint16_t writeStatus : {1, 2, 4}) {
    test::FakePort port;
    port.failFrom = 10;  // the write half of the 0x010 read-change-write
    port.writeFailure = writeStatus;
    ParameterRecords records;
    EXPECT_EQ(Download(port, records, Record::kUser), 10);
    // Steps count from 0 and the failing exchange is logged too, so a failure at step 10 leaves 11
    // entries.
    ASSERT_EQ(port.log.size(), 11u);
    EXPECT_TRUE(port.log.back().write);
    EXPECT_EQ(port.log.back().address, 0x010);
  }
}

}  // namespace
}  // namespace kx::params
