// Pure encodings of the control commands: key tables, clock words, panel text words,
// status bits and unit conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/controller_clock.h"
#include "control/records.h"
#include "control/units.h"
#include "wire/control_commands.h"

namespace kx {
namespace {

// Key-down numbers run from 16 to 28 and key-up numbers from 0 to 12, so the loop shifts the same
// index by 16 for one table. The codes are not contiguous: after nine keys they jump, so key down
// 25 (index 9) is 0x40, not 0x29, and key up 9 is 0x48, not 0x39.
TEST(KeyTables, EveryKeyAndBothEnds) {
  const std::uint8_t down[] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x40, 0x41, 0x42, 0x43};
  const std::uint8_t up[] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x48, 0x49, 0x4A, 0x4B};
  for (std::uint16_t i = 0; i < 13; ++i) {
    EXPECT_EQ(wire::kKeyDownTable.CodeFor(static_cast<std::uint16_t>(16 + i)), down[i]) << i;
    EXPECT_EQ(wire::kKeyUpTable.CodeFor(i), up[i]) << i;
  }
  // A key outside the table gives an empty result. 16 is the first valid key down but must miss in
  // the key-up table, so the two numberings cannot be mixed up.
  for (std::uint16_t key : {0, 15, 29, 0xFFFF}) EXPECT_FALSE(wire::kKeyDownTable.CodeFor(key)) << key;
  for (std::uint16_t key : {13, 16, 0xFFFF}) EXPECT_FALSE(wire::kKeyUpTable.CodeFor(key)) << key;
}

// A wide clock value is two packed words of five bytes each, the first at offset 0 and the second
// at offset 5.
std::uint32_t FirstWord(const std::array<std::uint8_t, 10>& wide) { return wire::UnpackValue(&wide[0]); }
std::uint32_t SecondWord(const std::array<std::uint8_t, 10>& wide) { return wire::UnpackValue(&wide[5]); }

// The first word holds year, month, day and hour as two decimal digits each, the second holds the
// minute: 2024-02-29 08:05 becomes 0x24022908 and 0x05.
TEST(ClockWords, ClampingAndBcd) {
  struct Case {
    std::uint16_t year, month, day, hour, minute;
    std::uint32_t first, second;
  };
  // A year from 2000 to 2099 loses its century and 24 stays 24, while 100, 1999 and 2100 all
  // become 99. The other fields move to their nearest limit: month 13 to 12, day 0 to 1, hour 25
  // to 23, minute 60 to 59.
  const Case cases[] = {
      {24, 2, 29, 8, 5, 0x24022908, 0x05},
      {2024, 2, 29, 8, 5, 0x24022908, 0x05},  // the century the clock is read back in
      {2099, 12, 31, 23, 59, 0x99123123, 0x59},
      {2000, 1, 1, 0, 0, 0x00010100, 0x00},
      {2100, 13, 0, 25, 60, 0x99120123, 0x59},  // out of every range
      {1999, 0, 32, 24, 61, 0x99013123, 0x59},
      {100, 6, 15, 12, 30, 0x99061512, 0x30},
  };
  for (const auto& c : cases) {
    const auto wide = wire::EncodeClock(control::ClampClock(c.year, c.month, c.day, c.hour, c.minute));
    EXPECT_EQ(FirstWord(wide), c.first) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(SecondWord(wide), c.second) << c.year;
  }
}

TEST(ClockWords, DecodeReadsEveryBcdByte) {
  std::array<std::uint8_t, 10> wide{};
  const auto a = wire::PackValueU(0x24022908);
  const auto b = wire::PackValueU(0x00004705);  // only the low byte is the minute
  std::copy(a.begin(), a.end(), wide.begin());
  std::copy(b.begin(), b.end(), wide.begin() + 5);
  const auto f = wire::DecodeClock(wide);
  EXPECT_EQ(f.year, 24);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 8);
  // The second word is 0x4705, so a decoder that used more than its low byte would not give 5
  // here.
  EXPECT_EQ(f.minute, 5);
  // A year word with its top bit set still reads as two digits.
  const auto top = wire::PackValueU(0x99123123);
  // Replaces the first word and leaves the minute word as it was.
  std::copy(top.begin(), top.end(), wide.begin());
  EXPECT_EQ(wire::DecodeClock(wide).year, 99);
}

// The command is two header bytes and thirty words packed in five bytes each, 2 + 30 * 5 = 152.
// Text shorter than 120 bytes is padded with zeros.
TEST(HmiText, WordsTakeFourBytesFirstByteHighest) {
  const std::uint8_t ab[] = {'A', 'B'};
  const auto command = wire::BuildHmiText(ab);
  EXPECT_EQ(command.size(), 152u);
  EXPECT_EQ(command[0], 0xE8);
  EXPECT_EQ(command[1], 0x07);
  const auto words = wire::HmiTextWords(command);
  EXPECT_EQ(words[0], 0x41420000u);
  for (std::size_t i = 1; i < words.size(); ++i) EXPECT_EQ(words[i], 0u) << i;
  // Starts at 2 because the header byte 0xE8 itself has its top bit set; the packed words must
  // not.
  for (std::size_t i = 2; i < command.size(); ++i) EXPECT_LT(command[i], 0x80) << i;
}

// Moves a byte with its top bit set through each position of two words. If it were widened as a
// signed value, its sign bits would overwrite the bytes above it.
TEST(HmiText, HighByteStaysInItsOwnPlace) {
  for (std::size_t pos = 0; pos < 8; ++pos) {
    std::uint8_t text[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x01};
    text[pos] = 0xC4;
    const auto words = wire::HmiTextWords(wire::BuildHmiText(text));
    for (std::size_t w = 0; w < 2; ++w) {
      std::uint32_t expected = 0;
      for (std::size_t k = 0; k < 4; ++k) expected = (expected << 8) | text[4 * w + k];
      EXPECT_EQ(words[w], expected) << "0xC4 at " << pos;
    }
  }
}

// Byte i is 0x80 + i, so the last word holds bytes 116 to 119, which are 0xF4 to 0xF7.
TEST(HmiText, AFullAreaFillsEveryWord) {
  std::array<std::uint8_t, 120> text{};
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(0x80 + i);
  const auto words = wire::HmiTextWords(wire::BuildHmiText(text));
  EXPECT_EQ(words[29], 0xF4F5F6F7u);
}

// The six flags come from bits 0, 1, 2, 9, 10 and 15, in that order. 0x8607 sets exactly these and
// 0xFFFF79F8 is its complement.
TEST(StatusBits, MachineStatusTakesSixBits) {
  struct Case {
    std::uint32_t word;
    std::array<std::uint32_t, 6> flags;
  };
  const Case cases[] = {
      {0x0, {0, 0, 0, 0, 0, 0}},
      {0x1, {1, 0, 0, 0, 0, 0}},
      {0x8607, {1, 1, 1, 1, 1, 1}},
      {0xFFFF79F8, {0, 0, 0, 0, 0, 0}},  // every other bit
      {0x0200, {0, 0, 0, 1, 0, 0}},
      {0x8000, {0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(control::DecodeMachineStatus(c.word).flags, c.flags) << std::hex << c.word;
}

// Flags 0 to 5 come from bits 0, 1, 2, 15, 16 and 24, flag 6 from bit 18 and flag 7 from bit 20.
// Flag 7 suppresses flag 6.
TEST(StatusBits, RunInfoFlagsAndTheMaskedBit) {
  struct Case {
    std::uint32_t word;
    std::array<std::uint8_t, 8> flags;
  };
  const Case cases[] = {
      {0x00040000, {0, 0, 0, 0, 0, 0, 1, 0}},  // bit 18 alone
      {0x00140000, {0, 0, 0, 0, 0, 0, 0, 1}},  // bits 18 and 20: 18 reads 0
      {0x01018007, {1, 1, 1, 1, 1, 1, 0, 0}},
      {0xFEEA7FF8, {0, 0, 0, 0, 0, 0, 0, 0}},  // every other bit
  };
  for (const auto& c : cases) EXPECT_EQ(control::DecodeRunInfoFlags(c.word), c.flags) << std::hex << c.word;
}

// Converting an out-of-range double or a NaN to an integer is undefined in C++, so the limits must
// be applied before the cast. -0.0015 gives -1.5 and then -1, where rounding down would give -2.
TEST(Units, ThousandthsTruncateTowardZeroAndSaturate) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {10.0, 10000},
      {-0.0015, -1},
      {0.0019, 1},
      {1.5, 1500},
      {-1.5, -1500},
      {100.0, 100000},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(control::TruncatedThousandths(c.value), c.expected) << c.value;
}

// Full power is 16383, the largest 14-bit value, and fractions are dropped: 50 % is 8191.5 and
// gives 8191, 1 % is 163.83 and gives 163.
TEST(Units, PowerIsHeldToItsRange) {
  struct Case {
    double percent;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {100.0, 16383}, {50.0, 8191}, {1.0, 163}, {0.0, 0}, {120.0, 16383}, {-1.0, 0}, {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(control::PowerUnits(c.percent), c.expected) << c.percent;
}

}  // namespace
}  // namespace kx
