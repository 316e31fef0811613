// Files: whole-file reads, files written in pieces, and the replace-by-rename that
// keeps an old file intact until its new content is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx::platform {

bool FileExists(const std::string& path);
// The size in bytes, or none when the file cannot be opened.
std::optional<std::uint64_t> FileSize(const std::string& path);
// The whole file, or none when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);
bool RemoveFile(const std::string& path);
// Renames `from` over `to` (atomic where the platform allows it).
bool ReplaceFile(const std::string& from, const std::string& to);
// The path a link points at (the path itself when it is no link or cannot be resolved).
std::string ResolveLinks(const std::string& path);

// A file opened for reading (other openers not excluded), read at chosen offsets.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(const std::string& path);
  bool IsOpen() const { return handle_ >= 0; }
  // The current length, or none when it cannot be learnt.
  std::optional<std::uint64_t> Size() const;
  // Fills `out` from `offset` on; the count read (short only at the end), or none on error.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // From `offset` to the end, in one allocation; none on error.
  std::optional<std::vector<std::uint8_t>> ReadRest(std::uint64_t offset = 0) const;
  void Close();

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a Win32 HANDLE (pointer-sized)
};

// Writes `bytes` to a new file in the folder of `path`, then renames it over `path`: the
// path holds its old contents or the new ones, never a part. An existing file's permission
// bits are kept. False (and no trace left) when anything fails.
bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// A file written in pieces beside `path` and renamed over it by Commit, so that `path`
// holds its old contents (or nothing) until the new ones are complete. An existing file's
// permission bits are kept. Dropped without a trace unless committed.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Create(const std::string& path);
  bool IsOpen() const { return handle_ >= 0; }
  // All bytes or false.
  bool Write(std::span<const std::uint8_t> bytes);
  // Flushes, closes and renames over the path; false (and no trace left) on failure.
  bool Commit();
  void Discard();

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a Win32 HANDLE (pointer-sized)
  std::string path_;
  std::string temp_;
};

// A file created (or truncated) for writing; every write is checked.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  bool Create(const std::string& path);
  bool IsOpen() const { return handle_ >= 0; }
  // All bytes or false.
  bool Write(std::span<const std::uint8_t> bytes);
  // Flushes to the device and closes; false when anything failed.
  bool Close();

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a Win32 HANDLE (pointer-sized)
};

}  // namespace kx::platform
