// Recognising, loading and walking job files through the C interface.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "job_file_fixtures.h"
#include "jobfile/job_file_reader.h"

namespace kx::test {
namespace {

// Drives the C interface from a file on disk to the items a host reads, with clear bytes scrambled
// by WriteJob on the way. The calls take no handle: a load fills one list, and the first, next and
// release calls work on that same list and its walking position. So the order of calls matters,
// and a test may rely on where an earlier call left the walk. Validity is tested first, then
// loading, walking, releasing and the layout of the record.
struct ValidityCase {
  const char* name;
  Bytes clear;
  std::uint16_t validity;  // KX_IsValidUFile
  std::uint16_t load;      // KX_UFile_Load
};

class ValidityTest : public ::testing::TestWithParam<ValidityCase> {
 protected:
  TempDir dir_;
};

TEST_P(ValidityTest, FirstAndLastClearByteDecide) {
  const auto& c = GetParam();
  const std::string path = dir_.File("job.u");
  WriteJob(path, c.clear);
  // The two calls number their answers differently: a readable file that is no job gives 1 here
  // and 2 from the load.
  EXPECT_EQ(KX_IsValidUFile(path.c_str()), c.validity);
  EXPECT_EQ(KX_UFile_Load(path.c_str()), c.load);
}

// The first byte must be D8, whatever follows it, and the last must be D7. A lone D8 is both first
// and last, so it fails on the end. An empty file counts as unreadable for the validity call,
// which gives 0xFFFF, yet the load reports it as 2, not as the 1 used for a missing file.
INSTANTIATE_TEST_SUITE_P(
    Files, ValidityTest,
    ::testing::Values(ValidityCase{"StartAndEnd", {0xD8, 0x00, 0xD7}, 0, 0},
                      ValidityCase{"AnyProcessCommandFirst", {0xD8, 0x12, 0xF0, 0xD7}, 0, 0},
                      ValidityCase{"NoEnd", {0xD8, 0x00, 0xEC}, 1, 2},
                      ValidityCase{"DataByteLast", {0xD8, 0x00, 0xD7, 0x00}, 1, 2},
                      ValidityCase{"OtherFirst", {0xE6, 0x01, 0xD8, 0x00, 0xD7}, 1, 2},
                      ValidityCase{"DataByteFirst", {0x00, 0xD8, 0x00, 0xD7}, 1, 2},
                      ValidityCase{"SingleByte", {0xD8}, 1, 2},
                      ValidityCase{"Empty", {}, 0xFFFF, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// The clear bytes themselves, unscrambled, are no job file.
TEST(ValidityUnscrambledTest, ClearBytesOnDiskAreNoJobFile) {
  TempDir dir;
  const std::string path = dir.File("clear.u");
  // Written raw, so the reader's unscrambling turns the right clear bytes into wrong ones.
  WriteRaw(path, {0xD8, 0x00, 0xD7});
  EXPECT_EQ(KX_IsValidUFile(path.c_str()), 1);
}

TEST(ValidityUnreadableTest, MissingFileFolderAndNullPath) {
  TempDir dir;
  const std::string missing = dir.File("none.u");
  EXPECT_EQ(KX_IsValidUFile(missing.c_str()), 0xFFFF);
  EXPECT_EQ(KX_IsValidUFile(dir.Path().c_str()), 0xFFFF);
  EXPECT_EQ(KX_IsValidUFile(nullptr), 0xFFFF);
  EXPECT_EQ(KX_UFile_Load(missing.c_str()), 1);
  EXPECT_EQ(KX_UFile_Load(nullptr), 1);
  // A folder cannot be opened as a file.
  EXPECT_EQ(KX_UFile_Load(dir.Path().c_str()), 1);
}

class LoadTest : public ::testing::Test {
 protected:
  // Returns the path so that it can be passed straight into a load; the temporary string lives
  // until that call is over.
  std::string Job(const char* name, const Bytes& clear) {
    const std::string path = dir_.File(name);
    WriteJob(path, clear);
    return path;
  }
  TempDir dir_;
};

TEST_F(LoadTest, StartAndEndGiveTwoItems) {
  ASSERT_EQ(KX_UFile_Load(Job("a.u", {0xD8, 0x00, 0xD7}).c_str()), 0);
  const auto items = AllItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, 2);
  EXPECT_EQ(items[0].valueCount, 0);
  EXPECT_EQ(items[1].kind, 6);
  EXPECT_EQ(items[1].valueCount, 0);
}

TEST_F(LoadTest, UnknownCommandsAndStrayBytesLeaveNoTrace) {
  // The filler covers commands unknown to the reader, a known first byte with an unused second one
  // (C6 03), and data bytes beyond a layout. The stray 05 06 come after the complete move, so they
  // must neither change its values nor make an item.
  const Bytes clear = Cat({kStart, {0xF0, 0x01, 0x02}, {0xED, 0x7F}, {0xC6, 0x03, 0x00, 0x00},
                            Cat({{0x88}, P35(1000), P35(2000)}), {0x05, 0x06}, kEnd});
  ASSERT_EQ(KX_UFile_Load(Job("a.u", clear).c_str()), 0);
  const auto items = AllItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, 2);
  EXPECT_EQ(items[1].kind, 1024);
  EXPECT_DOUBLE_EQ(items[1].values[0], 1.0);
  EXPECT_DOUBLE_EQ(items[1].values[1], 2.0);
  EXPECT_EQ(items[2].kind, 6);
}

TEST_F(LoadTest, PositionStartsAtZeroForEveryLoad) {
  const Bytes clear = Cat({kStart, Cat({{0x8A}, P14(500)}), kEnd});
  const std::string path = Job("a.u", clear);
  // The same relative move is loaded twice. If the position outlived a load, the second round
  // would give 1.0 and not 0.5.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(KX_UFile_Load(path.c_str()), 0);
    const auto items = AllItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_DOUBLE_EQ(items[1].values[0], 0.5) << "round " << round;
  }
}

// A failed load by status 1 or 2 keeps the former items readable where the walk stood.
TEST_F(LoadTest, FailedLoadKeepsFormerItems) {
  ASSERT_EQ(KX_UFile_Load(Job("good.u", {0xD8, 0x00, 0xE7, 0x00, 0xD7}).c_str()), 0);
  KX_JobDataItem item{};
  // This moves the walk to the second of three items, so the next call after the failed loads
  // shows whether the place was kept as well as the items.
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
  const std::string bad = Job("bad.u", {0xD8, 0x00, 0xEC});
  const std::string missing = dir_.File("missing.u");
  EXPECT_EQ(KX_UFile_Load(bad.c_str()), 2);
  EXPECT_EQ(KX_UFile_Load(missing.c_str()), 1);
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 6);
  // Comes last because AllItems starts again from the first item and so loses the place checked
  // above.
  EXPECT_EQ(AllItems().size(), 3u);
}

TEST_F(LoadTest, SuccessfulLoadReplacesItems) {
  ASSERT_EQ(KX_UFile_Load(Job("a.u", {0xD8, 0x00, 0xE7, 0x00, 0xEB, 0xD7}).c_str()), 0);
  // The second job is shorter than the first, so leftovers of the former list would show in the
  // count.
  ASSERT_EQ(KX_UFile_Load(Job("b.u", {0xD8, 0x11, 0xD7}).c_str()), 0);
  const auto items = AllItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, 0);
  EXPECT_EQ(items[0].valueCount, 1);
  EXPECT_DOUBLE_EQ(items[0].values[0], 1);
}

// Items are reserved in one piece for the commands that may give one; what no item came
// of is given back.
TEST_F(LoadTest, StorageFollowsTheItemsNotTheCommands) {
  struct Case {
    const char* name;
    Bytes filler;
  };
  // F0 gives no item in any form tested here, while C6 does with other second bytes such as 01, so
  // the second filler looks like a source of items until it is parsed.
  const Case cases[] = {{"ElementFlags", {0xF0}}, {"OtherPowerSub", {0xC6, 0x03, 0x00, 0x00}}};
  for (const auto& c : cases) {
    Bytes clear = kStart;
    for (int i = 0; i < 20000; ++i) clear.insert(clear.end(), c.filler.begin(), c.filler.end());
    clear.push_back(0xD7);
    // The reader is used directly because the capacity of its list cannot be seen through the C
    // interface.
    jobfile::JobFileReader reader;
    ASSERT_EQ(reader.Load(Job("filler.u", clear)), 0) << c.name;
    EXPECT_EQ(reader.List().ItemCount(), 2u) << c.name;
    // Only the start and the end give items, so room for at most four may remain after 20000
    // filler commands.
    EXPECT_LE(reader.List().Items().capacity(), 4u) << c.name;
  }
}

class WalkTest : public LoadTest {
 protected:
  // Runs before each walk test, so each begins with a new list and the walk on its first item. A
  // failed load here keeps the test body from running.
  void SetUp() override {
    // Three items: start (2), block end (779), end (6).
    ASSERT_EQ(KX_UFile_Load(Job("three.u", {0xD8, 0x00, 0xE7, 0x00, 0xD7}).c_str()), 0);
  }
};

TEST_F(WalkTest, NextRunsToTheEndThenStartsOver) {
  KX_JobDataItem item{};
  ASSERT_EQ(KX_UFile_GetFirstData(&item), 0);
  EXPECT_EQ(item.kind, 2);
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 6);
  // A fixed pattern makes any write to the record visible when the call reports the end.
  std::memset(&item, 0xAB, sizeof item);
  const KX_JobDataItem untouched = item;
  EXPECT_EQ(KX_UFile_GetNextData(&item), 1);
  EXPECT_EQ(std::memcmp(&item, &untouched, sizeof item), 0);
  // The end is reported once; the call after it wraps round to the first item.
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 2);
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
}

TEST_F(WalkTest, WalkStandsOnTheFirstItemAfterALoad) {
  KX_JobDataItem item{};
  // The first item already counts as read after a load, so next gives the second. A host that
  // wants the first one has to ask for it.
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
}

TEST_F(WalkTest, FirstRestartsFromAnywhere) {
  KX_JobDataItem item{};
  // From the first item, four calls give 779, 6, the end and then 2, so the walk has passed its
  // end once before the restart.
  for (int i = 0; i < 4; ++i) KX_UFile_GetNextData(&item);
  ASSERT_EQ(KX_UFile_GetFirstData(&item), 0);
  EXPECT_EQ(item.kind, 2);
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
}

TEST_F(WalkTest, MissingBufferCopiesNothingAndKeepsThePlace) {
  EXPECT_EQ(KX_UFile_GetFirstData(nullptr), 1);
  // Had this call moved the walk on, the next one would give 6 and not 779.
  EXPECT_EQ(KX_UFile_GetNextData(nullptr), 1);
  KX_JobDataItem item{};
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  EXPECT_EQ(item.kind, 779);
}

TEST_F(WalkTest, ReleaseEmptiesTheList) {
  EXPECT_EQ(KX_UFile_Release(), 0);
  KX_JobDataItem item;
  std::memset(&item, 0x5A, sizeof item);
  const KX_JobDataItem untouched = item;
  EXPECT_EQ(KX_UFile_GetFirstData(&item), 1);
  EXPECT_EQ(KX_UFile_GetNextData(&item), 1);
  // Asked twice because in a filled list the call after an end succeeds again; an empty list has
  // nothing to wrap to.
  EXPECT_EQ(KX_UFile_GetNextData(&item), 1);
  EXPECT_EQ(std::memcmp(&item, &untouched, sizeof item), 0);
  // Releasing an already empty list also counts as success.
  EXPECT_EQ(KX_UFile_Release(), 0);
}

// Needs an empty list: either nothing was loaded before in this process, or the last load was
// released.
TEST(EmptyListTest, BothCallsGiveOneAndCopyNothing) {
  KX_JobDataItem item;
  std::memset(&item, 0x33, sizeof item);
  const KX_JobDataItem untouched = item;
  EXPECT_EQ(KX_UFile_GetFirstData(&item), 1);
  EXPECT_EQ(KX_UFile_GetNextData(&item), 1);
  EXPECT_EQ(std::memcmp(&item, &untouched, sizeof item), 0);
}

// The host's record is the library's, byte for byte.
TEST(ItemLayoutTest, RecordIsFortyBytesWithValuesAtEight) {
  // Hosts read this record by offset, so a changed field order or packing has to stop the build.
  // Four doubles from byte 8 fill the record up to 40.
  static_assert(sizeof(KX_JobDataItem) == 40);
  static_assert(offsetof(KX_JobDataItem, valueCount) == 2);
  static_assert(offsetof(KX_JobDataItem, values) == 8);
  TempDir dir;
  const std::string path = dir.File("a.u");
  WriteJob(path, Cat({kStart, Cat({{0xA8}, P35(1500), P35(-250)}), kEnd}));
  ASSERT_EQ(KX_UFile_Load(path.c_str()), 0);
  unsigned char raw[40];
  KX_JobDataItem item{};
  // The start command is the first item, so one step on from the load gives the line.
  ASSERT_EQ(KX_UFile_GetNextData(&item), 0);
  std::memcpy(raw, &item, sizeof raw);
  std::uint16_t kind;
  double y;
  std::memcpy(&kind, raw, 2);
  // Y is the second value and lies at 8 + 8 = 16. Copying bytes out avoids reading a double
  // through a pointer that may not be aligned for it.
  std::memcpy(&y, raw + 16, 8);
  EXPECT_EQ(kind, 1025);
  EXPECT_DOUBLE_EQ(y, -0.25);
}

}  // namespace
}  // namespace kx::test
