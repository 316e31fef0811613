// Font files: loading and checking the records, and the FontImage built from them.
#include <gtest/gtest.h>

#include "kxlib.h"
#include "support/sim_session.h"
#include "update/font_file.h"
#include "update_fixtures.h"

namespace kx::test {
namespace {

// Each Write takes the next number for its file name, so one test can hold several font files side
// by side. No link is opened here.
class FontFileTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& clear) {
    const std::string path = dir_.File("font" + std::to_string(++n_) + ".fnt");
    WriteBytes(path, FileScrambled(clear));
    return path;
  }
  TempDir dir_;
  int n_ = 0;
};

TEST_F(FontFileTest, EmptyFontGivesAnImageOfZerosWithSumZero) {
  const auto records = update::LoadFontRecords(Write(ClearFontFile(0, {})));
  ASSERT_TRUE(records);
  EXPECT_EQ(records->count, 0u);
  const auto image = update::BuildFontImage(*records);
  ASSERT_TRUE(image);
  // 2 head bytes, 7040 glyphs of 32 bytes and 4 sum bytes make 225286, whatever the count in the
  // file.
  ASSERT_EQ(image->size(), 225286u);
  EXPECT_EQ((*image)[0], 0xE9);
  EXPECT_EQ((*image)[1], 0x40);
  EXPECT_TRUE(std::all_of(image->begin() + 2, image->end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(FontFileTest, GlyphsFollowOneAnotherAndTheSumCoversThemAll) {
  const auto recs = FontRecords(3);
  const auto records = update::LoadFontRecords(Write(ClearFontFile(3, recs)));
  ASSERT_TRUE(records);
  const auto image = update::BuildFontImage(*records);
  ASSERT_TRUE(image);
  std::uint32_t sum = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < 32; ++i) {
      // A record's glyph is its bytes 4 to 35. Glyph k starts at 2 + 32k in the image, so the
      // third one starts at 66.
      EXPECT_EQ((*image)[2 + 32 * k + i], recs[k][4 + i]) << k << "/" << i;
      sum += recs[k][4 + i];
    }
  }
  EXPECT_EQ((*image)[2 + 96], 0);
  // The sum is the last four bytes, little-endian, at 2 + 7040 · 32 = 225282. It covers the glyph
  // bytes alone, not the two head bytes.
  EXPECT_EQ(wire::ReadLe32(image->data() + 225282), sum);
  EXPECT_TRUE(wire::TransferSumMatches(*image));
}

struct LoadCase {
  const char* name;
  Bytes clear;
  bool loads;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Only the middle record is bad, which shows that one failing record refuses the file as a whole.
Bytes WithBadRecord() {
  auto recs = FontRecords(3);
  recs[1] = FontRecord(9, 12345);
  return ClearFontFile(3, recs);
}

// Sets the claimed count apart from the bytes present. With 8001 and 8001 · 40 the file is long
// enough for its count, so a refusal cannot come from its length.
Bytes CountOnly(std::uint32_t count, std::size_t extra) {
  Bytes file = ClearFontFile(count, {});
  file.resize(file.size() + extra, 0);
  return file;
}

class FontLoadTest : public FontFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FontLoadTest, RefusesWhatCannotBeTrusted) {
  EXPECT_EQ(update::LoadFontRecords(Write(GetParam().clear)).has_value(), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontLoadTest,
    ::testing::Values(LoadCase{"OneRecord", ClearFontFile(1, FontRecords(1)), true},
                      LoadCase{"ExtraBytesAfterRecords", CountOnly(0, 17), true},
                      LoadCase{"BadSumInSecondRecord", WithBadRecord(), false},
                      LoadCase{"CountAbove8000", CountOnly(8001, 8001 * 40), false},
                      LoadCase{"RecordsPastTheEnd", ClearFontFile(2, FontRecords(1)), false},
                      // count · 40 fits the file's length, but not after the count word.
                      LoadCase{"LastRecordShort", CountOnly(1, 36), false},
                      LoadCase{"NoCount", Bytes{1, 0}, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(FontFileTest, MissingFileLoadsNothing) {
  EXPECT_FALSE(update::LoadFontRecords(dir_.File("none.fnt")));
  EXPECT_EQ(KX_UpgradFontFile(dir_.File("none.fnt").c_str()), 2);
}

TEST_F(FontFileTest, ImageHoldsAtMost7040Glyphs) {
  const auto full = update::LoadFontRecords(Write(ClearFontFile(7040, FontRecords(7040))));
  ASSERT_TRUE(full);
  const auto image = update::BuildFontImage(*full);
  ASSERT_TRUE(image);
  // The last glyph starts at 2 + 32 · 7039 = 225250 and ends at 225281, directly before the sum,
  // so this catches an image that is one glyph short or runs into the sum.
  EXPECT_EQ((*image)[2 + 32 * 7039], full->Record(7039)[4]);
  EXPECT_EQ((*image)[2 + 32 * 7039 + 31], full->Record(7039)[35]);
  EXPECT_TRUE(wire::TransferSumMatches(*image));

  // A file may list up to 8000 records, but the image has room for 7040 only.
  const std::string over = Write(ClearFontFile(7041, FontRecords(7041)));
  const auto loaded = update::LoadFontRecords(over);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(update::BuildFontImage(*loaded));
  // With no link open a failed send would give 1, so 2 shows that the file was refused before any
  // piece was sent.
  EXPECT_EQ(KX_UpgradFontFile(over.c_str()), 2);
}

}  // namespace
}  // namespace kx::test
