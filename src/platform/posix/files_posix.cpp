#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/file_write.h"

namespace kx::platform {
namespace {

// Only regular files are files here: a FIFO would hold the caller in open or read, and
// a device such as /dev/zero never ends. Non-blocking, so that opening a FIFO cannot wait
// for a writer (the flag changes nothing for a regular file).
int OpenRegularForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  // A folder, a FIFO or a device may open for reading, but none is a file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  // Through InputFile, whose handle is closed even when the buffer cannot be had.
  InputFile file;
  if (!file.Open(path)) return std::nullopt;
  return file.ReadRest(0);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool ReplaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string ResolveLinks(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool WriteToFileNow(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
  const int fd = static_cast<int>(handle);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  handle_ = OpenRegularForReading(path);
  return handle_ >= 0;
}

void InputFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

std::optional<std::uint64_t> InputFile::Size() const {
  struct stat st {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::size_t> InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (handle_ < 0) return std::nullopt;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(static_cast<int>(handle_), out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<std::vector<std::uint8_t>> InputFile::ReadRest(std::uint64_t offset) const {
  const auto size = Size();
  if (!size) return std::nullopt;
  std::vector<std::uint8_t> data(*size > offset ? static_cast<std::size_t>(*size - offset) : 0);
  const auto got = ReadAt(offset, data);
  if (!got) return std::nullopt;
  data.resize(*got);
  // A file that grew since the size was taken: take the rest too.
  std::uint8_t chunk[65536];
  for (;;) {
    const auto more = ReadAt(offset + data.size(), chunk);
    if (!more) return std::nullopt;
    if (*more == 0) break;
    data.insert(data.end(), chunk, chunk + *more);
  }
  return data;
}

namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) { return WriteToFile(fd, bytes); }

// Opens an existing file for writing without waiting (a FIFO with no reader would hold
// the caller) and without changing it; -1 unless it is a regular file the caller may write.
int OpenRegularForWriting(const std::string& path, int extraFlags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | extraFlags, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A new file of our own beside `path` (O_EXCL, so an existing file of that name is never
// touched), in the same folder so that a rename never crosses file systems, with a short
// name so that a long file name does not make it too long. -1 when the folder refuses.
int CreateBeside(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};  // calls on several sessions run at once
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + ".kx" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    // The creation mode lets the process's umask apply, as for any new file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

// Gives the new copy what makes the old file what it is; false when it cannot.
bool TakeOverIdentity(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::string& path) {
  Discard();
  const std::string real = ResolveLinks(path);
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) {
    // No file yet: only the copy beside it will do.
    const int fd = CreateBeside(real, temp_);
    if (fd < 0) return false;
    handle_ = fd;
    path_ = real;
    return true;
  }
  // The caller's right to write the file decides, not its right to write the folder.
  const int target = OpenRegularForWriting(real, 0);
  if (target < 0) return false;
  path_ = real;
  if (st.st_nlink == 1) {
    const int fd = CreateBeside(real, temp_);
    if (fd >= 0 && TakeOverIdentity(fd, st)) {
      ::close(target);
      handle_ = fd;
      return true;
    }
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp_.c_str());
    }
    temp_.clear();
  }
  // A rename would split the links, or the folder or the owner does not allow one.
  target_ = target;
  return true;
}

bool ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  if (target_ >= 0) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return true;
  }
  return handle_ >= 0 && WriteAll(static_cast<int>(handle_), bytes);
}

bool ReplacementFile::CommitInPlace() {
  const int fd = static_cast<int>(target_);
  target_ = -1;
  bool ok = true;
  // Room for a longer file first, so that a full disk usually fails before anything
  // of the old contents is overwritten.
  struct stat st {};
  if (::fstat(fd, &st) != 0) ok = false;
  const auto size = static_cast<off_t>(pending_.size());
  if (ok && size > st.st_size) {
    const int error = ::posix_fallocate(fd, st.st_size, size - st.st_size);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) ok = false;
  }
  ok = ok && WriteAll(fd, pending_) && ::ftruncate(fd, size) == 0;
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  if (::close(fd) != 0) ok = false;
  pending_.clear();
  pending_.shrink_to_fit();
  return ok;
}

bool ReplacementFile::Commit() {
  if (target_ >= 0) return CommitInPlace();
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp_.c_str(), path_.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void ReplacementFile::Discard() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
  if (target_ >= 0) {
    ::close(static_cast<int>(target_));
    target_ = -1;
  }
  pending_.clear();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes) {
  ReplacementFile file;
  return file.Create(path) && file.Write(bytes) && file.Commit();
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool OutputFile::Create(const std::string& path) {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = OpenRegularForWriting(path, O_CREAT);
  // Emptied only once it is known to be a regular file.
  if (handle_ >= 0 && ::ftruncate(static_cast<int>(handle_), 0) != 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
  return handle_ >= 0;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  return handle_ >= 0 && WriteAll(static_cast<int>(handle_), bytes);
}

bool OutputFile::Close() {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace kx::platform
