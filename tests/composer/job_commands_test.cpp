// The job command table and its conversions, without a sink.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "handlers/job_stream.h"
#include "wire/job_commands.h"

namespace kx::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the encoded bytes into a vector, so that they compare with the expected lists and a
// failure prints both sides.
Bytes Of(const JobCommandBytes& c) { return Bytes(c.View().begin(), c.View().end()); }

// Gives the bytes one argument takes on the wire. A kind without a case of its own counts as two
// bytes, the width of a 14-bit value in 7-bit groups; a new kind of another width needs a case
// here, or the length check below fails for the rows that use it.
std::size_t ArgWidth(JobArg kind) {
  switch (kind) {
    case JobArg::kByte:
    case JobArg::kFlags: return 1;
    case JobArg::kPacked35:
    case JobArg::kTextWord: return 5;
    default: return 2;
  }
}

// Every fixed-length row's declared length is its command bytes plus its arguments, and
// no two rows accept the same bytes.
TEST(JobCommandTable, LengthsAddUpAndRowsAreDistinct) {
  // The loop must bind by reference: the last check compares the address of the row, which a copy
  // would not share with the table.
  for (const auto& row : kJobCommands) {
    SCOPED_TRACE(row.name);
    // A command byte has its high bit set and a sub-command has not, the same split that keeps
    // argument bytes below 0x80.
    EXPECT_GE(row.command, 0x80);
    EXPECT_LT(row.sub, 0x80);
    // Length 0 stands for a row without a fixed length, so there is no sum to check; the two range
    // checks above still cover it.
    if (row.length == 0) continue;
    // For example C6 01 with one power is 2 + 2 = 4 bytes, and 88 with two positions is 1 + 5 + 5
    // = 11.
    std::size_t length = row.hasSub ? 2 : 1;
    for (std::size_t i = 0; i < row.argCount; ++i) length += ArgWidth(row.args[i].kind);
    EXPECT_EQ(length, row.length);
    EXPECT_LE(length, kMaxJobCommandLength);
    // An encoded command with zero arguments is found again as this very row.
    std::initializer_list<std::int64_t> zeros = {0, 0, 0, 0};
    const auto encoded = EncodeJobCommand(row.id, zeros, row.sub);
    EXPECT_EQ(encoded.size, row.length);
    // If two rows accepted these bytes, the lookup could return only one of them, and the check
    // would fail for the other.
    EXPECT_EQ(FindJobCommand(encoded.View()), &row);
  }
}

struct Vector {
  const char* what;
  JobCommandBytes got;
  Bytes want;
};

TEST(JobCommandEncoding, EdgeVectors) {
  using I = JobCommandId;
  // Values go out in 7-bit groups, highest first. A relative step is 14-bit two's complement, so
  // -1 is 0x3FFF, sent as 7F 7F. 150 % comes to 24574, which keeps only its low 14 bits: 24574 -
  // 16384 = 8190, sent as 3F 7E. A length of 800 is 6 * 128 + 32, sent as 06 20.
  const Vector cases[] = {
      {"relative X -1 um", EncodeJobCommand(I::kMoveRelX, {-1}), {0x8A, 0x7F, 0x7F}},
      {"relative X +8191 um", EncodeJobCommand(I::kMoveRelX, {8191}), {0x8A, 0x3F, 0x7F}},
      {"100 % laser 1", EncodeJobCommand(I::kMinPower1, {PowerCode(100)}), {0xC6, 0x01, 0x7F, 0x7F}},
      {"0 % laser 1", EncodeJobCommand(I::kMinPower1, {PowerCode(0)}), {0xC6, 0x01, 0x00, 0x00}},
      {"150 % wraps", EncodeJobCommand(I::kMinPower1, {PowerCode(150)}), {0xC6, 0x01, 0x3F, 0x7E}},
      {"move to (-1, 2)", EncodeJobCommand(I::kMoveAbs, {MicronsNearest(-1), MicronsNearest(2)}),
       {0x88, 0x7F, 0x7F, 0x7F, 0x78, 0x18, 0x00, 0x00, 0x00, 0x0F, 0x50}},
      {"element name AB",
       EncodeJobCommand(I::kElementName, {TextWords("AB", 2)[0], TextWords("AB", 2)[1]}),
       {0xF2, 0x02, 0x04, 0x0A, 0x08, 0x40, 0x20, 0x02, 0x01, 0x00, 0x40, 0x20}},
      {"laser nibble 16 in C1 1n", EncodeJobCommand(I::kLayerMaxPowerEx, {0, PowerCodeClamped(130)}, LaserNibble(20)),
       {0xC1, 0x1F, 0x00, 0x7F, 0x7F}},
      {"reference point extra", EncodeJobCommand(I::kRefPointExtra, {0x3220}), {0xCA, 0x30, 0x32, 0x20}},
      {"axis relative move masks the axis", EncodeJobCommand(I::kAxisRelMove, {1000}, 0xC5),
       {0x83, 0x05, 0x00, 0x00, 0x00, 0x07, 0x68}},
      {"length register 15 mm", EncodeJobCommand(I::kLengthRegister, {800, 15, 15}),
       {0xDA, 0x01, 0x06, 0x20, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0x0F}},
  };
  for (const auto& c : cases) EXPECT_EQ(Of(c.got), c.want) << c.what;
}

TEST(JobCommandEncoding, FlagInfoPadsToWholeWords) {
  const std::uint8_t data[5] = {1, 2, 3, 4, 0xC5};
  std::uint8_t out[14];
  // Five data bytes fill two 4-byte words, each sent as five 7-bit groups. That makes 10 payload
  // bytes, the 00 0A of the header, and 4 + 10 = 14 in all, exactly the size of the area.
  ASSERT_EQ(EncodeFlagInfo(data, out), 14u);
  const Bytes got(out, out + 14);
  // 0x01020304, then 0xC5000000 (its top group carries the sign copies of a negative value).
  const Bytes want = {0xF1, 0x05, 0x00, 0x0A, 0x00, 0x08, 0x08, 0x06, 0x04,
                      0x7C, 0x28, 0x00, 0x00, 0x00};
  EXPECT_EQ(got, want);
  const auto* row = FindJobCommand(got);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->id, JobCommandId::kFlagInfo);
  EXPECT_EQ(FlagInfoWord(got, 0), 0x01020304u);
  // The word comes back unsigned: the sign copies in its top group, 7C, must not leak into the
  // result.
  EXPECT_EQ(FlagInfoWord(got, 1), 0xC5000000u);
  EXPECT_EQ(EncodeFlagInfo(data, std::span(out, 13)), 0u) << "too small an area is refused";
}

// One input in millimetres with its micrometres by both conversions. They differ in the last
// digit: -0.0005 gives -1 to the nearest, with halves going away from zero, but 0 when truncated.
struct Conversion {
  double in;
  std::int32_t nearest, truncated;
};

TEST(JobCommandConversions, Micrometres) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
  // before the minus sign applies.
  const Conversion cases[] = {
      {1.2345, 1235, 1234}, {-1.2345, -1235, -1234}, {0.0004, 0, 0}, {1.2349, 1235, 1234},
      {-1.2349, -1235, -1234}, {-0.0005, -1, 0}, {0.0, 0, 0}, {-0.0015, -2, -1},
      // Out of the 32-bit range or not a number: saturated, never undefined.
      {1e12, 2147483647, 2147483647}, {-1e12, -2147483647 - 1, -2147483647 - 1}, {NAN, 0, 0},
      {INFINITY, 2147483647, 2147483647}, {-INFINITY, -2147483647 - 1, -2147483647 - 1},
      // At the edges of the range, where the common path hands over to the saturating one.
      {2147483.6474, 2147483647, 2147483647}, {2147483.6475, 2147483647, 2147483647},
      {2147483.648, 2147483647, 2147483647}, {-2147483.6474, -2147483647, -2147483647},
      {-2147483.6484, -2147483647 - 1, -2147483647 - 1}, {-2147483.6485, -2147483647 - 1, -2147483647 - 1},
      {-2147483.6489, -2147483647 - 1, -2147483647 - 1}, {-2147483.649, -2147483647 - 1, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MicronsNearest(c.in), c.nearest) << c.in;
    EXPECT_EQ(MicronsTruncated(c.in), c.truncated) << c.in;
  }
}

TEST(JobCommandConversions, PowersDelaysIntervals) {
  // 100 % is 16383 and fractions are cut off: 50 % is 8191.5 and becomes 8191. A negative power is
  // not refused but masked to 14 bits, so -1 % becomes 16384 - 163 = 16221; only the clamped form
  // stops at 0 and 16383.
  EXPECT_EQ(PowerCode(50), 8191u);
  EXPECT_EQ(PowerCode(1), 163u);
  EXPECT_EQ(PowerCode(-1), static_cast<std::uint32_t>(-163) & 0x3FFF);
  EXPECT_EQ(PowerCodeClamped(130), 16383u);
  EXPECT_EQ(PowerCodeClamped(-5), 0u);
  EXPECT_EQ(PowerCodeClamped(50), 8191u);
  // Both delay codes multiply by 1000, but only the first limits its input, to 0 to 30000.
  EXPECT_EQ(LaserDelayCode(-5), 0);
  EXPECT_EQ(LaserDelayCode(40000), 30000000);
  EXPECT_EQ(LaserDelay2Code(-5), -5000);
  EXPECT_EQ(LaserDelay2Code(40000), 40000000);
  // The factor is 1000000 with a ceiling of 40000000. A positive interval too small for one unit
  // is raised to 1, while zero, negative and NaN inputs give no value at all.
  EXPECT_EQ(LaserIntervalCode(0.5), 500000);
  EXPECT_EQ(LaserIntervalCode(100), 40000000);
  EXPECT_EQ(LaserIntervalCode(1e-9), 1);
  EXPECT_FALSE(LaserIntervalCode(0).has_value());
  EXPECT_FALSE(LaserIntervalCode(-3).has_value());
  EXPECT_FALSE(LaserIntervalCode(NAN).has_value());
  EXPECT_EQ(SpeedCode(100.0), 100000);
  // Laser numbers start at 1 and the nibble at 0; numbers outside 1 to 16 take the nearest end.
  EXPECT_EQ(LaserNibble(0), 0);
  EXPECT_EQ(LaserNibble(1), 0);
  EXPECT_EQ(LaserNibble(16), 15);
  EXPECT_EQ(LaserNibble(200), 15);
}

TEST(JobCommandParsing, DecodesSignedAndUnsignedArguments) {
  // These are the two ends of the 14-bit signed range. -8192 travels as 40 00, so the decoder must
  // extend the sign to get it back.
  const auto rel = EncodeJobCommand(JobCommandId::kLineRel, {-8192, 8191});
  const auto* row = FindJobCommand(rel.View());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->id, JobCommandId::kLineRel);
  const auto v = DecodeJobArgs(*row, rel.View());
  EXPECT_EQ(v[0], -8192);
  EXPECT_EQ(v[1], 8191);

  const auto abs = EncodeJobCommand(JobCommandId::kMoveAbs, {-1000, 2000});
  const auto a = DecodeJobArgs(*FindJobCommand(abs.View()), abs.View());
  EXPECT_EQ(a[0], -1000);
  EXPECT_EQ(a[1], 2000);

  // C0 and C1: three bytes without a sub-command, four or five with one.
  const Bytes imd2 = {0xC0, 0x3F, 0x7F};
  ASSERT_NE(FindJobCommand(imd2), nullptr);
  EXPECT_EQ(FindJobCommand(imd2)->id, JobCommandId::kImdPower2);
  const Bytes max3 = {0xC0, 0x12, 0x3F, 0x7F};
  EXPECT_EQ(FindJobCommand(max3)->id, JobCommandId::kMaxPowerEx);
  // The length decides here: C1 00 with one more byte is this command, while C1 00 with a layer
  // and a power, five bytes in all, is an extended layer power.
  const Bytes end2 = {0xC1, 0x00, 0x05};
  EXPECT_EQ(FindJobCommand(end2)->id, JobCommandId::kEndPower2);
  // 80 0A with a single value moves one axis; the second value, twelve bytes in all, makes it the
  // pair.
  const Bytes pair = {0x80, 0x0A, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
  EXPECT_EQ(FindJobCommand(pair)->id, JobCommandId::kAxisMovePair);
  // Unknown forms.
  EXPECT_EQ(FindJobCommand(Bytes{0xC6, 0x7E, 0, 0}), nullptr);
  // An absolute move needs eleven bytes, so a known command byte alone is not enough for a match.
  EXPECT_EQ(FindJobCommand(Bytes{0x88, 0, 0}), nullptr);
  EXPECT_EQ(FindJobCommand(Bytes{}), nullptr);
}

}  // namespace
}  // namespace kx::wire

namespace kx::sim {
namespace {

// The simulator keeps a frame in its job stream only when the frame is whole job commands.
TEST(SimJobStream, KnowsJobFrames) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    Bytes frame;
    bool job;
  };
  const Case cases[] = {
      {{0xD8, 0x00, 0x8A, 0x7F, 0x7F, 0xEC}, true},
      {{0xDA, 0x01, 0x06, 0x20, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0x0F, 0xD7}, true},
      {{0x00, 0xD8, 0x00}, false},       // a data byte first
      {{0xD8, 0x00, 0x8A, 0x7F}, false},  // a command cut short
      {{0xD8, 0x01}, false},              // an immediate command only
      {{}, false},
  };
  // The frame sizes all differ (6, 15, 3, 4, 2 and 0), so the size in the message tells which case
  // failed.
  for (const auto& c : cases) EXPECT_EQ(JobStream::IsJobFrame(c.frame), c.job) << c.frame.size();
}

}  // namespace
}  // namespace kx::sim
