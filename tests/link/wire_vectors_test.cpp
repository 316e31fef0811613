// The byte-level formats: scrambling, the 7-bit packings, frame sums and register commands.
#include <gtest/gtest.h>

#include <vector>

#include "wire/frame.h"
#include "wire/packing.h"
#include "wire/register_commands.h"
#include "wire/scramble.h"

namespace kx::wire {
namespace {

// Unscrambling needs a map without collisions: 256 inputs that hit each of the 256 outputs exactly
// once.
TEST(Scramble, EveryByteValueRoundTripsAndTheMapIsAPermutation) {
  std::vector<int> seen(256, 0);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(UnscrambleByte(ScrambleByte(byte)), byte);
    ++seen[ScrambleByte(byte)];
  }
  for (int count : seen) EXPECT_EQ(count, 1);
}

TEST(Scramble, SwapsBitsSevenAndZeroThenXorsThenAddsOne) {
  // 0x01 -> 0x80 after the swap.
  EXPECT_EQ(ScrambleByte(0x01), static_cast<std::uint8_t>((0x80 ^ kLinkScrambleKey) + 1));
  // Bits 7 and 0 of 0x7E are both 0, so the swap leaves it alone and only the XOR and the addition
  // show.
  EXPECT_EQ(ScrambleByte(0x7E), static_cast<std::uint8_t>((0x7E ^ kLinkScrambleKey) + 1));
  // The addition wraps modulo 256.
  const std::uint8_t wraps = static_cast<std::uint8_t>(SwapBits7And0(static_cast<std::uint8_t>(0xFF ^ kLinkScrambleKey)));
  // The swap undoes itself, so scrambling this byte first gives 0xFF ^ key, the XOR turns that
  // into 0xFF, and adding one wraps to 0.
  EXPECT_EQ(ScrambleByte(wraps), 0x00);
}

TEST(Scramble, BufferFormsMatchTheByteForms) {
  std::vector<std::uint8_t> bytes(300);
  // Since 7 is odd, the first 256 products modulo 256 cover every byte value.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  auto copy = bytes;
  LinkScramble(copy);
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(copy[i], ScrambleByte(bytes[i]));
  LinkUnscramble(copy);
  EXPECT_EQ(copy, bytes);
  // Repeats the check with a key passed in, on the buffer that the round trip above has just
  // restored.
  ScrambleInPlace(0x5C, copy);
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(copy[i], ScrambleWith(0x5C, bytes[i]));
  UnscrambleInPlace(0x5C, copy);
  EXPECT_EQ(copy, bytes);
}

// The in-place forms must give the same bytes as ScrambleWith applied one at a time. The buffer
// lengths run from 272 down to 265, so every remainder modulo 8 occurs, and even the shortest
// still holds all 256 byte values.
TEST(Scramble, WordFormsAgreeWithTheByteFormsForEveryKeyValueAndAlignment) {
  std::vector<std::uint8_t> all(256 + 16);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 13 + 5);
  for (int key : {0x00, 0x5A, 0x88, 0xFF}) {
    const auto k = static_cast<std::uint8_t>(key);
    for (std::size_t offset = 0; offset < 8; ++offset) {
      std::vector<std::uint8_t> bytes(all.begin() + static_cast<std::ptrdiff_t>(offset), all.end());
      auto word = bytes;
      ScrambleInPlace(k, word);
      for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(word[i], ScrambleWith(k, bytes[i])) << key << " " << i;
      UnscrambleInPlace(k, word);
      ASSERT_EQ(word, bytes) << key;
    }
  }
}

// The value is 64 bits wide so that one table can hold both -1 and 0xFFFFFFFF; plain selects
// PackUnsigned instead of PackValue.
struct Pack35Case {
  std::int64_t value;
  bool plain;
  Packed35 wire;
};

// Five 7-bit groups go out highest first, so 1500 = 11 * 128 + 92 ends in 0x0B 0x5C. Five groups
// hold 35 bits: PackValue fills the upper three with the sign, giving 0x7F first for -1, while
// PackUnsigned leaves them 0, giving 0x0F first for 0xFFFFFFFF.
TEST(Packing, Packed35WireVectors) {
  const Pack35Case cases[] = {
      {-1, false, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
      {0xFFFFFFFF, true, {0x0F, 0x7F, 0x7F, 0x7F, 0x7F}},
      {-1000, false, {0x7F, 0x7F, 0x7F, 0x78, 0x18}},
      {1500, false, {0x00, 0x00, 0x00, 0x0B, 0x5C}},
      {0x12345678, false, {0x01, 0x11, 0x51, 0x2C, 0x78}},
      {0x80000000, true, {0x08, 0x00, 0x00, 0x00, 0x00}},
      {INT32_MIN, false, {0x78, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    const Packed35 got = c.plain ? PackUnsigned(static_cast<std::uint32_t>(c.value))
                                 : PackValue(static_cast<std::int32_t>(c.value));
    EXPECT_EQ(got, c.wire) << c.value;
    // Both packings of the same 32 bits unpack to the same word, because the three extra bits are
    // dropped.
    EXPECT_EQ(UnpackValue(got.data()), static_cast<std::uint32_t>(c.value)) << c.value;
  }
}

// Pack14 keeps the low 14 bits, so 300 becomes 2 * 128 + 44 and 16384 wraps to 0. Unpacking takes
// bit 13 as the sign, which gives the range -8192 to 8191.
TEST(Packing, Packed14AndSignedUnpacking) {
  EXPECT_EQ(Pack14(300), (Packed14{0x02, 0x2C}));
  EXPECT_EQ(Pack14(16384), (Packed14{0x00, 0x00}));
  EXPECT_EQ(Pack14(0x3FFF), (Packed14{0x7F, 0x7F}));
  EXPECT_EQ(UnpackSigned14(0x7F, 0x7F), -1);
  EXPECT_EQ(UnpackSigned14(0x40, 0x00), -8192);
  EXPECT_EQ(UnpackSigned14(0x3F, 0x7F), 8191);
  EXPECT_EQ(UnpackSigned14(0x00, 0x00), 0);
  for (int v = -8192; v <= 8191; v += 37) {
    const auto p = Pack14(static_cast<std::uint32_t>(v));
    EXPECT_EQ(UnpackSigned14(p[0], p[1]), v);
  }
}

// FrameSum adds the bytes as they are given and keeps 16 bits: 300 * 255 = 76500 comes out as
// 76500 - 65536 = 10964.
TEST(Frame, SumCoversTheScrambledPayload) {
  const std::uint8_t payload[] = {0xFF, 0xFF, 0x02};
  EXPECT_EQ(FrameSum(payload), 0x200);
  std::vector<std::uint8_t> big(300, 0xFF);
  EXPECT_EQ(FrameSum(big), (300 * 0xFF) & 0xFFFF);
}

// The address follows the two command bytes as 7-bit halves, 0x11F becoming 0x02 0x1F. A write
// carries its packed value twice, which makes it 14 bytes long.
TEST(RegisterCommands, ClearBytesOfReadsAndWrites) {
  EXPECT_EQ(BuildRegisterRead(RegisterOp::kRead, 0x2FE), (RegisterRead{0xDA, 0x00, 0x05, 0x7E}));
  EXPECT_EQ(BuildRegisterRead(RegisterOp::kRead, 0x221), (RegisterRead{0xDA, 0x00, 0x04, 0x21}));
  EXPECT_EQ(BuildRegisterWrite(RegisterOp::kWrite, 0x11F, PackValue(1500)),
            (RegisterWrite{0xDA, 0x01, 0x02, 0x1F, 0x00, 0x00, 0x00, 0x0B, 0x5C, 0x00, 0x00, 0x00, 0x0B, 0x5C}));
  EXPECT_EQ(BuildRegisterWrite(RegisterOp::kWrite, 0x10, PackValue(-1)),
            (RegisterWrite{0xDA, 0x01, 0x00, 0x10, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
  // 0x4000 cannot be carried: it goes out as address 0 and never matches its reply.
  const auto high = BuildRegisterRead(RegisterOp::kRead, 0x4000);
  // The request's own bytes stand in for a reply, so the first two bytes match and the mismatch
  // must come from the address: 0 was sent, 0x4000 is asked for.
  EXPECT_FALSE(ReplyNamesAddress(std::span<const std::uint8_t>(high.data(), 4), 0xDA, 0x00, 0x4000));
}

}  // namespace
}  // namespace kx::wire
