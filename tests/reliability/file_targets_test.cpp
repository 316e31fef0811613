// What the writers do to the path they are given: a target that is not a regular file is
// refused at once and left as it was, and a failed write never costs the file that was
// at the target before.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "support/file_faults/write_faults.h"
#include "support/sim_session.h"
#include "wire/scramble.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes RawImage() {
  Bytes raw(102401, 0x5A);
  const char tag[] = "TIPA\rYSX";
  std::copy(tag, tag + 8, raw.begin());
  return raw;
}

Bytes SmallJob() {
  Bytes job = {0xD8, 0x00, 0xC6, 0x01, 0x3F, 0x7F, 0xD7};
  wire::LinkScramble(job);
  return job;
}

// One writer of the C interface, aimed at `target`, with the source it may need put in
// place first; the status it gives.
struct Writer {
  const char* name;
  std::function<void(const TempDir&)> prepare;
  std::function<unsigned(const TempDir&, const std::string& target)> write;
  unsigned refused;  // its status for a target it may not write
  bool replaces;     // writes beside the target and replaces it once complete
};

std::vector<Writer> Writers() {
  return {
      {"JobFile", [](const TempDir&) {},
       [](const TempDir&, const std::string& target) {
         const unsigned status = KX_StrtWFile(target.c_str());
         if (status == 0) KX_wSetFileEnd();
         return status;
       },
       1, false},
      {"StoredFirmwareImage",
       [](const TempDir& dir) { ASSERT_TRUE(platform::ReplaceFileContents(dir.File("image.bin"), RawImage())); },
       [](const TempDir& dir, const std::string& target) {
         const std::string raw = dir.File("image.bin");
         return static_cast<unsigned>(KX_SaveUPDFile(0, raw.c_str(), target.c_str(), 0x12345678));
       },
       1, true},
      {"Conversion",
       [](const TempDir& dir) { ASSERT_TRUE(platform::ReplaceFileContents(dir.File("source.u"), SmallJob())); },
       [](const TempDir& dir, const std::string& target) {
         const std::string source = dir.File("source.u");
         return static_cast<unsigned>(KX_UFile_OudToOuE(source.c_str(), target.c_str()));
       },
       4, true},
  };
}

class FileTargets : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override { GetParam().prepare(dir_); }
  TempDir dir_;
};

TEST_P(FileTargets, AFolderIsRefusedAndKept) {
  const std::string folder = dir_.File("folder");
  fs::create_directory(folder);
  EXPECT_EQ(GetParam().write(dir_, folder), GetParam().refused);
  EXPECT_TRUE(fs::is_directory(folder));
}

#if !defined(_WIN32)
// A FIFO with a reader would take the bytes; one without would hold the caller in open.
TEST_P(FileTargets, AFifoIsRefusedAtOnceWithOrWithoutAReader) {
  const std::string fifo = dir_.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(GetParam().write(dir_, fifo), GetParam().refused);
  EXPECT_TRUE(fs::is_fifo(fifo));
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
  ::close(reader);
  EXPECT_EQ(GetParam().write(dir_, fifo), GetParam().refused);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A device given through a link: the link must not be taken for a failed file of ours.
TEST_P(FileTargets, ALinkToADeviceIsRefusedAndKept) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string link = dir_.File("full");
  fs::create_symlink("/dev/full", link);
  EXPECT_EQ(GetParam().write(dir_, link), GetParam().refused);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}
#endif

// The writers that put a complete file in place (a job file is written as it is
// composed, into the file it names).
std::vector<Writer> ReplacingWriters() {
  std::vector<Writer> out;
  for (auto& w : Writers())
    if (w.replaces) out.push_back(w);
  return out;
}

class ReplacedTargets : public FileTargets {};

// A write that fails part way (a full disk) leaves the old file whole.
TEST_P(ReplacedTargets, AFailedWriteKeepsTheFileThatWasThere) {
  const std::string target = dir_.File("target");
  const Bytes old = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(platform::ReplaceFileContents(target, old));
  {
    WriteLimit limit(3);
    EXPECT_NE(GetParam().write(dir_, target), 0u);
  }
  EXPECT_EQ(platform::ReadWholeFile(target), old);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.Path())) ++entries;
  EXPECT_LE(entries, 3u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Writers, FileTargets, ::testing::ValuesIn(Writers()),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Writers, ReplacedTargets, ::testing::ValuesIn(ReplacingWriters()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kx::test
