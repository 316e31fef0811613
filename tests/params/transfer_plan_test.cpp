// The step sequences derived from the two field tables.
#include <gtest/gtest.h>

#include "params/transfer.h"

namespace kx::params {
namespace {

TEST(TransferPlan, TablesGiveContiguousSequencesOfTheRightLength) {
  for (Record record : {Record::kUser, Record::kVendor}) {
    const TransferPlan& plan = PlanOf(record);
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
  EXPECT_EQ(StepCode(0), 0xFFFF);
  EXPECT_EQ(StepCode(1), 1);
  EXPECT_EQ(StepCode(118), 118);
}

}  // namespace
}  // namespace kx::params
