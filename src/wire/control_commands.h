// Immediate commands of process control, manual motion, status and board I/O, in clear
// bytes, with the registers they read. Shared by the library and the simulator.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "wire/packing.h"
#include "wire/register_commands.h"

namespace kx::wire {

// ---- Status and position registers --------------------------------------------------

inline constexpr std::uint16_t kRegClock = 0x000;         // wide: BCD date and hour, BCD minute
inline constexpr std::uint16_t kRegWarning = 0x00C;       // wide: first value is the warning word
inline constexpr std::uint16_t kRegMachineStatus = 0x200;

// Position registers of axes 1 to 8, signed micrometres.
inline constexpr std::array<std::uint16_t, 8> kAxisPositionRegisters = {0x221, 0x231, 0x241, 0x251,
                                                                        0x25A, 0x25B, 0x25C, 0x25D};

// ---- Process control, homing and panel keys (D8 xx) ----------------------------------

inline constexpr std::uint8_t kProcessFamily = 0xD8;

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

using ProcessCommand = std::array<std::uint8_t, 2>;

constexpr ProcessCommand BuildProcessCommand(std::uint8_t code) { return {kProcessFamily, code}; }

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

inline constexpr std::uint8_t kRingSub = 0x34;  // DA 34, value as Packed14
inline constexpr std::uint8_t kSpeedFamily = 0xC9;
inline constexpr std::uint8_t kEngraveSpeedSub = 0x02;
inline constexpr std::uint8_t kPowerFamily = 0xC6;

// Sub-commands of the immediate power limits, by laser.
struct PowerLimitSubs {
  std::uint8_t laser1;
  std::uint8_t laser2;
};
inline constexpr PowerLimitSubs kMinPowerSubs{0x01, 0x21};
inline constexpr PowerLimitSubs kMaxPowerSubs{0x02, 0x22};

constexpr std::array<std::uint8_t, 4> BuildRing(std::uint16_t value) {
  const auto v = Pack14(value);
  return {kRegisterFamily, kRingSub, v[0], v[1]};
}

constexpr std::array<std::uint8_t, 7> BuildEngraveSpeed(std::int32_t speedTimes1000) {
  const auto v = PackValue(speedTimes1000);
  return {kSpeedFamily, kEngraveSpeedSub, v[0], v[1], v[2], v[3], v[4]};
}

constexpr std::array<std::uint8_t, 4> BuildPowerLimit(std::uint8_t sub, std::uint32_t units) {
  const auto v = Pack14(units);
  return {kPowerFamily, sub, v[0], v[1]};
}

// ---- Jogging (D9) --------------------------------------------------------------------

inline constexpr std::uint8_t kAxisMoveFamily = 0xD9;
inline constexpr std::uint8_t kAxisPairCode = 0x10;  // X and Y together, two positions
inline constexpr std::uint8_t kHighestMoveMode = 3;

// Axis codes of the first move form, axes 1 to 5.
inline constexpr std::array<std::uint8_t, 5> kAxisMoveCodes = {0x00, 0x01, 0x02, 0x03, kAxisPairCode};

constexpr std::array<std::uint8_t, 8> BuildAxisMove(std::uint8_t axisCode, std::uint8_t mode, std::int32_t microns) {
  const auto v = PackValue(microns);
  return {kAxisMoveFamily, axisCode, mode, v[0], v[1], v[2], v[3], v[4]};
}

constexpr std::array<std::uint8_t, 13> BuildAxisMovePair(std::uint8_t mode, std::int32_t first, std::int32_t second) {
  const auto a = PackValue(first);
  const auto b = PackValue(second);
  return {kAxisMoveFamily, kAxisPairCode, mode, a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]};
}

// ---- Panel text (E8 07) --------------------------------------------------------------

inline constexpr std::uint8_t kHmiFamily = 0xE8;
inline constexpr std::uint8_t kHmiTextSub = 0x07;
inline constexpr std::size_t kHmiTextBytes = 120;
inline constexpr std::size_t kHmiTextWords = kHmiTextBytes / 4;
inline constexpr std::size_t kHmiTextCommandLength = 2 + kHmiTextWords * 5;  // 152

using HmiTextCommand = std::array<std::uint8_t, kHmiTextCommandLength>;

// Four text bytes per word, the first in the top byte; at most 120 bytes are taken.
constexpr HmiTextCommand BuildHmiText(std::span<const std::uint8_t> text) {
  std::array<std::uint8_t, kHmiTextBytes> area{};
  std::copy_n(text.begin(), std::min(text.size(), area.size()), area.begin());
  HmiTextCommand out{kHmiFamily, kHmiTextSub};
  for (std::size_t w = 0; w < kHmiTextWords; ++w) {
    const std::uint32_t word = (static_cast<std::uint32_t>(area[4 * w]) << 24) |
                               (static_cast<std::uint32_t>(area[4 * w + 1]) << 16) |
                               (static_cast<std::uint32_t>(area[4 * w + 2]) << 8) | area[4 * w + 3];
    const auto v = PackValueU(word);
    std::copy(v.begin(), v.end(), out.begin() + 2 + static_cast<std::ptrdiff_t>(5 * w));
  }
  return out;
}

// The words of an E8 07 command, as the controller rebuilds them.
constexpr std::array<std::uint32_t, kHmiTextWords> HmiTextWords(std::span<const std::uint8_t> command) {
  std::array<std::uint32_t, kHmiTextWords> words{};
  if (command.size() < kHmiTextCommandLength) return words;
  for (std::size_t w = 0; w < kHmiTextWords; ++w) words[w] = UnpackValue(&command[2 + 5 * w]);
  return words;
}

// ---- Run information (DA 05) ---------------------------------------------------------

inline constexpr std::uint8_t kRunInfoSub = 0x05;
inline constexpr std::array<std::uint8_t, 4> kRunInfoRequest = {kRegisterFamily, kRunInfoSub, 0x00, 0x00};
// DA 05, three positions and the status word, each Packed35.
inline constexpr std::size_t kRunInfoReplyLength = 22;

// ---- Main-board and extension-board I/O ----------------------------------------------

inline constexpr std::uint8_t kBoardReadSub = 0x03;
inline constexpr std::uint8_t kBoardOutputSub = 0x04;
inline constexpr std::uint8_t kExReadSub = 0x20;
inline constexpr std::uint8_t kExOutputSub = 0x60;
inline constexpr std::uint8_t kBoardLineCount = 32;

// The last byte of a read chooses the word.
inline constexpr std::uint8_t kSelectInput = 0x00;
inline constexpr std::uint8_t kSelectOutput = 0x01;

using IoRead = std::array<std::uint8_t, 4>;

constexpr IoRead BuildBoardRead(std::uint8_t select) { return {kRegisterFamily, kBoardReadSub, 0x00, select}; }
constexpr IoRead BuildExRead(std::uint8_t select) { return {kRegisterFamily, kExReadSub, 0x00, select}; }

// Header, value.
inline constexpr std::size_t kBoardReadReplyLength = 9;
// Header, value, the same value again.
inline constexpr std::size_t kExReadReplyLength = 14;

constexpr std::array<std::uint8_t, 4> BuildBoardOutput(std::uint8_t line, bool on) {
  return {kRegisterFamily, kBoardOutputSub, line, static_cast<std::uint8_t>(on ? 1 : 0)};
}

// The controller takes the host's second word first.
constexpr std::array<std::uint8_t, 14> BuildExOutput(std::uint32_t first, std::uint32_t second) {
  const auto a = PackValueU(second);
  const auto b = PackValueU(first);
  return {kRegisterFamily, kExOutputSub, 0x00, 0x00, a[0], a[1], a[2], a[3], a[4], b[0], b[1], b[2], b[3], b[4]};
}

// The extension output word as the job command set reads it (CA 51 00 → CA 51, value).
inline constexpr std::array<std::uint8_t, 3> kExJobOutputRequest = {0xCA, 0x51, 0x00};
inline constexpr std::size_t kExJobOutputReplyLength = 7;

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
