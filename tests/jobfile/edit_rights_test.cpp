// The edits of a stored job file (material layer, conversion onto an existing file) go by
// the file's own rights and keep what the file is: its mode, owner, hard links and the
// symbolic link it is reached through.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "job_file_fixtures.h"
#include "support/file_faults/write_faults.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// Puts two edits, the material layer and the conversion of a file onto itself, through the same
// set of file system checks. Each Edit holds the call and the bytes kJob must turn into; a test
// writes kJob to a temporary folder, prepares links, modes or owners, runs the edit and reads the
// file back. Where fork and chmod exist, further tests run the edit in a child process without
// privileges, because root would pass the permission checks regardless.
const Bytes kJob = Cat({kStart, {0xC6, 0x01, 0x3F, 0x7F}, {0xD8, 0x11}, kEnd});

struct Edit {
  const char* name;
  std::function<unsigned(const std::string& path)> run;
  Bytes after;  // what kJob becomes
};

// The layer edit puts F1 08 and its argument 07 in front of the end command. The conversion turns
// C6 01 into C0 00 and adds CA 30 32 20 after D8 11; with one path given twice, its output is the
// existing file.
std::vector<Edit> Edits() {
  return {
      {"MaterialLayer", [](const std::string& p) { return unsigned{KX_UFile_ModifyMatLayer(p.c_str(), 7)}; },
       Cat({kStart, {0xC6, 0x01, 0x3F, 0x7F}, {0xD8, 0x11}, {0xF1, 0x08, 0x07}, kEnd})},
      {"ConversionOntoItself",
       [](const std::string& p) { return unsigned{KX_UFile_OudToOuE(p.c_str(), p.c_str())}; },
       Cat({kStart, {0xC0, 0x00, 0x3F, 0x7F}, {0xD8, 0x11, 0xCA, 0x30, 0x32, 0x20}, kEnd})},
  };
}

class EditRights : public ::testing::TestWithParam<Edit> {
 protected:
  std::string Job(const std::string& name) {
    const std::string path = dir_.File(name);
    WriteJob(path, kJob);
    return path;
  }
  TempDir dir_;
};

TEST_P(EditRights, ASymbolicLinkIsFollowedAndKept) {
  const std::string path = Job("job.u");
  const std::string link = dir_.File("link.u");
  std::error_code ec;
  fs::create_symlink(path, link, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  ASSERT_EQ(GetParam().run(link), 0u);
  // Renaming a new file over the given path would replace the link itself with a regular file.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadJob(path), GetParam().after);
}

TEST_P(EditRights, BothNamesOfAHardLinkSeeTheEdit) {
  const std::string path = Job("job.u");
  const std::string other = dir_.File("other.u");
  std::error_code ec;
  fs::create_hard_link(path, other, ec);
  if (ec) GTEST_SKIP() << "no hard links here";
  ASSERT_EQ(GetParam().run(path), 0u);
  EXPECT_EQ(ReadJob(path), GetParam().after);
  // The second name shows the edit only if the same file was rewritten; a replacement would leave
  // the old bytes here.
  EXPECT_EQ(ReadJob(other), GetParam().after);
#if !defined(_WIN32)
  EXPECT_EQ(fs::hard_link_count(path), 2u);  // the C library of mingw reports one link always
#endif
}

// A file rewritten in place (here for its second name) reports a failed write.
TEST_P(EditRights, AFailedRewriteInPlaceIsReported) {
  const std::string path = Job("job.u");
  std::error_code ec;
  fs::create_hard_link(path, dir_.File("other.u"), ec);
  if (ec) GTEST_SKIP() << "no hard links here";
  // Switched on after the file and its link exist, so that the edit alone meets the fault, and off
  // again before the result is checked.
  FailWritesAfter(3);
  const unsigned status = GetParam().run(path);
  FailWritesAfter(std::nullopt);
  EXPECT_EQ(status, 4u);
}

#if !defined(_WIN32)
constexpr uid_t kNobody = 65534;

// Runs the edit in a child process as an unprivileged user; its status.
unsigned RunUnprivileged(const std::function<unsigned(const std::string&)>& edit, const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is dropped first, because after setuid the process may no longer change it. Exit
    // code 99 keeps a failed drop from passing as a result of the edit. The child leaves through
    // _exit, which skips the exit handlers it inherited from the test program.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    ::_exit(static_cast<int>(edit(path)));
  }
  int status = 0;
  // 98 stands for a failed fork or wait, or a child that was killed; the tests expect 0 or 4, so
  // it cannot be taken for either.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 98;
  return static_cast<unsigned>(WEXITSTATUS(status));
}

class EditRightsUnprivileged : public EditRights {
 protected:
  // The child may run as another user, who must be able to enter the temporary folder and create
  // files in it.
  void SetUp() override { fs::permissions(dir_.Path(), fs::perms::all); }
};

TEST_P(EditRightsUnprivileged, AFileTheCallerMayNotWriteIsRefusedUntouched) {
  const std::string path = Job("job.u");
  ::chmod(path.c_str(), 0444);
  EXPECT_EQ(RunUnprivileged(GetParam().run, path), 4u);
  EXPECT_EQ(ReadJob(path), kJob);
}

TEST_P(EditRightsUnprivileged, AWritableFileInAFolderTheCallerMayNotWriteIsEdited) {
  const std::string folder = dir_.File("shut");
  fs::create_directory(folder);
  const std::string path = folder + "/job.u";
  WriteJob(path, kJob);
  ::chmod(path.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  // Mode 0555 forbids new files in the folder, so the edit has to manage without a temporary file
  // beside the job. The status is kept until the folder is writable again, so that it can be
  // cleaned up even if a check fails.
  const unsigned status = RunUnprivileged(GetParam().run, path);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(ReadJob(path), GetParam().after);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666));
}

TEST_P(EditRights, ModeAndOwnerAreKept) {
  const std::string path = Job("job.u");
  ::chmod(path.c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Another owner can be given only by a privileged process.
  const bool otherOwner = ::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNobody) == 0;
  ASSERT_EQ(GetParam().run(path), 0u);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // st_mode also holds the file type; the mask leaves the permission bits.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // `before` was read ahead of the chown, so it gives the expected owner only where no other owner
  // was set.
  EXPECT_EQ(after.st_uid, otherOwner ? kNobody : before.st_uid);
  EXPECT_EQ(after.st_gid, otherOwner ? kNobody : before.st_gid);
  EXPECT_EQ(ReadJob(path), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditRightsUnprivileged, ::testing::ValuesIn(Edits()),
                         [](const auto& p) { return std::string(p.param.name); });
#endif

INSTANTIATE_TEST_SUITE_P(Edits, EditRights, ::testing::ValuesIn(Edits()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kx::test
