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
  long handle_ = -1;
};

}  // namespace kx::platform
