// The shape of a command row: how its arguments are carried and what it expects back,
// and the packing of one argument. The rows themselves are in wire/command_table.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "wire/packing.h"

namespace kx::wire {

// How one argument is carried.
enum class CommandArg : std::uint8_t {
  kByte,      // one byte as given
  kPacked14,  // the low 14 bits (PackValue's 7-bit groups, two of them)
  kPacked35,  // a 32-bit value in five 7-bit groups, the top group sign-filled (PackValue)
  kUnsigned35,// a 32-bit value in five groups, the top group of bits 28..31 only (PackUnsigned)
  kTen,       // ten bytes as given (a register value, both halves)
  kName8,     // up to eight name bytes, zero-padded to nine: the name always ends
  kText120,   // up to 120 text bytes, zero-padded, four to a word, each word a Packed35
};

constexpr std::size_t ArgSize(CommandArg kind) {
  switch (kind) {
    case CommandArg::kByte: return 1;
    case CommandArg::kPacked14: return 2;
    case CommandArg::kPacked35:
    case CommandArg::kUnsigned35: return 5;
    case CommandArg::kTen: return 10;
    case CommandArg::kName8: return 9;
    case CommandArg::kText120: return 150;
  }
  return 0;
}

// The argument forms' own limits.
inline constexpr std::size_t kHmiTextBytes = 120;
inline constexpr std::size_t kHmiTextWords = kHmiTextBytes / 4;
inline constexpr std::size_t kSelectNameField = 8;  // E8 0C carries at most 8 name bytes

enum class CommandId : std::uint8_t {
  // Process control, homing and panel keys (D8 code); the file relation after a download.
  kProcess, kRelateFile,
  // Beeper, engraving speed and power limits.
  kRing, kEngraveSpeed, kMinPower1, kMinPower2, kMaxPower1, kMaxPower2,
  // Manual axis moves: one axis, or X and Y together.
  kAxisMove, kAxisMovePair,
  // Panel text.
  kHmiText,
  // Run information, main-board and extension-board I/O.
  kRunInfo, kBoardRead, kBoardOutput, kExRead, kExOutput, kExJobOutput,
  // Registers.
  kRegisterRead, kRegisterReadSecond, kRegisterReadWide, kRegisterReadExtended,
  kRegisterWrite, kRegisterWriteExtended, kRegisterWriteWide,
  // Document store: names, selection, deletion, time calculation.
  kDocDelete, kDocDeleteEx, kDocDelete2, kDocName, kDocSelect, kDocCalcTime, kDocSelectEx,
  kDocLastName, kDocSelectByName,
  // Stored pages, classic (one index byte) and extended (Packed14 index) forms.
  kPageCount, kPageCountEx, kPageData, kPageDataEx, kDataEnd, kDataEndEx,
  // Element and flag queries on the register command byte, classic and extended forms.
  kElementName, kElementNameEx, kElementSize, kElementSizeEx, kElementWorkNum, kElementWorkNumEx,
  kElementTarget, kElementTargetEx, kMaxElement, kMaxElementEx, kFlagInfo, kFlagInfoEx,
  kCurrentFile, kCurrentFileEx, kWorkNumLimit,
  kCount
};

inline constexpr std::size_t kMaxCommandHead = 4;
inline constexpr std::size_t kMaxCommandArgs = 3;

// The reply a command expects: its first bytes and whole length (0: none expected;
// a length of kVariableReply: at least the head, its end found otherwise).
inline constexpr std::uint16_t kVariableReply = 0xFFFF;
struct ReplyLayout {
  std::array<std::uint8_t, kMaxCommandHead> head{};
  std::uint8_t headLength = 0;
  std::uint16_t length = 0;
};

struct CommandLayout {
  CommandId id;
  const char* name;
  std::array<std::uint8_t, kMaxCommandHead> head;  // command byte, sub-command, fixed bytes
  std::uint8_t headLength;
  std::uint8_t length;  // the whole command
  std::uint8_t argCount;
  std::array<CommandArg, kMaxCommandArgs> args;
  ReplyLayout reply;
  ReplyLayout serialReply;  // over USB and serial lines, where it differs from `reply`
};

// Packs one integer argument at `out`; returns the bytes written.
constexpr std::size_t PutCommandArg(CommandArg kind, std::int64_t value, std::uint8_t* out) {
  const auto v32 = static_cast<std::uint32_t>(value);
  switch (kind) {
    case CommandArg::kByte: out[0] = static_cast<std::uint8_t>(v32); return 1;
    case CommandArg::kPacked14: {
      const auto p = Pack14(v32);
      out[0] = p[0];
      out[1] = p[1];
      return 2;
    }
    case CommandArg::kPacked35:
    case CommandArg::kUnsigned35: {
      const auto p = kind == CommandArg::kPacked35 ? PackValueU(v32) : PackUnsigned(v32);
      for (int i = 0; i < 5; ++i) out[i] = p[i];
      return 5;
    }
    case CommandArg::kTen:
    case CommandArg::kName8:
    case CommandArg::kText120: break;  // carried as bytes
  }
  return 0;
}

// Packs one byte-string argument at `out`; what the argument does not fill stays zero.
constexpr std::size_t PutCommandArg(CommandArg kind, std::span<const std::uint8_t> bytes, std::uint8_t* out) {
  const std::size_t size = ArgSize(kind);
  if (kind == CommandArg::kText120) {
    std::array<std::uint8_t, kHmiTextBytes> area{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), area.size()), area.begin());
    for (std::size_t w = 0; w < kHmiTextWords; ++w) {
      const std::uint32_t word = (static_cast<std::uint32_t>(area[4 * w]) << 24) |
                                 (static_cast<std::uint32_t>(area[4 * w + 1]) << 16) |
                                 (static_cast<std::uint32_t>(area[4 * w + 2]) << 8) | area[4 * w + 3];
      const auto v = PackValueU(word);
      std::copy(v.begin(), v.end(), out + 5 * w);
    }
    return size;
  }
  const std::size_t room = kind == CommandArg::kName8 ? kSelectNameField : size;
  std::fill_n(out, size, std::uint8_t{0});
  std::copy_n(bytes.begin(), std::min(bytes.size(), room), out);
  return size;
}

template <typename T>
constexpr std::size_t PutCommandValue(CommandArg kind, const T& value, std::uint8_t* out) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return PutCommandArg(kind, static_cast<std::int64_t>(value), out);
  else
    return PutCommandArg(kind, std::span<const std::uint8_t>(value), out);
}

}  // namespace kx::wire
