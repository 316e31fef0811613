// FlagWord layouts: packing a field list into a register value and unpacking it again.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "params/flag_word.h"

namespace kx::params {
namespace {

using Fields = std::vector<std::pair<std::size_t, std::uint32_t>>;  // index, value; others 0

FieldList Make(const Fields& set) {
  FieldList list;
  for (auto [i, v] : set) list[i] = v;
  return list;
}

struct PackCase {
  const FlagLayout* layout;
  Fields fields;
  std::uint32_t word;
  Fields afterPack;  // fields the packing rewrote in the caller's list
};

TEST(FlagWordPack, BuildsTheWordFromTheFieldsAlone) {
  using namespace layouts;
  const PackCase cases[] = {
      // 0x004: byte fields set when 1; field 11 is two bits.
      {&kReg004, {{0, 1}, {10, 1}}, 0x0401, {}},
      {&kReg004, {{0, 2}, {5, 255}}, 0x0000, {}},
      {&kReg004, {{11, 1}}, 1u << 11, {}},
      {&kReg004, {{11, 2}}, 1u << 12, {}},
      {&kReg004, {{11, 3}}, 3u << 11, {}},
      {&kReg004, {{11, 4}}, 0, {}},
      {&kReg004, {{12, 1}, {13, 1}, {14, 1}}, 0xE000, {}},
      // 0x010.
      {&kReg010, {{0, 1}}, 0x1, {}},
      {&kReg010, {{0, 2}}, 0x2, {}},
      {&kReg010, {{0, 3}}, 0x0, {}},
      {&kReg010, {{1, 1}, {2, 1}, {4, 1}}, (1u << 9) | (1u << 11) | (1u << 10), {}},
      {&kReg010, {{3, 1}}, 1u << 12, {}},
      {&kReg010, {{3, 2}}, 1u << 8, {}},
      {&kReg010, {{3, 3}}, 0, {}},
      {&kReg010, {{5, 1}, {6, 1}, {7, 1}}, 0xE000, {}},
      // 0x100: field 11 is bit 13 inverted, field 12 is limited to 3.
      {&kReg100, {{11, 1}}, 0, {}},
      {&kReg100, {{11, 0}}, 1u << 13, {}},
      {&kReg100, {{11, 1}, {12, 7}}, 0xC000, {{12, 3}}},
      {&kReg100, {{11, 1}, {12, 1}}, 0x8000, {}},
      {&kReg100, {{11, 1}, {12, 2}}, 0x4000, {}},
      {&kReg100, {{11, 1}, {1, 3}}, 0x6, {}},
      {&kReg100, {{11, 1}, {2, 1}}, 1u << 3, {}},
      {&kReg100, {{11, 1}, {2, 2}}, 1u << 4, {}},
      {&kReg100, {{11, 1}, {3, 1}, {10, 1}}, (1u << 5) | (1u << 12), {}},
      // 0x126: flags set when nonzero, flag 15 inverted.
      {&kReg126, {}, 0x8000, {}},
      {&kReg126, {{0, 7}, {14, 1}, {15, 1}}, 0x4001, {}},
      // 0x13B.
      {&kReg13B, {{3, 1}, {10, 200}, {15, 1}}, 0x8408, {}},
      // Axis flag word.
      {&kAxisFlags, {{0, 1}, {3, 1}, {7, 1}, {9, 1}}, (1u << 8) | (1u << 12) | (1u << 11) | (1u << 4), {}},
      {&kAxisFlags, {{5, 1}, {6, 1}, {8, 1}}, (1u << 14) | (1u << 15) | (1u << 5), {}},
      // 0x003: mode 9 goes out as 6 and is left as 5.
      {&kReg003, {{0, 9}}, 6, {{0, 5}}},
      {&kReg003, {{0, 1}}, 2, {}},
      {&kReg003, {{0, 0}, {1, 1}, {5, 3}}, (1u << 8) | (1u << 12), {}},
      // 0x002: first array bits 0..7, second array bits 8..15.
      {&kReg002, {{0, 1}, {7, 9}, {8, 1}, {15, 1}}, 0x8181, {}},
      // 0x01F: A, B, then the four entries of groups 1..4.
      {&kReg01F, {{0, 1}, {1, 1}}, 0x30000, {}},
      {&kReg01F, {{2, 1}, {6, 1}, {10, 1}, {14, 1}}, 0xF, {}},
      {&kReg01F, {{5, 1}, {9, 1}, {13, 1}, {17, 1}}, (1u << 13) | (1u << 14) | (1u << 15) | (1u << 12), {}},
      // 0x00F: flag equal to 1 and a value clamped to 0..7.
      {&kReg00F, {{0, 1}, {1, 12}}, 0x8007, {}},
      {&kReg00F, {{0, 2}, {1, 5}}, 0x0005, {}},
      {&kReg00F, {{1, static_cast<std::uint32_t>(-3)}}, 0, {}},
  };
  for (const auto& c : cases) {
    FieldList list = Make(c.fields);
    EXPECT_EQ(Pack(*c.layout, list), c.word) << c.layout->name << " word 0x" << std::hex << c.word;
    FieldList expected = Make(c.fields);
    for (auto [i, v] : c.afterPack) expected[i] = v;
    EXPECT_EQ(list.values, expected.values) << c.layout->name;
  }
}

struct UnpackCase {
  const FlagLayout* layout;
  std::uint32_t word;
  Fields fields;
};

TEST(FlagWordUnpack, SetsEveryFieldFromItsBits) {
  using namespace layouts;
  const UnpackCase cases[] = {
      {&kReg004, 0x0401, {{0, 1}, {10, 1}}},
      {&kReg004, 3u << 11, {{11, 3}}},
      {&kReg004, 1u << 12, {{11, 2}}},
      {&kReg010, 0x3, {}},
      {&kReg010, 0x2, {{0, 2}}},
      {&kReg010, (1u << 8) | (1u << 12), {{3, 2}}},
      {&kReg010, 1u << 12, {{3, 1}}},
      {&kReg010, 0xE000, {{5, 1}, {6, 1}, {7, 1}}},
      {&kReg100, 0, {{11, 1}}},
      {&kReg100, 1u << 13, {}},
      {&kReg100, (1u << 13) | 0x6, {{1, 3}}},
      {&kReg100, (1u << 13) | (1u << 3) | (1u << 4), {{2, 2}}},
      {&kReg100, (1u << 13) | (1u << 3), {{2, 1}}},
      {&kReg100, 0xE000, {{12, 3}}},
      {&kReg100, 0xA000, {{12, 1}}},
      {&kReg100, 0x6000, {{12, 2}}},
      {&kReg126, 0, {{15, 1}}},
      {&kReg126, 0xC001, {{0, 1}, {14, 1}}},
      {&kReg13B, 0xFFFF0001, {{0, 1}}},
      {&kAxisFlags, 0xFFFF, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
      {&kReg003, 0x0006, {{0, 5}}},
      {&kReg003, 0x0002, {{0, 1}}},
      {&kReg003, 0x0007, {}},
      {&kReg003, 0x0001, {}},
      {&kReg003, 0x1F00, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {&kReg002, 0x3030, {{4, 1}, {5, 1}, {12, 1}, {13, 1}}},
      {&kReg01F, 0x30001, {{0, 1}, {1, 1}, {14, 1}}},
      {&kReg00F, 0x800F, {{0, 1}, {1, 15}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unpack(*c.layout, c.word).values, Make(c.fields).values)
        << c.layout->name << " word 0x" << std::hex << c.word;
  }
}

TEST(FlagWordUnpack, EveryLayoutRoundTripsTheBitsItCovers) {
  // Unpacking a word and packing it again gives the word back, less the bits no field
  // covers: the two read rules that collapse states (0x010 bits 0-1 both set, bits 8 and
  // 12 both set; 0x100 bits 3 and 4 both set) are excluded by masking their words.
  const std::pair<const FlagLayout*, std::uint32_t> covered[] = {
      {&layouts::kReg004, 0xFFFF}, {&layouts::kReg126, 0xFFFF}, {&layouts::kReg13B, 0xFFFF},
      {&layouts::kAxisFlags, 0xFF30}, {&layouts::kReg002, 0xFFFF}, {&layouts::kReg01F, 0x3FFFF},
  };
  for (auto [layout, mask] : covered)
    for (std::uint32_t word : {0x0u, 0xFFFFFFFFu, 0xA5A5A5A5u, 0x5A5A5A5Au, 0x00012345u}) {
      FieldList fields = Unpack(*layout, word);
      EXPECT_EQ(Pack(*layout, fields), word & mask) << layout->name << " 0x" << std::hex << word;
    }
}

TEST(FlagWordPut, KeepsTheFieldWidthOfTheHeldInteger) {
  FieldList bytes;
  PutField(layouts::kReg010, bytes, 1, 257);  // a byte field takes the low byte: 1
  PutField(layouts::kReg010, bytes, 2, 256);  // ... here 0
  EXPECT_EQ(bytes[1], 1u);
  EXPECT_EQ(Pack(layouts::kReg010, bytes), 1u << 9);
  FieldList entries;
  PutField(layouts::kReg002, entries, 0, 0x10000);  // a 32-bit entry keeps it all
  PutField(layouts::kReg002, entries, 8, 0x10000);  // a 16-bit entry: 0
  EXPECT_EQ(Pack(layouts::kReg002, entries), 1u);
}

}  // namespace
}  // namespace kx::params
