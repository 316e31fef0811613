// The item list on its own: where the reading position stands as items come and go.
#include <gtest/gtest.h>

#include "jobfile/job_data_list.h"

namespace kx::test {
namespace {

using jobfile::JobDataItem;
using jobfile::JobDataList;

JobDataItem Item(std::uint16_t kind) {
  JobDataItem item;
  item.kind = kind;
  return item;
}

TEST(JobDataListTest, FirstAppendMovesThePositionFromTheHeadLaterOnesDoNot) {
  JobDataList list;
  EXPECT_EQ(list.ReadingPosition(), JobDataList::kAtHead);
  list.Append(Item(10));
  EXPECT_EQ(list.ReadingPosition(), 0u);
  list.Append(Item(11));
  list.Append(Item(12));
  EXPECT_EQ(list.ReadingPosition(), 0u);
  EXPECT_EQ(list.ItemCount(), 3u);
  list.Clear();
  EXPECT_EQ(list.ReadingPosition(), JobDataList::kAtHead);
  EXPECT_EQ(list.ItemCount(), 0u);
}

// Appends after the walk has wrapped to the head leave the position there.
TEST(JobDataListTest, WalkWrapsThroughTheHead) {
  JobDataList list;
  list.Append(Item(1));
  JobDataItem out;
  EXPECT_FALSE(list.GetNext(out));
  EXPECT_EQ(list.ReadingPosition(), JobDataList::kAtHead);
  list.Append(Item(2));
  EXPECT_EQ(list.ReadingPosition(), JobDataList::kAtHead);
  ASSERT_TRUE(list.GetNext(out));
  EXPECT_EQ(out.kind, 1);
  ASSERT_TRUE(list.GetNext(out));
  EXPECT_EQ(out.kind, 2);
  EXPECT_FALSE(list.GetNext(out));
}

TEST(JobDataListTest, ReserveAndTrimKeepTheItems) {
  JobDataList list;
  list.Reserve(1000);
  for (std::uint16_t k = 0; k < 3; ++k) list.Append(Item(k));
  list.TrimReserve();
  JobDataItem out;
  for (std::uint16_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(k == 0 ? list.GetFirst(out) : list.GetNext(out));
    EXPECT_EQ(out.kind, k);
  }
  EXPECT_LE(list.Items().capacity(), 500u);
}

}  // namespace
}  // namespace kx::test
