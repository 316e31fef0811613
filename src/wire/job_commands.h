// The job command set: the one definition of every command a job is made of, shared by
// the composer that writes jobs, the job file reader that parses them and the simulator
// that receives them in direct mode.
//
// A command is a command byte (0x80..0xFF) followed by data bytes (0x00..0x7F), so a
// command ends where the next byte of 0x80 or more begins. Most families use a second
// byte, the sub-command, which is counted in the command's length below.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "wire/job_units.h"
#include "wire/packing.h"

namespace kx::wire {

// How one argument is carried.
enum class JobArg : std::uint8_t {
  kByte,      // one data byte 0..127
  kFlags,     // one data byte, bits 0..3 are on/off choices
  kPacked14,  // unsigned, low 14 bits (counts, powers, the register number)
  kSigned14,  // low 14 bits of a two's-complement value; -8192..8191
  kPacked35,  // a 32-bit value in five 7-bit groups (PackValue)
  kRawPair,   // 16 bits as two plain bytes, high first (only CA 30)
  kTextWord,  // four characters, the first in bits 31..24, as a Packed35
  kFlagWords, // Packed14 count of the data bytes that follow (5 per word), then the words
};

struct JobArgLayout {
  JobArg kind = JobArg::kByte;
  JobUnit unit = JobUnit::kRaw;
};

enum class JobCommandId : std::uint8_t {
  // Motion of X and Y.
  kMoveAbs, kMoveRel, kMoveRelX, kMoveRelY,
  kLineAbs, kLineRel, kLineRelX, kLineRelY,
  // Auxiliary axes; the sub-command of 80/A0 is 8 for an absolute target plus the axis code.
  kAxisMove, kAxisMovePair, kAxisLine, kAxisLinePair,
  kAxisMoveXY, kAxisLineXY,
  kAxisRelMove, kAxisRelLine,
  // Powers.
  kMinPower1, kMinPower2, kMaxPower1, kMaxPower2,
  kLayerMinPower1, kLayerMaxPower1, kLayerMinPower2, kLayerMaxPower2,
  kThroughPower1, kThroughPower2,
  kImdPower1, kImdPower2, kEndPower1, kEndPower2,
  kMinPowerEx, kMaxPowerEx, kThroughPowerEx,
  kLayerMinPowerEx, kLayerMaxPowerEx,
  // Timing, speed and laser.
  kLaserInterval, kDelay, kLaserOnDelay, kLaserOffDelay, kLaserOnDelay2, kLaserOffDelay2,
  kAxisSpeed, kLayerSpeed, kForceEngSpeed,
  // Layer, device and I/O settings.
  kSetting, kLayerNumber, kLaserTubes, kLayerColour, kExIoEnables, kLayerCount,
  kRefPointExtra, kAxisMap, kOutput, kWaitInput,
  // Job structure and process.
  kStartProcess, kAbsProcess, kRefPointMode10, kRefPointMode11, kRefPointMode12,
  kBlockEnd, kTempEnd, kLengthRegister, kJobEnd,
  // Bounds, offsets and geometry.
  kProcessTopLeft, kProcessBottomRight, kDocMinPoint, kDocMaxPoint,
  kLayerMinPoint, kLayerMaxPoint, kLayerMinPointEx, kLayerMaxPointEx,
  kPenOffset, kLaserOffset, kZeroAxis, kFeedRepeat, kDisplayOffset,
  // Arrays.
  kArrayStart, kArrayRepeat, kArrayAdd, kArrayMirror, kArrayMinPoint, kArrayMaxPoint, kArrayEnd,
  // Elements and counters.
  kElementFlag, kElementMaxIndex, kElementNameMaxIndex, kBlockCutting, kFeedAutoCal,
  kFlagInfo, kElementTargetNum, kElementCountName, kMatLayer, kFileWorkNumLimit,
  kElementIndex, kElementNameIndex, kElementName, kElementArray, kElementArrayAdd,
  kElementArrayMinPoint, kElementArrayMaxPoint, kElementArrayMirror, kCurElementIndex,
  kElementCountStart, kElementCountStartEx, kElementCountEnd,
  kCount
};

// Every command is at most this long, except flag information (kFlagInfo).
inline constexpr std::size_t kMaxJobCommandLength = 16;
inline constexpr std::size_t kMaxJobArgs = 4;

struct JobCommandLayout {
  JobCommandId id;
  const char* name;
  std::uint8_t command;
  bool hasSub;
  std::uint8_t sub;      // the sub-command, or its fixed bits
  std::uint8_t subMask;  // bits of the sub-command that name the command: FF exact, F0 a laser
                         // nibble below, 00 any (an axis code)
  std::uint8_t length;   // the whole command, command bytes included; 0 for flag information
  std::uint8_t argCount;
  std::array<JobArgLayout, kMaxJobArgs> args;
};

namespace job_detail {
using A = JobArg;
using U = JobUnit;
constexpr JobArgLayout B{A::kByte, U::kRaw};
constexpr JobArgLayout F{A::kFlags, U::kRaw};
constexpr JobArgLayout C14{A::kPacked14, U::kRaw};
constexpr JobArgLayout D14{A::kSigned14, U::kMicronDelta};
constexpr JobArgLayout P14{A::kPacked14, U::kPower};
constexpr JobArgLayout PC14{A::kPacked14, U::kPowerClamped};
constexpr JobArgLayout R35{A::kPacked35, U::kRaw};
constexpr JobArgLayout N35{A::kPacked35, U::kMicronNearest};
constexpr JobArgLayout T35{A::kPacked35, U::kMicronTruncated};
constexpr JobArgLayout S35{A::kPacked35, U::kSpeed};
constexpr JobArgLayout TW{A::kTextWord, U::kText};
constexpr JobArgLayout None{};

constexpr JobCommandLayout Cmd(JobCommandId id, const char* name, std::uint8_t command, std::uint8_t length,
                             std::initializer_list<JobArgLayout> args) {
  JobCommandLayout s{id, name, command, false, 0, 0, length, static_cast<std::uint8_t>(args.size()), {}};
  std::size_t i = 0;
  for (const auto& a : args) s.args[i++] = a;
  return s;
}
constexpr JobCommandLayout Sub(JobCommandId id, const char* name, std::uint8_t command, std::uint8_t sub,
                             std::uint8_t subMask, std::uint8_t length, std::initializer_list<JobArgLayout> args) {
  JobCommandLayout s = Cmd(id, name, command, length, args);
  s.hasSub = true;
  s.sub = sub;
  s.subMask = subMask;
  return s;
}
}  // namespace job_detail

// The command table, indexed by JobCommandId.
inline constexpr auto kJobCommands = [] {
  using namespace job_detail;
  using I = JobCommandId;
  constexpr std::uint8_t X = 0xFF;  // exact sub-command
  constexpr std::uint8_t L = 0xF0;  // laser index in the low nibble
  constexpr std::uint8_t Any = 0x00;
  constexpr JobArgLayout Delay1{A::kPacked35, U::kLaserDelay};
  constexpr JobArgLayout Delay2{A::kPacked35, U::kLaserDelay2};
  constexpr JobArgLayout Interval{A::kPacked35, U::kInterval};
  constexpr JobArgLayout Length{A::kPacked35, U::kLengthMm};
  constexpr JobArgLayout Register{A::kPacked14, U::kRegister};
  constexpr JobArgLayout Pair{A::kRawPair, U::kRaw};
  constexpr JobArgLayout Words{A::kFlagWords, U::kRaw};
  return std::array<JobCommandLayout, static_cast<std::size_t>(I::kCount)>{{
      Cmd(I::kMoveAbs, "move", 0x88, 11, {N35, N35}),
      Cmd(I::kMoveRel, "move relative", 0x89, 5, {D14, D14}),
      Cmd(I::kMoveRelX, "move relative X", 0x8A, 3, {D14}),
      Cmd(I::kMoveRelY, "move relative Y", 0x8B, 3, {D14}),
      Cmd(I::kLineAbs, "line", 0xA8, 11, {N35, N35}),
      Cmd(I::kLineRel, "line relative", 0xA9, 5, {D14, D14}),
      Cmd(I::kLineRelX, "line relative X", 0xAA, 3, {D14}),
      Cmd(I::kLineRelY, "line relative Y", 0xAB, 3, {D14}),

      Sub(I::kAxisMove, "axis move", 0x80, 0x00, Any, 7, {N35}),
      Sub(I::kAxisMovePair, "axis move X and Y", 0x80, 0x00, Any, 12, {N35, N35}),
      Sub(I::kAxisLine, "axis line", 0xA0, 0x00, Any, 7, {N35}),
      Sub(I::kAxisLinePair, "axis line X and Y", 0xA0, 0x00, Any, 12, {N35, N35}),
      Sub(I::kAxisMoveXY, "axis move XY", 0x82, 0x00, 0xF7, 12, {N35, N35}),
      Sub(I::kAxisLineXY, "axis line XY", 0xA2, 0x00, 0xF7, 12, {N35, N35}),
      Sub(I::kAxisRelMove, "axis relative move", 0x83, 0x00, 0x40, 7, {N35}),
      Sub(I::kAxisRelLine, "axis relative line", 0xA3, 0x00, 0x40, 7, {N35}),

      Sub(I::kMinPower1, "minimum power 1", 0xC6, 0x01, X, 4, {P14}),
      Sub(I::kMinPower2, "minimum power 2", 0xC6, 0x21, X, 4, {P14}),
      Sub(I::kMaxPower1, "maximum power 1", 0xC6, 0x02, X, 4, {P14}),
      Sub(I::kMaxPower2, "maximum power 2", 0xC6, 0x22, X, 4, {P14}),
      Sub(I::kLayerMinPower1, "layer minimum power 1", 0xC6, 0x31, X, 5, {B, P14}),
      Sub(I::kLayerMaxPower1, "layer maximum power 1", 0xC6, 0x32, X, 5, {B, P14}),
      Sub(I::kLayerMinPower2, "layer minimum power 2", 0xC6, 0x41, X, 5, {B, P14}),
      Sub(I::kLayerMaxPower2, "layer maximum power 2", 0xC6, 0x42, X, 5, {B, P14}),
      Sub(I::kThroughPower1, "through power 1", 0xC6, 0x50, X, 4, {P14}),
      Sub(I::kThroughPower2, "through power 2", 0xC6, 0x51, X, 4, {P14}),
      Cmd(I::kImdPower1, "immediate power 1", 0xC7, 3, {P14}),
      Cmd(I::kImdPower2, "immediate power 2", 0xC0, 3, {P14}),
      Cmd(I::kEndPower1, "end power 1", 0xC8, 3, {P14}),
      Cmd(I::kEndPower2, "end power 2", 0xC1, 3, {P14}),
      Sub(I::kMinPowerEx, "minimum power", 0xC0, 0x00, L, 4, {P14}),
      Sub(I::kMaxPowerEx, "maximum power", 0xC0, 0x10, L, 4, {P14}),
      Sub(I::kThroughPowerEx, "through power", 0xC0, 0x20, L, 4, {P14}),
      Sub(I::kLayerMinPowerEx, "layer minimum power", 0xC1, 0x00, L, 5, {B, PC14}),
      Sub(I::kLayerMaxPowerEx, "layer maximum power", 0xC1, 0x10, L, 5, {B, PC14}),

      Sub(I::kLaserInterval, "laser interval", 0xC6, 0x10, X, 7, {Interval}),
      Sub(I::kDelay, "delay", 0xC6, 0x11, X, 7, {R35}),
      Sub(I::kLaserOnDelay, "laser on delay 1", 0xC6, 0x12, X, 7, {Delay1}),
      Sub(I::kLaserOffDelay, "laser off delay 1", 0xC6, 0x13, X, 7, {Delay1}),
      Sub(I::kLaserOnDelay2, "laser on delay 2", 0xC6, 0x15, X, 7, {Delay2}),
      Sub(I::kLaserOffDelay2, "laser off delay 2", 0xC6, 0x16, X, 7, {Delay2}),
      Sub(I::kAxisSpeed, "axis speed", 0xC9, 0x03, X, 7, {S35}),
      Sub(I::kLayerSpeed, "layer speed", 0xC9, 0x04, X, 8, {B, S35}),
      Sub(I::kForceEngSpeed, "forced engraving speed", 0xC9, 0x05, X, 7, {S35}),

      // CA 01 carries the work mode (00..04), layer device (10, 11), blower (12, 13) and
      // second-laser offset (30, 31) in one byte.
      Sub(I::kSetting, "setting", 0xCA, 0x01, X, 3, {B}),
      Sub(I::kLayerNumber, "layer number", 0xCA, 0x02, X, 3, {B}),
      Sub(I::kLaserTubes, "laser tubes", 0xCA, 0x03, X, 3, {F}),
      Sub(I::kLayerColour, "layer colour", 0xCA, 0x06, X, 8, {B, R35}),
      Sub(I::kExIoEnables, "extension I/O", 0xCA, 0x10, X, 3, {F}),
      Sub(I::kLayerCount, "layer count", 0xCA, 0x22, X, 3, {B}),
      Sub(I::kRefPointExtra, "reference point extra", 0xCA, 0x30, X, 4, {Pair}),
      Sub(I::kAxisMap, "axis map", 0xCA, 0x40, X, 3, {B}),
      Sub(I::kOutput, "output", 0xCA, 0x52, X, 12, {R35, R35}),
      Sub(I::kWaitInput, "wait input", 0xCA, 0x53, X, 12, {R35, R35}),

      Sub(I::kStartProcess, "start process", 0xD8, 0x00, X, 2, {}),
      Sub(I::kAbsProcess, "absolute process", 0xE6, 0x01, X, 2, {}),
      Sub(I::kRefPointMode10, "reference point mode 2", 0xD8, 0x10, X, 2, {}),
      Sub(I::kRefPointMode11, "reference point mode 1", 0xD8, 0x11, X, 2, {}),
      Sub(I::kRefPointMode12, "reference point mode", 0xD8, 0x12, X, 2, {}),
      Sub(I::kBlockEnd, "block end", 0xE7, 0x00, X, 2, {}),
      Cmd(I::kTempEnd, "temporary end", 0xEC, 1, {}),
      Sub(I::kLengthRegister, "length register", 0xDA, 0x01, X, 14, {Register, Length, Length}),
      Cmd(I::kJobEnd, "end", 0xD7, 1, {}),

      Sub(I::kProcessTopLeft, "process top left", 0xE7, 0x03, X, 12, {T35, T35}),
      Sub(I::kProcessBottomRight, "process bottom right", 0xE7, 0x07, X, 12, {T35, T35}),
      Sub(I::kDocMinPoint, "document minimum", 0xE7, 0x50, X, 12, {N35, N35}),
      Sub(I::kDocMaxPoint, "document maximum", 0xE7, 0x51, X, 12, {N35, N35}),
      Sub(I::kLayerMinPoint, "layer minimum", 0xE7, 0x52, X, 13, {B, N35, N35}),
      Sub(I::kLayerMaxPoint, "layer maximum", 0xE7, 0x53, X, 13, {B, N35, N35}),
      Sub(I::kLayerMinPointEx, "layer minimum 2", 0xE7, 0x61, X, 13, {B, N35, N35}),
      Sub(I::kLayerMaxPointEx, "layer maximum 2", 0xE7, 0x62, X, 13, {B, N35, N35}),
      // The byte selects the coordinate: 0 X, 1 Y.
      Sub(I::kPenOffset, "pen offset", 0xE7, 0x54, X, 8, {B, N35}),
      Sub(I::kLaserOffset, "laser offset", 0xE7, 0x55, X, 8, {B, N35}),
      Sub(I::kZeroAxis, "zero axis", 0xE7, 0x39, X, 3, {B}),
      Sub(I::kFeedRepeat, "feed repeat", 0xE7, 0x06, X, 12, {R35, T35}),
      Sub(I::kDisplayOffset, "display offset", 0xF1, 0x03, X, 12, {T35, T35}),

      Cmd(I::kArrayStart, "array start", 0xEA, 2, {B}),
      Sub(I::kArrayRepeat, "array repeat", 0xE7, 0x08, X, 16, {C14, C14, T35, T35}),
      Sub(I::kArrayAdd, "array step", 0xE7, 0x23, X, 12, {T35, T35}),
      Sub(I::kArrayMirror, "array mirror", 0xE7, 0x24, X, 3, {F}),
      Sub(I::kArrayMinPoint, "array minimum", 0xE7, 0x13, X, 12, {T35, T35}),
      Sub(I::kArrayMaxPoint, "array maximum", 0xE7, 0x17, X, 12, {T35, T35}),
      Cmd(I::kArrayEnd, "array end", 0xEB, 1, {}),

      Cmd(I::kElementFlag, "element flag", 0xF0, 1, {}),
      Sub(I::kElementMaxIndex, "element maximum index", 0xF1, 0x00, X, 3, {B}),
      Sub(I::kElementNameMaxIndex, "element name maximum index", 0xF1, 0x01, X, 3, {B}),
      Sub(I::kBlockCutting, "block cutting", 0xF1, 0x02, X, 3, {B}),
      Sub(I::kFeedAutoCal, "feed auto calibration", 0xF1, 0x04, X, 3, {B}),
      Sub(I::kFlagInfo, "flag information", 0xF1, 0x05, X, 0, {Words}),
      Sub(I::kElementTargetNum, "element target", 0xF1, 0x06, X, 8, {B, R35}),
      Sub(I::kElementCountName, "element counter name", 0xF1, 0x07, X, 13, {B, TW, TW}),
      Sub(I::kMatLayer, "material layer", 0xF1, 0x08, X, 3, {B}),
      Sub(I::kFileWorkNumLimit, "work number limit", 0xF1, 0x09, X, 7, {R35}),
      Sub(I::kElementIndex, "element index", 0xF2, 0x00, X, 3, {B}),
      Sub(I::kElementNameIndex, "element name index", 0xF2, 0x01, X, 3, {B}),
      Sub(I::kElementName, "element name", 0xF2, 0x02, X, 12, {TW, TW}),
      Sub(I::kElementArray, "element array", 0xF2, 0x05, X, 16, {C14, C14, T35, T35}),
      Sub(I::kElementArrayAdd, "element array step", 0xF2, 0x06, X, 12, {T35, T35}),
      Sub(I::kElementArrayMinPoint, "element array minimum", 0xF2, 0x03, X, 12, {T35, T35}),
      Sub(I::kElementArrayMaxPoint, "element array maximum", 0xF2, 0x04, X, 12, {T35, T35}),
      Sub(I::kElementArrayMirror, "element array mirror", 0xF2, 0x07, X, 3, {F}),
      Sub(I::kCurElementIndex, "current element", 0xE7, 0x60, X, 3, {B}),
      Cmd(I::kElementCountStart, "counted element start", 0xE3, 2, {B}),
      Cmd(I::kElementCountStartEx, "counted element start with count", 0xE3, 3, {B, B}),
      Cmd(I::kElementCountEnd, "counted element end", 0xE4, 1, {}),
  }};
}();

constexpr const JobCommandLayout& LayoutOf(JobCommandId id) { return kJobCommands[static_cast<std::size_t>(id)]; }

// The table's rows sit at their own id. A named function rather than a lambda in the
// assertion, which cppcheck cannot parse.
constexpr bool RowsSitAtTheirIds() {
  for (std::size_t i = 0; i < kJobCommands.size(); ++i)
    if (static_cast<std::size_t>(kJobCommands[i].id) != i) return false;
  return true;
}
static_assert(RowsSitAtTheirIds());

// ---- Other host forms ----------------------------------------------------------------

// Laser index of the extended forms: 0 is taken as 1, above 16 as 16; carried as n - 1.
constexpr std::uint8_t LaserNibble(std::uint16_t laser) {
  const unsigned n = laser == 0 ? 1u : (laser > 16 ? 16u : laser);
  return static_cast<std::uint8_t>(n - 1);
}

// Up to eight characters, space-padded to eight, as two big-endian words.
constexpr std::array<std::uint32_t, 2> TextWords(const char* text, std::size_t length) {
  std::uint8_t field[8] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
  for (std::size_t i = 0; i < length && i < 8; ++i) field[i] = static_cast<std::uint8_t>(text[i]);
  std::array<std::uint32_t, 2> words{};
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 4; ++i) words[w] = (words[w] << 8) | field[w * 4 + i];
  return words;
}

constexpr std::uint8_t FourFlags(bool b0, bool b1, bool b2, bool b3) {
  return static_cast<std::uint8_t>((b0 ? 1 : 0) | (b1 ? 2 : 0) | (b2 ? 4 : 0) | (b3 ? 8 : 0));
}

// Flag information: words for n data bytes, and the whole command's length.
constexpr std::size_t FlagInfoWords(std::size_t dataBytes) { return (dataBytes + 3) / 4; }
constexpr std::size_t FlagInfoCommandLength(std::size_t dataBytes) { return 4 + 5 * FlagInfoWords(dataBytes); }

// ---- Encoding -------------------------------------------------------------------------

// One command in clear bytes, built in place (no allocation).
struct JobCommandBytes {
  std::array<std::uint8_t, kMaxJobCommandLength> bytes{};
  std::uint8_t size = 0;

  std::span<const std::uint8_t> View() const { return {bytes.data(), size}; }
};

// Packs one argument of `kind` from its integer value at `out`; returns the bytes written.
// Bytes and flags are masked to their 7 or 4 bits, so a command never breaks the grammar;
// callers refuse values that would not fit before they get here.
constexpr std::size_t PackJobArg(JobArg kind, std::int64_t value, std::uint8_t* out) {
  const auto v32 = static_cast<std::uint32_t>(value);
  switch (kind) {
    case JobArg::kByte: out[0] = static_cast<std::uint8_t>(v32 & 0x7F); return 1;
    case JobArg::kFlags: out[0] = static_cast<std::uint8_t>(v32 & 0x0F); return 1;
    case JobArg::kPacked14:
    case JobArg::kSigned14: {
      const auto p = Pack14(v32);
      out[0] = p[0];
      out[1] = p[1];
      return 2;
    }
    case JobArg::kPacked35:
    case JobArg::kTextWord: {
      const auto p = PackValueU(v32);
      for (int i = 0; i < 5; ++i) out[i] = p[i];
      return 5;
    }
    case JobArg::kRawPair:
      out[0] = static_cast<std::uint8_t>((v32 >> 8) & 0xFF);
      out[1] = static_cast<std::uint8_t>(v32 & 0xFF);
      return 2;
    case JobArg::kFlagWords: return 0;  // built by EncodeFlagInfo
  }
  return 0;
}

// Builds a command of the table from its argument values, already converted to integers,
// in table order. `subBits` fills the variable bits of the sub-command (laser nibble,
// axis code, or the whole sub-command of the axis families).
constexpr JobCommandBytes EncodeJobCommand(JobCommandId id, std::initializer_list<std::int64_t> values,
                                           std::uint8_t subBits = 0) {
  const JobCommandLayout& row = LayoutOf(id);
  JobCommandBytes out;
  std::size_t n = 0;
  out.bytes[n++] = row.command;
  if (row.hasSub)
    out.bytes[n++] = static_cast<std::uint8_t>((row.sub & row.subMask) | (subBits & ~row.subMask & 0x7F));
  std::size_t i = 0;
  for (const auto v : values) {
    if (i >= row.argCount) break;
    n += PackJobArg(row.args[i++].kind, v, &out.bytes[n]);
  }
  out.size = static_cast<std::uint8_t>(n);
  return out;
}

// As EncodeJobCommand, for a command known at compile time: the table is read while
// compiling, so the hot paths (moves and lines) pay for the bytes only.
template <JobCommandId Id, typename... Values>
constexpr JobCommandBytes EncodeJob(std::uint8_t subBits, Values... values) {
  constexpr const JobCommandLayout& row = LayoutOf(Id);
  static_assert(sizeof...(Values) == row.argCount, "one value per argument of the command");
  static_assert(row.length != 0, "flag information is built by EncodeFlagInfo");
  JobCommandBytes out;
  std::size_t n = 0;
  out.bytes[n++] = row.command;
  if constexpr (row.hasSub)
    out.bytes[n++] = static_cast<std::uint8_t>((row.sub & row.subMask) | (subBits & ~row.subMask & 0x7F));
  std::size_t i = 0;
  ((n += PackJobArg(row.args[i++].kind, static_cast<std::int64_t>(values), &out.bytes[n])), ...);
  out.size = static_cast<std::uint8_t>(n);
  return out;
}

// ---- Encoding from the host's numbers -------------------------------------------------

// The unit of argument `arg` of a command.
constexpr JobUnit UnitOf(JobCommandId id, std::size_t arg) { return LayoutOf(id).args[arg].unit; }

namespace job_detail {
template <JobCommandId Id, std::size_t... Arg, typename... Host>
constexpr JobCommandBytes ComposeArgs(std::uint8_t subBits, std::index_sequence<Arg...>, Host... host) {
  return EncodeJob<Id>(subBits, ToCarried<UnitOf(Id, Arg)>(host)...);
}
}  // namespace job_detail

// Builds a command known at compile time from the host's numbers, each converted by its
// argument's unit while compiling (the hot paths: moves and lines).
template <JobCommandId Id, typename... Host>
constexpr JobCommandBytes ComposeJob(std::uint8_t subBits, Host... host) {
  static_assert(sizeof...(Host) == LayoutOf(Id).argCount, "one value per argument of the command");
  return job_detail::ComposeArgs<Id>(subBits, std::index_sequence_for<Host...>{}, host...);
}

// As ComposeJob for a command chosen at run time. As with EncodeJobCommand, only the
// values given are packed.
template <typename... Host>
constexpr JobCommandBytes ComposeJobCommand(JobCommandId id, std::uint8_t subBits, Host... host) {
  static_assert(sizeof...(Host) <= kMaxJobArgs, "at most four arguments");
  const JobCommandLayout& row = LayoutOf(id);
  [[maybe_unused]] std::size_t arg = 0;
  const std::array<std::int64_t, sizeof...(Host)> carried{ToCarried(row.args[arg++].unit, host)...};
  JobCommandBytes out;
  std::size_t n = 0;
  out.bytes[n++] = row.command;
  if (row.hasSub)
    out.bytes[n++] = static_cast<std::uint8_t>((row.sub & row.subMask) | (subBits & ~row.subMask & 0x7F));
  for (std::size_t i = 0; i < carried.size() && i < row.argCount; ++i)
    n += PackJobArg(row.args[i].kind, carried[i], &out.bytes[n]);
  out.size = static_cast<std::uint8_t>(n);
  return out;
}

// Flag information: F1 05, the Packed14 count 5*w, then w words. `out` must hold
// FlagInfoCommandLength(data.size()) bytes; returns the bytes written.
std::size_t EncodeFlagInfo(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

// ---- Parsing --------------------------------------------------------------------------

constexpr bool IsJobCommandByte(std::uint8_t b) { return b >= 0x80; }

// The table's row for one whole command in clear bytes (its command byte and the data
// bytes up to the next command byte), or null when the table has none of that form.
const JobCommandLayout* FindJobCommand(std::span<const std::uint8_t> command);

// The arguments of a command that FindJobCommand accepted, as integers: bytes and flags as
// they are, Packed14 unsigned, signed 14-bit values sign-extended, Packed35 and text words
// as 32-bit values (signed). Flag information gives its byte count only; its words are
// read with FlagInfoWord.
std::array<std::int64_t, kMaxJobArgs> DecodeJobArgs(const JobCommandLayout& row,
                                                    std::span<const std::uint8_t> command);
// Word `index` of a flag information command.
std::uint32_t FlagInfoWord(std::span<const std::uint8_t> command, std::size_t index);

}  // namespace kx::wire
