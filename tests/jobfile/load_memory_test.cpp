// A load takes memory for the items the file gives, not for every command byte in it.
#include <gtest/gtest.h>

#include "job_file_fixtures.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_SHADOW_MEMORY 1  // sanitizers reserve address space that no limit can allow
#else
#define KX_SHADOW_MEMORY 0
#endif

namespace kx::test {
namespace {

#if defined(__linux__) && !KX_SHADOW_MEMORY
// The process's address space now, in bytes.
std::uint64_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// 16 MiB of one-byte commands that give no item between the two that do: reserving for
// every command byte would take 640 MiB.
TEST(LoadMemory, ManyCommandsWithoutItemsNeedNoRoomForItems) {
  TempDir dir;
  const std::string path = dir.File("long.u");
  Bytes job(16u << 20, 0xF0);
  job[0] = 0xD8;
  job[1] = 0x00;
  job.back() = 0xD7;
  WriteJob(path, job);
  job = Bytes();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file once in memory and some room to spare, far below the 640 MiB.
    const std::uint64_t allowed = AddressSpace() + (160u << 20);
    const rlimit limit{allowed, allowed};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
    const auto status = KX_UFile_Load(path.c_str());
    if (status != 0) ::_exit(static_cast<int>(status));
    ::_exit(AllItems().size() == 2 ? 0 : 91);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "load status, or 91: not the two items";
}
#endif

}  // namespace
}  // namespace kx::test
