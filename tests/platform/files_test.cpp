// File access: what counts as a file, and writes that report their failures.
#include <gtest/gtest.h>

#include <filesystem>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#if !defined(_WIN32)
// A file-size limit refuses the write as a full disk would; a device that refuses writes
// (/dev/full) is no file to write at all.
TEST(Files, AFailedWriteIsReported) {
  test::TempDir dir;
  const std::string path = dir.File("limited.bin");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    OutputFile out;
    const std::vector<std::uint8_t> bytes(100, 1);
    const bool refused = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && out.Create(path) && !out.Write(bytes);
    ::_exit(refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (FileExists("/dev/full")) {
    OutputFile out;
    EXPECT_FALSE(out.Create("/dev/full"));
  }
}
#endif

}  // namespace
}  // namespace kx::platform
