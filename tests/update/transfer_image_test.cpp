// The TransferImage built from an update file: forms, padding, trailer, sums, refusals.
#include <gtest/gtest.h>

#include "update/transfer_image.h"
#include "update_fixtures.h"

namespace kx::test {
namespace {

// Builds transfer images from an update file held in memory and compares them with images put
// together here from their parts. Build joins a header and a body into clear bytes and passes them
// to BuildTransferImage, so neither the file scrambler nor the disk takes part; an empty optional
// means the input was refused. Padded images go through ExpectPadded, which gets the expected
// code, area and padded length from the test and rebuilds the trailer itself. The whole-area and
// plain forms are checked directly in their own tests.
std::optional<Bytes> Build(std::uint32_t kind, const Bytes& body) {
  return update::BuildTransferImage(ClearUpdateFile(HeaderFor(body, kind), body));
}

// Seven little-endian words make the 28 bytes. Only the fourth depends on the body: it counts
// 2048-byte blocks, so 6144 padded bytes give 3.
Bytes Trailer(std::uint32_t blocks) {
  Bytes t(28);
  const std::uint32_t words[7] = {0, 0xA1ACED00, 0x800066C0, blocks, 1, 1, 0};
  for (int i = 0; i < 7; ++i) wire::WriteLe32(t.data() + 4 * i, words[i]);
  return t;
}

// Checks a padded image against its parts, byte by byte.
void ExpectPadded(const Bytes& image, std::uint8_t code, std::size_t area, const Bytes& body, std::size_t padTo) {
  // Two leading bytes and a four-byte sum surround the area, hence the six. The size is asserted
  // first because the iterator arithmetic below would run past a shorter image.
  ASSERT_EQ(image.size(), area + 6);
  EXPECT_EQ(image[0], 0xE9);
  EXPECT_EQ(image[1], code);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), image.begin() + 2));
  // The gap between the body and the block boundary must be zero: 1144 bytes for a body of 5000
  // padded to 6144. The range is empty when the body already fills its blocks.
  EXPECT_TRUE(std::all_of(image.begin() + 2 + static_cast<std::ptrdiff_t>(body.size()),
                          image.begin() + 2 + static_cast<std::ptrdiff_t>(padTo), [](std::uint8_t b) { return b == 0; }));
  const Bytes trailer = Trailer(static_cast<std::uint32_t>(padTo / 2048));
  EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), image.begin() + 2 + static_cast<std::ptrdiff_t>(padTo)));
  // What remains of the area after the trailer is filled with 0xFF. With an area of 524288 and
  // 6144 padded bytes that is 518116 bytes.
  const auto fillFrom = image.begin() + 2 + static_cast<std::ptrdiff_t>(padTo + 28);
  const auto fillTo = image.begin() + 2 + static_cast<std::ptrdiff_t>(area);
  EXPECT_TRUE(std::all_of(fillFrom, fillTo, [](std::uint8_t b) { return b == 0xFF; }));
  // The sum covers the area but not the two leading bytes. The zero padding adds nothing, so it
  // has no term here.
  const std::uint32_t sum = wire::ByteSum(body) + wire::ByteSum(trailer) +
                            0xFFu * static_cast<std::uint32_t>(area - padTo - 28);
  EXPECT_EQ(wire::ReadLe32(image.data() + 2 + area), sum);
}

TEST(TransferImageTest, PaddedBodyIsRoundedToBlocksAndFollowedByTheTrailer) {
  const Bytes body = Pattern(5000);
  const auto image = Build(1, body);
  ASSERT_TRUE(image);
  // 5000 bytes need three blocks of 2048, which gives 6144.
  ExpectPadded(*image, 0x21, 524288, body, 6144);
}

TEST(TransferImageTest, BodyOfWholeBlocksHasNoZeroPadding) {
  const Bytes body = Pattern(4096);
  const auto image = Build(0, body);
  ASSERT_TRUE(image);
  ExpectPadded(*image, 0x20, 262144, body, 4096);
}

TEST(TransferImageTest, EmptyBodyPutsTheTrailerFirst) {
  const auto image = Build(5, {});
  ASSERT_TRUE(image);
  // With no body there are no blocks, so the trailer starts right behind the two leading bytes and
  // its block count is 0.
  ExpectPadded(*image, 0x25, 1048576, {}, 0);
}

TEST(TransferImageTest, EveryPaddedKindUsesItsAreaAndCode) {
  const Bytes body = Pattern(3000);
  for (const auto& kind : wire::kTransferKinds) {
    // Areas and codes come from the same table the library declares, so this loop shows that the
    // builder agrees with the table. The literal values in the tests above pin the entries for
    // kinds 0, 1 and 5.
    if (kind.form != wire::ImageForm::kPadded) continue;
    SCOPED_TRACE(kind.imageKind);
    const auto image = Build(kind.imageKind, body);
    ASSERT_TRUE(image);
    ExpectPadded(*image, kind.transferCode, kind.areaSize, body, 4096);
  }
}

struct FitCase {
  std::uint32_t kind;
  std::size_t bodySize;
  bool builds;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << "kind " << c.kind << ", body " << c.bodySize; }

class PaddedFitTest : public ::testing::TestWithParam<FitCase> {};

// The blocks and the trailer must lie inside the area.
TEST_P(PaddedFitTest, RefusesABodyWhoseBlocksAndTrailerOverrunTheArea) {
  const auto image = Build(GetParam().kind, Bytes(GetParam().bodySize, 0x33));
  EXPECT_EQ(image.has_value(), GetParam().builds);
  // A refused body has no image to look at. For one that builds, the library's own sum check must
  // accept the result.
  if (image) {
    EXPECT_TRUE(wire::TransferSumMatches(*image));
  }
}

// For kind 0, 260096 bytes are exactly 127 blocks and leave one block's room for the 28-byte
// trailer. One byte more rounds up to 128 blocks, which fill all 262144 bytes and leave the
// trailer no room, even though the body itself would fit.
INSTANTIATE_TEST_SUITE_P(Cases, PaddedFitTest,
                         ::testing::Values(FitCase{0, 262144 - 2048, true}, FitCase{0, 262144 - 2047, false},
                                           FitCase{0, 262144 - 20, false}, FitCase{0, 262144, false},
                                           FitCase{0, 300000, false}, FitCase{1, 524288 - 2048, true},
                                           FitCase{1, 524288 - 2047, false}));

struct WholeCase {
  std::uint32_t kind;
  std::uint8_t code;
  std::size_t area;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class WholeFormTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeFormTest, NeedsExactlyTheAreaAndCarriesItsSum) {
  const WholeCase& c = GetParam();
  // Seeding with the kind gives kinds that share an area, such as 3 and 103, different bodies.
  const Bytes body = Pattern(c.area, c.kind);
  const auto image = Build(c.kind, body);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), c.area + 6);
  EXPECT_EQ((*image)[0], 0xE9);
  EXPECT_EQ((*image)[1], c.code);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), image->begin() + 2));
  // This form has neither padding nor trailer, so the sum is that of the body alone.
  EXPECT_EQ(wire::ReadLe32(image->data() + 2 + c.area), wire::ByteSum(body));

  // A body one byte short is not padded up to the area, and one byte too many is not cut off; both
  // are refused.
  EXPECT_FALSE(Build(c.kind, Pattern(c.area - 1)));
  EXPECT_FALSE(Build(c.kind, Pattern(c.area + 1)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeFormTest,
                         ::testing::Values(WholeCase{3, 0x23, 2097152}, WholeCase{4, 0x24, 1572864},
                                           WholeCase{6, 0x26, 4194304}, WholeCase{103, 0x33, 2097152},
                                           WholeCase{104, 0x34, 1572864}));

// This form has no area, padding or sum: two leading bytes, then the body at whatever length it
// has. An empty body is accepted and leaves just those two bytes.
TEST(TransferImageTest, PlainFormIsTheBodyAlone) {
  const Bytes body = Pattern(777);
  const auto image = Build(8, body);
  ASSERT_TRUE(image);
  Bytes expected = {0xE9, 0x57};
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(*image, expected);
  EXPECT_EQ(*Build(8, {}), (Bytes{0xE9, 0x57}));
}

TEST(TransferImageTest, UnknownKindsAreRefused) {
  for (std::uint32_t kind : {9u, 50u, 99u, 101u, 106u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(Build(kind, Pattern(100)));
  }
}

TEST(TransferImageTest, FileShorterThanItsHeaderIsRefused) {
  // The kind (8, the plain form) is readable, but the header is not whole.
  Bytes file = ClearUpdateFile(HeaderFor({}, 8), {});
  // 38587 is one byte less than the header, and 600 ends shortly after the kind's four bytes at
  // offset 548. An empty body is valid for kind 8, so only the missing header bytes can cause the
  // refusal.
  for (std::size_t cut : {38587u, 600u, 0u}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(update::BuildTransferImage(std::span(file).first(cut)));
  }
}

TEST(TransferImageTest, TransferCodesFixTheImageLength) {
  for (const auto& kind : wire::kTransferKinds) {
    SCOPED_TRACE(kind.imageKind);
    const auto length = wire::TransferImageLength(kind.transferCode);
    // A plain image is as long as its body, so its code cannot fix a length and the lookup gives
    // none.
    if (kind.form == wire::ImageForm::kPlain) {
      EXPECT_FALSE(length);
    } else {
      ASSERT_TRUE(length);
      EXPECT_EQ(*length, kind.areaSize + 6u);
    }
  }
  EXPECT_EQ(wire::TransferImageLength(0x40), 225286u);
  EXPECT_FALSE(wire::TransferImageLength(0x41));
}

}  // namespace
}  // namespace kx::test
