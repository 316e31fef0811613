// Every writer against a disk that fills up after N bytes, for every N over a small job:
// a failure status every time, and never a half-written file reported as done.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "support/file_faults/write_faults.h"
#include "support/sim_session.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A small job with a reference point, a layer setting, moves and lines.
std::uint32_t ComposeSmallJob(const std::string& path) {
  // Holds the latest nonzero status, not the largest: a later success never clears it, and the
  // remaining calls still run after a failure. A write that fails only when buffered data goes out
  // at the end is therefore still seen.
  std::uint32_t worst = KX_StrtWFile(path.c_str());
  const auto keep = [&](std::uint32_t status) {
    if (status != 0) worst = status;
  };
  keep(KX_wSetRefPointMode(0));
  keep(KX_wPListVel(0, 100));
  keep(KX_wPListMaxP(0, 1, 60));
  keep(KX_wMoveTo(1, 2));
  for (int i = 0; i < 12; ++i) keep(KX_wLineTo(5 + i, 7 - i * 0.5));
  keep(KX_wMoveTo(0, 0));
  keep(KX_wSetFileEnd());
  return worst;
}

// A file that can't be read gives the same empty result as an empty one, hence the checks that a
// reference isn't empty before sweeping over its size.
Bytes Read(const std::string& path) { return platform::ReadWholeFile(path).value_or(Bytes{}); }

TEST(IoFaultSweep, JobFileSink) {
  TempDir dir;
  const std::string reference = dir.File("reference.u");
  ASSERT_EQ(ComposeSmallJob(reference), 0u);
  const Bytes expected = Read(reference);
  ASSERT_FALSE(expected.empty());

  const std::string path = dir.File("job.u");
  // Stops at size - 1, so at least one byte is always refused. Each pass composes to the same path
  // and lifts its own limit when it ends.
  for (std::uint64_t n = 0; n < expected.size(); ++n) {
    WriteLimit limit(n);
    EXPECT_NE(ComposeSmallJob(path), 0u) << "the write failing after " << n << " bytes went unreported";
  }
  // The boundary from the other side: a limit of exactly the job's size must not fail, and the
  // bytes must equal the unlimited run's.
  WriteLimit enough(expected.size());
  EXPECT_EQ(ComposeSmallJob(path), 0u);
  EXPECT_EQ(Read(path), expected);
}

TEST(IoFaultSweep, MaterialLayerEdit) {
  TempDir dir;
  const std::string original = dir.File("original.u");
  ASSERT_EQ(ComposeSmallJob(original), 0u);
  const Bytes before = Read(original);
  const std::string edited = dir.File("edited.u");
  platform::ReplaceFileContents(edited, before);
  ASSERT_EQ(KX_UFile_ModifyMatLayer(edited.c_str(), 7), 0);
  const Bytes after = Read(edited);

  const std::string path = dir.File("job.u");
  for (std::uint64_t n = 0; n < after.size(); ++n) {
    ASSERT_TRUE(platform::ReplaceFileContents(path, before));
    WriteLimit limit(n);
    EXPECT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 7), 4) << n;
    FailWritesAfter(std::nullopt);
    EXPECT_EQ(Read(path), before) << "the file changed although the edit failed after " << n << " bytes";
  }
  ASSERT_TRUE(platform::ReplaceFileContents(path, before));
  WriteLimit enough(after.size());
  EXPECT_EQ(KX_UFile_ModifyMatLayer(path.c_str(), 7), 0);
  EXPECT_EQ(Read(path), after);
}

TEST(IoFaultSweep, Conversion) {
  TempDir dir;
  const std::string source = dir.File("source.u");
  ASSERT_EQ(ComposeSmallJob(source), 0u);
  const std::string reference = dir.File("reference.u");
  ASSERT_EQ(KX_UFile_OudToOuE(source.c_str(), reference.c_str()), 0);
  const Bytes converted = Read(reference);
  ASSERT_FALSE(converted.empty());

  const std::string target = dir.File("target.u");
  // The target doesn't exist before the first pass and must be absent after each one, so a file
  // found here was left by the pass just run.
  for (std::uint64_t n = 0; n < converted.size(); ++n) {
    WriteLimit limit(n);
    EXPECT_EQ(KX_UFile_OudToOuE(source.c_str(), target.c_str()), 4) << n;
    EXPECT_FALSE(platform::FileExists(target)) << "a partial target was left after " << n << " bytes";
  }
  WriteLimit enough(converted.size());
  EXPECT_EQ(KX_UFile_OudToOuE(source.c_str(), target.c_str()), 0);
  EXPECT_EQ(Read(target), converted);
}

TEST(IoFaultSweep, StoredFirmwareImage) {
  TempDir dir;
  Bytes raw(102401, 0x5A);
  const char tag[] = "TIPA\rYSX";
  // Copies the eight characters without the string's terminating zero; the ninth byte stays 0x5A.
  std::copy(tag, tag + 8, raw.begin());
  const std::string rawPath = dir.File("image.bin");
  ASSERT_TRUE(platform::ReplaceFileContents(rawPath, raw));
  const std::string target = dir.File("image.upd");
  // The stored file is four bytes longer than the raw image: 102401 + 4 = 102405, so the last
  // failing limit below is 102404.
  const std::size_t stored = raw.size() + 4;
  // A single write holds the whole image, so these cover every way it can end short.
  for (std::uint64_t n : std::vector<std::uint64_t>{0, 1, 3, 4, 5, 4096, 65536, stored - 1}) {
    WriteLimit limit(n);
    EXPECT_EQ(KX_SaveUPDFile(0, rawPath.c_str(), target.c_str(), 0x12345678), 1) << n;
    EXPECT_FALSE(platform::FileExists(target)) << n;
  }
  WriteLimit enough(stored);
  EXPECT_EQ(KX_SaveUPDFile(0, rawPath.c_str(), target.c_str(), 0x12345678), 0);
  EXPECT_EQ(platform::FileSize(target), stored);
}

}  // namespace
}  // namespace kx::test
