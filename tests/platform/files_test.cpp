// File access: what counts as a file, and writes that report their failures.
#include <gtest/gtest.h>

#include <filesystem>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "support/sim_session.h"

namespace kx::platform {
namespace {

TEST(Files, AFolderIsNoFile) {
  test::TempDir dir;
  const std::string folder = dir.File("x.bin");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(FileSize(folder).has_value());
  EXPECT_FALSE(ReadWholeFile(folder).has_value());
  InputFile in;
  EXPECT_FALSE(in.Open(folder));
}

#if !defined(_WIN32)
// A FIFO would hold the caller in open or read, a device like /dev/zero never ends.
TEST(Files, OnlyRegularFilesAreFiles) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe.bin");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, so that an open that waits for a writer would not wait here.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::vector<std::string> paths{fifo};
  if (FileExists("/dev/zero")) paths.push_back("/dev/zero");
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(FileSize(path).has_value());
    InputFile in;
    ASSERT_FALSE(in.Open(path));
    EXPECT_FALSE(ReadWholeFile(path).has_value());
  }
  ::close(writer);
}
#endif

TEST(Files, WholeFileRoundTripAndSizes) {
  test::TempDir dir;
  const std::string path = dir.File("data.bin");
  std::vector<std::uint8_t> bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  ASSERT_TRUE(out.Write(bytes));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(FileSize(path), bytes.size());
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_FALSE(FileSize(dir.File("missing")).has_value());
}

TEST(Files, AFailedWriteIsReported) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no device that refuses writes here";
  OutputFile out;
  ASSERT_TRUE(out.Create("/dev/full"));
  const std::vector<std::uint8_t> bytes(100, 1);
  EXPECT_FALSE(out.Write(bytes));
}

}  // namespace
}  // namespace kx::platform
