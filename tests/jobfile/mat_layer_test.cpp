// Setting the material layer of a stored job file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "job_file_fixtures.h"
#include "jobfile/job_file_edits.h"

namespace kx::test {
namespace {

// Drives the material layer edit on real files in a temporary folder. The table of cases stores
// known contents, runs the edit once and compares the whole file with the expected bytes, while
// the later tests look at the stored tail, the status codes and how the old file is replaced. The
// contents turn on a head of 1024 bytes: filler commands push a layer command or reference point
// past it, where the edit no longer takes it into account.
Bytes Filler(std::size_t n) { return Bytes(n, 0xF0); }  // one-byte commands

// The layer is passed to the edit as it stands and may be out of range: 0 is stored as 1 and 60 as
// 50 (0x32). The name becomes part of the test name.
struct LayerCase {
  const char* name;
  Bytes before;
  std::uint16_t layer;
  Bytes after;
};

// The cases fix an order of choice: overwrite the data byte of an F1 08 found in the head, else
// insert three bytes after the last reference point there, else insert them after the first
// command. An F1 08 followed by E7 does not count as found, because a byte of 0x80 or more starts
// a new command and cannot be its data.
std::vector<LayerCase> LayerCases() {
  const Bytes move = Cat({{0x88}, P35(1000), P35(2000)});
  return {
      {"ExistingCommandChangesInPlace", Cat({kStart, {0xF1, 0x08, 0x07}, {0xE7, 0x00}, kEnd}), 9,
       Cat({kStart, {0xF1, 0x08, 0x09}, {0xE7, 0x00}, kEnd})},
      {"ZeroGivesOne", Cat({kStart, {0xF1, 0x08, 0x07}, kEnd}), 0, Cat({kStart, {0xF1, 0x08, 0x01}, kEnd})},
      {"SixtyGivesFifty", Cat({kStart, {0xF1, 0x08, 0x07}, kEnd}), 60, Cat({kStart, {0xF1, 0x08, 0x32}, kEnd})},
      {"InsertedAfterTheLastReferencePoint",
       Cat({kStart, {0xD8, 0x10}, {0xE7, 0x00}, {0xD8, 0x11}, move, kEnd}), 5,
       Cat({kStart, {0xD8, 0x10}, {0xE7, 0x00}, {0xD8, 0x11}, {0xF1, 0x08, 0x05}, move, kEnd})},
      {"ReferencePointFirst", Cat({{0xD8, 0x12}, move, kEnd}), 3,
       Cat({{0xD8, 0x12}, {0xF1, 0x08, 0x03}, move, kEnd})},
      // Without a reference point the command goes after the first one, so that the file
      // still starts with the byte that marks a job file.
      {"NoReferencePointAfterTheFirstCommand", Cat({kStart, move, kEnd}), 4,
       Cat({kStart, {0xF1, 0x08, 0x04}, move, kEnd})},
      {"OneByteFirstCommand", Bytes{0xD8, 0xD7}, 4, Bytes{0xD8, 0xF1, 0x08, 0x04, 0xD7}},
      {"ReferencePointAfterTheLayerIsNotLookedAt", Cat({kStart, {0xF1, 0x08, 0x07}, {0xD8, 0x10}, kEnd}), 2,
       Cat({kStart, {0xF1, 0x08, 0x02}, {0xD8, 0x10}, kEnd})},
      {"LayerOnlyBeyondTheHead", Cat({kStart, {0xD8, 0x12}, Filler(1100), {0xF1, 0x08, 0x07}, kEnd}), 6,
       Cat({kStart, {0xD8, 0x12}, {0xF1, 0x08, 0x06}, Filler(1100), {0xF1, 0x08, 0x07}, kEnd})},
      // F1 08 as bytes 1022 and 1023: its data byte lies beyond the head.
      {"LayerDataByteBeyondTheHead", Cat({kStart, {0xD8, 0x12}, Filler(1018), {0xF1, 0x08, 0x07}, kEnd}), 6,
       Cat({kStart, {0xD8, 0x12}, {0xF1, 0x08, 0x06}, Filler(1018), {0xF1, 0x08, 0x07}, kEnd})},
      {"LayerWithoutDataByte", Cat({kStart, {0xF1, 0x08}, {0xE7, 0x00}, kEnd}), 6,
       Cat({kStart, {0xF1, 0x08, 0x06}, {0xF1, 0x08}, {0xE7, 0x00}, kEnd})},
      {"ReferencePointBeyondTheHeadIsNotUsed", Cat({kStart, Filler(1100), {0xD8, 0x10}, kEnd}), 6,
       Cat({kStart, {0xF1, 0x08, 0x06}, Filler(1100), {0xD8, 0x10}, kEnd})},
  };
}

class MatLayerTest : public ::testing::TestWithParam<LayerCase> {
 protected:
  TempDir dir_;
};

TEST_P(MatLayerTest, SetsOrInsertsTheCommand) {
  const auto& c = GetParam();
  const std::string path = dir_.File("job.u");
  WriteJob(path, c.before);
  ASSERT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), c.layer), 0);
  EXPECT_EQ(ReadJob(path), c.after);
  // An insertion must leave the first byte alone, or the file would no longer pass as a job.
  EXPECT_EQ(KX_IsValidUFile(path.c_str()), 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Files, MatLayerTest, ::testing::ValuesIn(LayerCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The rest of the file is written back exactly as it was stored, byte for byte.
TEST(MatLayerTailTest, BytesBeyondTheHeadAreKeptAsStored) {
  TempDir dir;
  const std::string path = dir.File("job.u");
  // The scrambled bytes are kept here and written raw, so the comparison below sees the stored
  // form and not a decoded one.
  Bytes stored = Scrambled(Cat({kStart, {0xD8, 0x12}, Filler(2000), kEnd}));
  WriteRaw(path, stored);
  ASSERT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 8), 0);
  const Bytes now = ReadRaw(path);
  // The inserted command F1 08 08 is three bytes long. The size is asserted first because the
  // comparison below reads as many bytes from the new file as the old tail has.
  ASSERT_EQ(now.size(), stored.size() + 3);
  // The start command and the reference point take two bytes each, so the insertion lands at
  // offset 4 and the old tail moves from 4 to 7.
  EXPECT_TRUE(std::equal(stored.begin() + 4, stored.end(), now.begin() + 7));
}

class MatLayerFailureTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(MatLayerFailureTest, StatusesAndUnchangedFiles) {
  const std::string missing = dir_.File("missing.u");
  EXPECT_EQ(KX_UFile_ModifyMatLayer(missing.c_str(), 3), 1);
  EXPECT_EQ(KX_UFile_ModifyMatLayer(nullptr, 3), 1);
  const std::string other = dir_.File("other.u");
  // It does not begin with D8, which gives status 2 where a file that cannot be opened gives 1.
  const Bytes foreign = {0xE6, 0x01, 0xD7};
  WriteJob(other, foreign);
  EXPECT_EQ(KX_UFile_ModifyMatLayer(other.c_str(), 3), 2);
  EXPECT_EQ(ReadJob(other), foreign);
  EXPECT_EQ(KX_UFile_ModifyMatLayer(dir_.Path().c_str(), 3), 1);  // a folder is no file
}

// When the new contents cannot be written, the file keeps its old ones whole.
TEST_F(MatLayerFailureTest, FailedWriteGivesFourAndKeepsTheFile) {
  const std::string path = dir_.File("job.u");
  const Bytes job = Cat({kStart, {0xD8, 0x11}, kEnd});
  WriteJob(path, job);
  const auto failing = [](const std::string&, std::span<const std::uint8_t>) { return false; };
  // This form of the call takes the writer as an argument, so a failed write can be had without a
  // full or broken disk.
  EXPECT_EQ(jobfile::ModifyMatLayer(path.c_str(), 3, failing), 4);
  EXPECT_EQ(ReadJob(path), job);
}

// The new contents replace the file by rename: no temporary file stays behind, and a
// link to the file keeps pointing at the edited file.
TEST_F(MatLayerFailureTest, ReplacementLeavesNoTemporaryFiles) {
  const std::string path = dir_.File("job.u");
  WriteJob(path, Cat({kStart, {0xD8, 0x11}, kEnd}));
  ASSERT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 7), 0);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(MatLayerFailureTest, ReplacementKeepsThePermissions) {
  namespace fs = std::filesystem;
  const std::string path = dir_.File("job.u");
  WriteJob(path, Cat({kStart, {0xD8, 0x11}, kEnd}));
  // Mode 0640. A file made afresh under the common umask of 022 would have 0644, so a replacement
  // that did not take over the old mode would show.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, mode);
  if (fs::status(path).permissions() != mode) GTEST_SKIP() << "the file system keeps no POSIX permission bits";
  ASSERT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 7), 0);
  EXPECT_EQ(fs::status(path).permissions(), mode);
}

TEST_F(MatLayerFailureTest, LinkedFileIsEditedThroughTheLink) {
  const std::string path = dir_.File("job.u");
  const std::string link = dir_.File("link.u");
  WriteJob(path, Cat({kStart, {0xF1, 0x08, 0x01}, kEnd}));
  std::error_code ec;
  std::filesystem::create_symlink(path, link, ec);
  if (ec == std::errc::function_not_supported) GTEST_SKIP() << "no symbolic links here";
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_EQ(KX_UFile_ModifyMatLayer(link.c_str(), 7), 0);
  // A rename onto the link's own name would turn the link into a plain file and leave the target
  // with its old layer, so both the link and the target are checked.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadJob(path), Cat({kStart, {0xF1, 0x08, 0x07}, kEnd}));
}

}  // namespace
}  // namespace kx::test
