// How a job file is recognised and cut into commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/files.h"

namespace kx::jobfile {

// The results of KX_IsValidUFile.
inline constexpr std::uint16_t kJobFile = 0;
inline constexpr std::uint16_t kNotJobFile = 1;
inline constexpr std::uint16_t kUnreadable = 0xFFFF;

constexpr bool IsCommandByte(std::uint8_t b) { return b >= 0x80; }

// Flag information: F1 05 and a Packed14 count of the data bytes that follow, five per word.
inline constexpr std::size_t kFlagInfoHeadBytes = 4;
inline constexpr std::size_t kFlagInfoBytesPerWord = 5;

// A job file is known by its first clear byte (the process family) and its last (the end
// of the job) alone.
std::uint16_t IsValidUFile(const std::string& path);
// The same test through a file already open.
std::uint16_t JudgeJobFile(const platform::InputFile& file);
// The same test on bytes already read (still scrambled).
std::uint16_t IsJobFileImage(std::span<const std::uint8_t> scrambled);

// The index of the next command byte after `start`, or the size when there is none.
inline std::size_t CommandEnd(std::span<const std::uint8_t> clear, std::size_t start) {
  std::size_t i = start + 1;
  while (i < clear.size() && !IsCommandByte(clear[i])) ++i;
  return i;
}

// Hands every command (its command byte and the data bytes up to the next command byte or
// the end) to `onCommand` in file order; data bytes before the first command are skipped.
template <class OnCommand>
void SplitJobCommands(std::span<const std::uint8_t> clear, OnCommand&& onCommand) {
  std::size_t i = 0;
  while (i < clear.size() && !IsCommandByte(clear[i])) ++i;
  while (i < clear.size()) {
    const std::size_t end = CommandEnd(clear, i);
    onCommand(clear.subspan(i, end - i));
    i = end;
  }
}

}  // namespace kx::jobfile
