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

// Gives the file at `path` (links followed) the contents `bytes`, as ReplacementFile
// does. False when it cannot, or when the caller may not write the file.
bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// New contents for the file at `path` (links followed), written in pieces and put in
// place by Commit. A target that exists must be a regular file the caller may write, or
// Create refuses it untouched. Where the file can be replaced without changing what it
// is (one link, a folder the caller may write, its mode and owner given to the new
// copy), the pieces go to a file beside it that Commit renames over it: the path holds
// the old contents or the new ones, never a part. Otherwise the pieces are gathered and
// Commit rewrites the file in place, which keeps its links, mode and owner; a failure
// of that rewrite can leave a part, and Commit reports it. Nothing is left unless
// committed.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Create(const std::string& path);
  bool IsOpen() const { return handle_ >= 0 || target_ >= 0; }
  // All bytes or false.
  bool Write(std::span<const std::uint8_t> bytes);
  // Flushes and puts the new contents in place; false on failure (the file beside it is
  // removed; a rewrite in place may have changed a part).
  bool Commit();
  void Discard();

 private:
  bool CommitInPlace();

  std::intptr_t handle_ = -1;  // the file beside the target: a descriptor or a Win32 HANDLE
  std::intptr_t target_ = -1;  // the target itself, when it is rewritten in place
  std::vector<std::uint8_t> pending_;  // the new contents of a rewrite in place
  std::string path_;
  std::string temp_;
};

// A regular file created (or truncated) for writing; every write is checked. What
// exists and is not a regular file (a FIFO, a device, a folder) is refused at once,
// untouched.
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
