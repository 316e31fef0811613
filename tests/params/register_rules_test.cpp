// The register rules: host value to register value and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/register_rules.h"

namespace kx::params {
namespace {

// Checks the conversion rules directly, without a simulator: encode turns a host double into a
// 32-bit register word, and decode turns a word back. The tables pair a rule with an input and the
// exact result, concentrating on truncation, sign, range limits and overflow. The last test covers
// the packing of four bytes into one word.
struct EncodeCase {
  const RegisterRule* rule;
  double host;
  std::int32_t raw;
};

// Scaling comes first and truncation toward zero second: 1.2345 becomes 1234.5 and then 1234. NaN,
// infinity and results outside 32 bits all give INT32_MIN, which -2147483.648 also reaches as a
// legitimate value.
TEST(RegisterRules, EncodeTruncatesScalesAndMapsOverflowToInt32Min) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const EncodeCase cases[] = {
      {&rules::kScaled1000, 1.2345, 1234},
      {&rules::kScaled1000, -1.2345, -1234},
      {&rules::kScaled1000, 2147483.647, 2147483647},
      {&rules::kScaled1000, 2147483.648, INT32_MIN},
      {&rules::kScaled1000, -2147483.648, INT32_MIN},
      {&rules::kScaled1000, -2147483.649, INT32_MIN},
      {&rules::kScaled1000, nan, INT32_MIN},
      {&rules::kScaled1000, std::numeric_limits<double>::infinity(), INT32_MIN},
      {&rules::kMagnitude1000, 1.2345, 1234},
      {&rules::kMagnitude1000, -1.2345, 1234},
      {&rules::kScaled1000000, 0.35, 350000},
      {&rules::kScaled1000000, -0.0000019, -1},
      {&rules::kTenthsDivided, 80.0, 800},
      {&rules::kTenthsScaled, 0.5, 5},
      {&rules::kTenthsScaled, -0.59, -5},
      {&rules::kIntegerAsReal, -7.9, -7},
      {&rules::kIntegerAsReal, 3e10, INT32_MIN},
      {&rules::kPlain, 100, 100},
      {&rules::kClamped0To5, 9, 5},
      {&rules::kClamped0To5, -2, 0},
      {&rules::kClamped0To5, 3.7, 3},
      {&rules::kSelector, 0, 0},
      {&rules::kSelector, 1, 0x1155},
      {&rules::kSelector, 2, 0xAA55},
      {&rules::kSelector, 3, 0},
      {&rules::kSelector, -1, 0},
  };
  // The cast lets a register word be compared with the negative numbers in the table.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<std::int32_t>(c.rule->encode(c.host)), c.raw) << c.rule->name << " " << c.host;
}

struct DecodeCase {
  const RegisterRule* rule;
  std::uint32_t raw;
  double host;
};

// Decoding does not always mirror encoding. The magnitude rule drops the sign only when encoding,
// so 0xFFFFFC0E, which is -1010, still reads as -1.01. The selector accepts just its two exact
// codes, and 0x1154 or 1 reads as 0.
TEST(RegisterRules, DecodeTakesTheRegisterAsSigned) {
  const DecodeCase cases[] = {
      {&rules::kScaled1000, 0xFFFFFFFF, -1 * 0.001},
      {&rules::kScaled1000, 1234, 1234 * 0.001},
      {&rules::kIntegerAsReal, 0xFFFFFFFF, -1.0},
      {&rules::kPlain, 0x80000000, -2147483648.0},
      {&rules::kScaled1000000, 350000, 350000 * 0.000001},
      {&rules::kMagnitude1000, 0xFFFFFC0E, -1010 * 0.001},
      {&rules::kClamped0To5, 7, 5},
      {&rules::kClamped0To5, 0xFFFFFFFF, 0},
      {&rules::kSelector, 0x1155, 1},
      {&rules::kSelector, 0xAA55, 2},
      {&rules::kSelector, 0x1154, 0},
      {&rules::kSelector, 1, 0},
      {&rules::kLow8, 0x12345, 0x45},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule->decode(c.raw), c.host) << c.rule->name << " " << c.raw;
}

TEST(RegisterRules, TheTwoTenthsReadsAreDivisionAndMultiplication) {
  // They differ in the last bit for some values; each register keeps its own.
  bool differ = false;
  for (std::int32_t v = 1; v < 1000; ++v) {
    EXPECT_EQ(rules::kTenthsDivided.decode(static_cast<std::uint32_t>(v)), v / 10.0);
    EXPECT_EQ(rules::kTenthsScaled.decode(static_cast<std::uint32_t>(v)), v * 0.1);
    differ = differ || (v / 10.0 != v * 0.1);
  }
  // Shows that the range really contains such a value, for example 3, where 3 * 0.1 is not the
  // same double as 3 / 10.0.
  EXPECT_TRUE(differ);
}

// The first byte lands in the top eight bits: 192 is 0xC0 and 100, the last, is 0x64.
TEST(RegisterRules, AddressWordIsHighByteFirst) {
  EXPECT_EQ(PackAddressWord({192, 168, 1, 100}), 0xC0A80164u);
  const auto split = SplitAddressWord(0x0A000102u);
  EXPECT_EQ(split, (std::array<std::uint8_t, 4>{10, 0, 1, 2}));
}

}  // namespace
}  // namespace kx::params
