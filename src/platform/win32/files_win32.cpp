// Files through the A forms of the Win32 file calls: paths are 8-bit text in the
// system code page, as hosts pass them.
#include "platform/win32/windows_headers.h"

#include <atomic>
#include <algorithm>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/file_write.h"

namespace kx::platform {
namespace {

// Reads files at explicit offsets, writes new ones, and replaces existing ones by filling a
// temporary file beside the target and moving it over. An open file is held as an integer,
// negative meaning closed, and each method tests that before touching the handle. Both writers
// send their bytes through WriteAll and end in FlushAndClose, so a failed flush or close reaches
// the caller. A replacement goes Create, Write, Commit; if it is abandoned before Commit, its
// destructor deletes the temporary file and the target keeps its old contents.
HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::intptr_t FromHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h); }

// WriteFile and ReadFile take at most a DWORD per call.
constexpr std::size_t kLargestCall = 1u << 30;

bool WriteAll(HANDLE h, std::span<const std::uint8_t> bytes) {
  return WriteToFile(reinterpret_cast<std::intptr_t>(h), bytes);
}

std::optional<std::uint64_t> HandleSize(HANDLE h) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size) || size.QuadPart < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

// Others may read and even replace a file we read, as they may on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Without backup semantics a folder does not open: it is no file.
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The handle is closed even when the flush failed; the result is true only if both worked.
bool FlushAndClose(HANDLE h) {
  bool ok = ::FlushFileBuffers(h) != 0;
  if (!::CloseHandle(h)) ok = false;
  return ok;
}

}  // namespace

bool WriteToFileNow(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
  const HANDLE h = AsHandle(handle);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kLargestCall));
    if (!::WriteFile(h, bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

// True for folders as well, unlike FileSize, which gives no value for them.
bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;  // a folder is no file
  // The cast comes before the shift, which would not fit in 32 bits: high 1 and low 5 give
  // 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  InputFile file;
  if (!file.Open(path)) return std::nullopt;
  return file.ReadRest(0);
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

// Without the copy flag, a move to another volume fails instead of becoming a slow, interruptible
// copy.
bool ReplaceFile(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::string ResolveLinks(const std::string& path) {
  // Opening follows links, so the handle is the final target's. Access 0 asks for no reading
  // rights, and backup semantics lets folders open too.
  const HANDLE h = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::string buffer(MAX_PATH, '\0');
  DWORD n = ::GetFinalPathNameByHandleA(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  // A result below the buffer size is the path's length; a larger one is the size needed, so the
  // call is repeated with more room.
  if (n >= buffer.size()) {
    buffer.assign(n + 1, '\0');
    n = ::GetFinalPathNameByHandleA(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= buffer.size()) return path;
  buffer.resize(n);
  // The call answers in the long-path forms \\?\C:\... and \\?\UNC\server\share\...
  if (buffer.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + buffer.substr(8);
  // Tested after the UNC form, which starts with the same four characters: cutting only those
  // would leave UNC\server\share.
  if (buffer.rfind("\\\\?\\", 0) == 0) return buffer.substr(4);
  return buffer;
}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
  Close();
  handle_ = FromHandle(OpenForReading(path));
  return handle_ >= 0;
}

void InputFile::Close() {
  if (handle_ >= 0) ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

std::optional<std::uint64_t> InputFile::Size() const {
  if (handle_ < 0) return std::nullopt;
  return HandleSize(AsHandle(handle_));
}

// Returns fewer bytes than asked only at the end of the file; a failed read gives no value, even
// if earlier rounds got some.
std::optional<std::size_t> InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (handle_ < 0) return std::nullopt;
  std::size_t done = 0;
  while (done < out.size()) {
    // The offset goes with each read, so no shared file position is moved.
    OVERLAPPED at{};
    const std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(out.size() - done, kLargestCall));
    if (!::ReadFile(AsHandle(handle_), out.data() + done, want, &got, &at)) {
      // With an explicit offset, a read starting at or past the end fails with this code: an end,
      // not an error.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::optional<std::vector<std::uint8_t>> InputFile::ReadRest(std::uint64_t offset) const {
  const auto size = Size();
  if (!size) return std::nullopt;
  // The comparison keeps the unsigned subtraction from wrapping: size 10 with offset 12 gives an
  // empty buffer.
  std::vector<std::uint8_t> data(*size > offset ? static_cast<std::size_t>(*size - offset) : 0);
  const auto got = ReadAt(offset, data);
  if (!got) return std::nullopt;
  // The file may have shrunk since its size was taken.
  data.resize(*got);
  // A file that grew since the size was taken: take the rest too.
  std::vector<std::uint8_t> chunk(65536);
  for (;;) {
    const auto more = ReadAt(offset + data.size(), chunk);
    if (!more) return std::nullopt;
    if (*more == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*more));
  }
  return data;
}

namespace {

// An existing file opened for writing without changing it; invalid unless it is a file on
// disk (not a device, a pipe or a folder) that the caller may write, read-only ones refused.
HANDLE OpenDiskFileForWriting(const std::string& path, DWORD disposition) {
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// A new file of our own beside `path`, in the same folder (a move never crosses volumes),
// with a short name of its own; CREATE_NEW never touches an existing file of that name.
HANDLE CreateBeside(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};  // calls on several sessions run at once
  const std::size_t cut = path.find_last_of("/\\:");
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + ".kx" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
    const HANDLE h =
        ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  temp.clear();
  return INVALID_HANDLE_VALUE;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::string& path) {
  Discard();
  const std::string real = ResolveLinks(path);
  if (::GetFileAttributesA(real.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // No file yet: only the copy beside it will do.
    const HANDLE h = CreateBeside(real, temp_);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = FromHandle(h);
    path_ = real;
    return true;
  }
  // The caller's right to write the file decides, not its right to write the folder.
  const HANDLE target = OpenDiskFileForWriting(real, OPEN_EXISTING);
  if (target == INVALID_HANDLE_VALUE) return false;
  path_ = real;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(target, &info) && info.nNumberOfLinks == 1) {
    const HANDLE h = CreateBeside(real, temp_);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(target);
      handle_ = FromHandle(h);
      return true;
    }
  }
  // A move would split the links, or the folder does not allow one.
  target_ = FromHandle(target);
  return true;
}

bool ReplacementFile::Write(std::span<const std::uint8_t> bytes) {
  if (target_ >= 0) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return true;
  }
  return handle_ >= 0 && WriteAll(AsHandle(handle_), bytes);
}

bool ReplacementFile::CommitInPlace() {
  const HANDLE h = AsHandle(target_);
  target_ = -1;
  bool ok = WriteAll(h, pending_) && ::SetEndOfFile(h) != 0;
  if (!FlushAndClose(h)) ok = false;
  pending_.clear();
  pending_.shrink_to_fit();
  return ok;
}

bool ReplacementFile::Commit() {
  if (target_ >= 0) return CommitInPlace();
  if (handle_ < 0) return false;
  const HANDLE h = AsHandle(handle_);
  handle_ = -1;
  bool ok = FlushAndClose(h);
  // The old file's attributes (read-only aside, which would refuse the move) go over
  // to the new one, as its permission bits do on POSIX.
  const DWORD old = ::GetFileAttributesA(path_.c_str());
  if (ok && old != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ::SetFileAttributesA(temp_.c_str(), (old & kKept) != 0 ? (old & kKept) : FILE_ATTRIBUTE_NORMAL);
  }
  if (ok && !ReplaceFile(temp_, path_)) ok = false;
  if (!ok) ::DeleteFileA(temp_.c_str());
  temp_.clear();
  return ok;
}

void ReplacementFile::Discard() {
  if (handle_ >= 0) {
    ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
  }
  if (target_ >= 0) {
    ::CloseHandle(AsHandle(target_));
    target_ = -1;
  }
  pending_.clear();
  if (!temp_.empty()) ::DeleteFileA(temp_.c_str());
  temp_.clear();
}

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes) {
  ReplacementFile file;
  return file.Create(path) && file.Write(bytes) && file.Commit();
}

// Closes without reporting anything; only Close tells whether the flush succeeded.
OutputFile::~OutputFile() {
  if (handle_ >= 0) ::CloseHandle(AsHandle(handle_));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  // Self-assignment would otherwise close the handle and lose it.
  if (this != &other) {
    if (handle_ >= 0) ::CloseHandle(AsHandle(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool OutputFile::Create(const std::string& path) {
  if (handle_ >= 0) ::CloseHandle(AsHandle(handle_));
  const HANDLE h = OpenDiskFileForWriting(path, OPEN_ALWAYS);
  // Emptied only once it is known to be a file on disk.
  if (h != INVALID_HANDLE_VALUE && !::SetEndOfFile(h)) {
    ::CloseHandle(h);
    handle_ = -1;
    return false;
  }
  handle_ = FromHandle(h);
  return handle_ >= 0;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  return handle_ >= 0 && WriteAll(AsHandle(handle_), bytes);
}

bool OutputFile::Close() {
  if (handle_ < 0) return false;
  const HANDLE h = AsHandle(handle_);
  handle_ = -1;
  return FlushAndClose(h);
}

}  // namespace kx::platform
