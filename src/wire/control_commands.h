// Immediate commands of process control, manual motion, status and board I/O, in clear
// bytes: the host's forms of the table's rows (wire/command_table.h) and the codes they
// carry. Shared by the library and the simulator.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "wire/command_table.h"
#include "wire/packing.h"
#include "wire/register_addresses.h"
#include "wire/register_commands.h"

namespace kx::wire {

// ---- Process control, homing and panel keys (D8 xx) ----------------------------------

enum class ProcessCode : std::uint8_t {
  kStop = 0x01,
  kPause = 0x02,
  kRestore = 0x03,
  kHomeXY = 0x2A,
  kHomeZ = 0x2C,
  kHomeU = 0x2D,
  kFocusZ = 0x2E,
  kHomeA = 0x39,
  kHomeB = 0x3A,
};

inline constexpr std::array<ProcessCode, 9> kProcessCodes = {
    ProcessCode::kStop,  ProcessCode::kPause,  ProcessCode::kRestore, ProcessCode::kHomeXY, ProcessCode::kHomeZ,
    ProcessCode::kHomeU, ProcessCode::kFocusZ, ProcessCode::kHomeA,   ProcessCode::kHomeB};

using ProcessCommand = CommandBytes<CommandId::kProcess>;

constexpr ProcessCommand BuildProcessCommand(std::uint8_t code) { return BuildCommand<CommandId::kProcess>(code); }

// The host numbers keys differently for pressing and releasing.
struct KeyTable {
  std::uint16_t firstKey;
  std::array<std::uint8_t, 13> codes;

  constexpr std::optional<std::uint8_t> CodeFor(std::uint16_t key) const {
    if (key < firstKey || key - firstKey >= static_cast<int>(codes.size())) return std::nullopt;
    return codes[key - firstKey];
  }
};

inline constexpr KeyTable kKeyDownTable{
    16, {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x40, 0x41, 0x42, 0x43}};
inline constexpr KeyTable kKeyUpTable{
    0, {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x48, 0x49, 0x4A, 0x4B}};

// ---- Beeper, engraving speed, power limits -------------------------------------------

// The immediate power limit rows, by laser.
struct PowerLimitRows {
  CommandId laser1;
  CommandId laser2;
};
inline constexpr PowerLimitRows kMinPowerRows{CommandId::kMinPower1, CommandId::kMinPower2};
inline constexpr PowerLimitRows kMaxPowerRows{CommandId::kMaxPower1, CommandId::kMaxPower2};

constexpr CommandBytes<CommandId::kRing> BuildRing(std::uint16_t value) {
  return BuildCommand<CommandId::kRing>(value);
}

constexpr CommandBytes<CommandId::kEngraveSpeed> BuildEngraveSpeed(std::int32_t speedTimes1000) {
  return BuildCommand<CommandId::kEngraveSpeed>(speedTimes1000);
}

// `row` is one of the four power limit rows; they share one form.
using PowerLimitCommand = CommandBytes<CommandId::kMinPower1>;
constexpr PowerLimitCommand BuildPowerLimit(CommandId row, std::uint32_t units) {
  switch (row) {
    case CommandId::kMinPower2: return BuildCommand<CommandId::kMinPower2>(units);
    case CommandId::kMaxPower1: return BuildCommand<CommandId::kMaxPower1>(units);
    case CommandId::kMaxPower2: return BuildCommand<CommandId::kMaxPower2>(units);
    default: return BuildCommand<CommandId::kMinPower1>(units);
  }
}

// ---- Jogging (D9) --------------------------------------------------------------------

inline constexpr std::uint8_t kHighestMoveMode = 3;

// Axis codes of the first move form, axes 1 to 5.
inline constexpr std::array<std::uint8_t, 5> kAxisMoveCodes = {0x00, 0x01, 0x02, 0x03, kAxisPairCode};

constexpr CommandBytes<CommandId::kAxisMove> BuildAxisMove(std::uint8_t axisCode, std::uint8_t mode,
                                                           std::int32_t microns) {
  return BuildCommand<CommandId::kAxisMove>(axisCode, mode, microns);
}

constexpr CommandBytes<CommandId::kAxisMovePair> BuildAxisMovePair(std::uint8_t mode, std::int32_t first,
                                                                   std::int32_t second) {
  return BuildCommand<CommandId::kAxisMovePair>(mode, first, second);
}

// ---- Panel text (E8 07) --------------------------------------------------------------

inline constexpr std::size_t kHmiTextCommandLength = LayoutOf(CommandId::kHmiText).length;  // 152

using HmiTextCommand = CommandBytes<CommandId::kHmiText>;

// Four text bytes per word, the first in the top byte; at most 120 bytes are taken.
constexpr HmiTextCommand BuildHmiText(std::span<const std::uint8_t> text) {
  return BuildCommand<CommandId::kHmiText>(text);
}

// The words of an E8 07 command, as the controller rebuilds them.
constexpr std::array<std::uint32_t, kHmiTextWords> HmiTextWords(std::span<const std::uint8_t> command) {
  std::array<std::uint32_t, kHmiTextWords> words{};
  if (command.size() < kHmiTextCommandLength) return words;
  for (std::size_t w = 0; w < kHmiTextWords; ++w) words[w] = UnpackValue(&command[2 + 5 * w]);
  return words;
}

// ---- Run information (DA 05) ---------------------------------------------------------

inline constexpr auto kRunInfoRequest = BuildCommand<CommandId::kRunInfo>();

// ---- Main-board and extension-board I/O ----------------------------------------------

inline constexpr std::uint8_t kBoardLineCount = 32;

// The last byte of a read chooses the word.
inline constexpr std::uint8_t kSelectInput = 0x00;
inline constexpr std::uint8_t kSelectOutput = 0x01;

using IoRead = CommandBytes<CommandId::kBoardRead>;

constexpr IoRead BuildBoardRead(std::uint8_t select) { return BuildCommand<CommandId::kBoardRead>(select); }
constexpr CommandBytes<CommandId::kExRead> BuildExRead(std::uint8_t select) {
  return BuildCommand<CommandId::kExRead>(select);
}

constexpr CommandBytes<CommandId::kBoardOutput> BuildBoardOutput(std::uint8_t line, bool on) {
  return BuildCommand<CommandId::kBoardOutput>(line, on ? 1 : 0);
}

// The controller takes the host's second word first.
constexpr CommandBytes<CommandId::kExOutput> BuildExOutput(std::uint32_t first, std::uint32_t second) {
  return BuildCommand<CommandId::kExOutput>(second, first);
}

// The extension output word as the job command set reads it (CA 51 00 → CA 51, value).
inline constexpr auto kExJobOutputRequest = BuildCommand<CommandId::kExJobOutput>();

// ---- Controller clock (wide register 0) ----------------------------------------------

struct ClockFields {
  std::uint16_t year = 0;  // two digits, 0 to 99
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  bool operator==(const ClockFields&) const = default;
};

constexpr std::uint8_t ToBcd(std::uint16_t v) { return static_cast<std::uint8_t>(((v / 10 % 10) << 4) | (v % 10)); }
constexpr std::uint16_t FromBcd(std::uint8_t b) { return static_cast<std::uint16_t>((b >> 4) * 10 + (b & 0x0F)); }

// Fields must already be in range; the words are year, month, day, hour from the top
// byte down, and the minute in the low byte of the second.
constexpr std::array<std::uint8_t, kWideValueSize> EncodeClock(const ClockFields& f) {
  const std::uint32_t first = (static_cast<std::uint32_t>(ToBcd(f.year)) << 24) |
                              (static_cast<std::uint32_t>(ToBcd(f.month)) << 16) |
                              (static_cast<std::uint32_t>(ToBcd(f.day)) << 8) | ToBcd(f.hour);
  const std::uint32_t second = ToBcd(f.minute);
  const auto a = PackValueU(first);
  const auto b = PackValueU(second);
  return {a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]};
}

// Year as its two digits; the rest of the second word is not used.
constexpr ClockFields DecodeClock(std::span<const std::uint8_t, kWideValueSize> wide) {
  const std::uint32_t first = UnpackValue(&wide[0]);
  const std::uint32_t second = UnpackValue(&wide[5]);
  return {FromBcd(static_cast<std::uint8_t>(first >> 24)), FromBcd(static_cast<std::uint8_t>(first >> 16)),
          FromBcd(static_cast<std::uint8_t>(first >> 8)), FromBcd(static_cast<std::uint8_t>(first)),
          FromBcd(static_cast<std::uint8_t>(second))};
}

}  // namespace kx::wire
