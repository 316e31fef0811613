// Every kind of item the reader makes, one command at a time, and the commands it skips.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

#include "job_file_fixtures.h"
#include "jobfile/job_item_parser.h"

namespace kx::test {
namespace {

using jobfile::JobDataItem;
using jobfile::JobItemParser;

// Feeds single commands to JobItemParser and compares the item that comes back with a table row.
// CasesGivingItems splits the table by whether a kind is set, and the halves drive two fixtures:
// one checks values, cut-short commands and trailing bytes, the other that nothing is returned.
// ParseExact stands between the tests and the parser. The parser keeps a position and a pending
// offset half between calls, so the table tests make new parsers, while the two tests at the end
// reuse one on purpose.
struct ItemCase {
  const char* name;
  Bytes command;
  std::optional<std::uint16_t> kind;  // none: the command gives no item
  // Left at zero in rows without a kind, where neither the count nor the values are looked at.
  std::uint16_t count = 0;
  std::array<double, 4> values{};
};

// Power codes are unsigned 14-bit numbers with 16383 as full power, so 8191 gives about 49.997 and
// not exactly 50.
constexpr double Pct(double code) { return code * 100.0 / 16383.0; }

// Coordinates, speeds and laser delays come out as the coded number divided by 1000, so 10000
// gives 10.0, but the Delay row keeps -42 as it is. Short coordinates are 14-bit two's complement:
// -200 is masked to 16184 and must read back as -0.2, 8191 is the largest positive value, and 8192
// already means -8.192. Powers use the same two bytes without a sign.
std::vector<ItemCase> ItemCases() {
  // Axis items hold the axis number, one or two coordinates, and last 2 for a move or 3 for a
  // line. Second byte 02 means X and Y together and is reported as axis 5, with the second
  // coordinate in the third value; for a single axis that value is 0. Bit masks are spread lowest
  // bit first, so 0x0A gives 0, 1, 0, 1 and the mirror byte 0x05 gives 1, 0, 1, 0. Reference
  // points run backwards: 10, 11 and 12 give 2, 1 and 0.
  return {
      {"MoveAbsolute", Cat({{0x88}, P35(10000), P35(-2500)}), 1024, 2, {10.0, -2.5}},
      {"MoveRelative", Cat({{0x89}, P14(100), P14(-200 & 0x3FFF)}), 1024, 2, {0.1, -0.2}},
      {"MoveX", Cat({{0x8A}, P14(-500 & 0x3FFF)}), 1024, 2, {-0.5, 0}},
      {"MoveY", Cat({{0x8B}, P14(8191)}), 1024, 2, {0, 8.191}},
      {"LineAbsolute", Cat({{0xA8}, P35(-1), P35(2000)}), 1025, 2, {-0.001, 2.0}},
      {"LineRelative", Cat({{0xA9}, P14(8192), P14(1)}), 1025, 2, {-8.192, 0.001}},
      {"LineX", Cat({{0xAA}, P14(250)}), 1025, 2, {0.25, 0}},
      {"LineY", Cat({{0xAB}, P14(-1 & 0x3FFF)}), 1025, 2, {0, -0.001}},
      {"AxisMoveAxis1", Cat({{0x80, 0x00}, P35(1000)}), 1027, 4, {1, 1.0, 0, 2}},
      {"AxisMoveAxis2", Cat({{0x80, 0x01}, P35(-250)}), 1027, 4, {2, -0.25, 0, 2}},
      {"AxisMoveXY", Cat({{0x80, 0x02}, P35(1000), P35(2000)}), 1027, 4, {5, 1.0, 2.0, 2}},
      {"AxisMoveAxis3", Cat({{0x80, 0x03}, P35(3000)}), 1027, 4, {3, 3.0, 0, 2}},
      {"AxisMoveAxis4", Cat({{0x80, 0x04}, P35(4000)}), 1027, 4, {4, 4.0, 0, 2}},
      {"AxisLineAxis3", Cat({{0xA0, 0x03}, P35(-1500)}), 1027, 4, {3, -1.5, 0, 3}},
      {"AxisLineXY", Cat({{0xA0, 0x02}, P35(5), P35(-5)}), 1027, 4, {5, 0.005, -0.005, 3}},
      {"AxisMoveXYOneValue", Cat({{0x80, 0x02}, P35(1000)}), std::nullopt},
      {"AxisMoveAbsolute", Cat({{0x80, 0x08}, P35(1000)}), std::nullopt},
      {"AxisMoveCode5", Cat({{0x80, 0x05}, P35(1000)}), std::nullopt},
      {"ImmediatePower1", Cat({{0xC7}, P14(16383)}), 1031, 2, {1, 100.0}},
      {"ImmediatePower2", {0xC0, 0x3F, 0x7F}, 1031, 2, {2, Pct(8191)}},
      {"EndPower1", Cat({{0xC8}, P14(163)}), 1032, 2, {1, Pct(163)}},
      {"EndPower2", Cat({{0xC1}, P14(0)}), 1032, 2, {2, 0}},
      {"ExtendedMinPowerIsNoImmediatePower", {0xC0, 0x00, 0x3F, 0x7F}, std::nullopt},
      {"ExtendedLayerPowerIsNoEndPower", {0xC1, 0x11, 0x05, 0x7F, 0x7F}, std::nullopt},
      {"MinPower1", {0xC6, 0x01, 0x7F, 0x7F}, 780, 2, {1, 100.0}},
      {"MinPower2", Cat({{0xC6, 0x21}, P14(8191)}), 780, 2, {2, Pct(8191)}},
      {"MaxPower1", Cat({{0xC6, 0x02}, P14(100)}), 781, 2, {1, Pct(100)}},
      {"MaxPower2", Cat({{0xC6, 0x22}, P14(16383)}), 781, 2, {2, 100.0}},
      {"LaserInterval", Cat({{0xC6, 0x10}, P35(250000)}), 1026, 1, {0.25}},
      {"Delay", Cat({{0xC6, 0x11}, P35(-42)}), 1030, 1, {-42}},
      {"LaserOnDelay1", Cat({{0xC6, 0x12}, P35(1500)}), 772, 1, {1.5}},
      {"LaserOffDelay1", Cat({{0xC6, 0x13}, P35(2500)}), 773, 1, {2.5}},
      {"LaserOnDelay2", Cat({{0xC6, 0x15}, P35(7)}), 775, 1, {0.007}},
      {"LaserOffDelay2", Cat({{0xC6, 0x16}, P35(-7)}), 776, 1, {-0.007}},
      {"LayerMinPower1", Cat({{0xC6, 0x31, 0x05}, P14(16383)}), 257, 3, {5, 1, 100.0}},
      {"LayerMinPower2", Cat({{0xC6, 0x41, 0x06}, P14(1)}), 257, 3, {6, 2, Pct(1)}},
      {"LayerMaxPower1", Cat({{0xC6, 0x32, 0x07}, P14(2)}), 258, 3, {7, 1, Pct(2)}},
      {"LayerMaxPower2", Cat({{0xC6, 0x42, 0x7F}, P14(3)}), 258, 3, {127, 2, Pct(3)}},
      {"ThroughPower1", Cat({{0xC6, 0x50}, P14(4000)}), 774, 2, {1, Pct(4000)}},
      {"ThroughPower2", Cat({{0xC6, 0x51}, P14(5000)}), 774, 2, {2, Pct(5000)}},
      {"OtherPowerSub", Cat({{0xC6, 0x03}, P14(5000)}), std::nullopt},
      {"AxisSpeed", Cat({{0xC9, 0x03}, P35(25000)}), 1028, 1, {25.0}},
      {"LayerSpeed", Cat({{0xC9, 0x04, 0x07}, P35(12500)}), 256, 2, {7, 12.5}},
      {"ForcedEngravingSpeed", Cat({{0xC9, 0x05}, P35(300000)}), 1029, 1, {300.0}},
      {"WorkMode0", {0xCA, 0x01, 0x00}, 768, 1, {0}},
      {"WorkMode4", {0xCA, 0x01, 0x04}, 768, 1, {4}},
      {"WorkMode5IsNothing", {0xCA, 0x01, 0x05}, std::nullopt},
      {"LayerDeviceOff", {0xCA, 0x01, 0x10}, 770, 1, {0}},
      {"LayerDeviceOn", {0xCA, 0x01, 0x11}, 770, 1, {1}},
      {"BlowerOff", {0xCA, 0x01, 0x12}, 771, 1, {0}},
      {"BlowerOn", {0xCA, 0x01, 0x13}, 771, 1, {1}},
      {"SecondLaserOffsetOff", {0xCA, 0x01, 0x30}, 13, 1, {0}},
      {"SecondLaserOffsetOn", {0xCA, 0x01, 0x31}, 13, 1, {1}},
      {"LayerNumber", {0xCA, 0x02, 0x09}, 769, 1, {9}},
      {"LaserTubes", {0xCA, 0x03, 0x02}, 777, 2, {0, 1}},
      {"LayerColour", Cat({{0xCA, 0x06, 0x03}, P35(0x00FF00)}), 259, 2, {3, 65280}},
      {"ExtensionIo", {0xCA, 0x10, 0x0A}, 778, 4, {0, 1, 0, 1}},
      {"LayerCount", {0xCA, 0x22, 0x04}, 260, 1, {4}},
      {"MapZ1", {0xCA, 0x40, 0x01}, 7, 1, {1}},
      {"MapZ3", {0xCA, 0x40, 0x02}, 7, 1, {3}},
      {"MapZ0", {0xCA, 0x40, 0x05}, 7, 1, {0}},
      {"MapZ2", {0xCA, 0x40, 0x06}, 7, 1, {2}},
      {"MapU1", {0xCA, 0x40, 0x03}, 8, 1, {1}},
      {"MapU3", {0xCA, 0x40, 0x04}, 8, 1, {3}},
      {"MapU0", {0xCA, 0x40, 0x07}, 8, 1, {0}},
      {"MapU2", {0xCA, 0x40, 0x08}, 8, 1, {2}},
      {"Map9IsNothing", {0xCA, 0x40, 0x09}, std::nullopt},
      {"JobEnd", {0xD7}, 6, 0, {}},
      {"StartProcess", {0xD8, 0x00}, 2, 0, {}},
      {"RefPoint10", {0xD8, 0x10}, 0, 1, {2}},
      {"RefPoint11", {0xD8, 0x11}, 0, 1, {1}},
      {"RefPoint12", {0xD8, 0x12}, 0, 1, {0}},
      {"AbsoluteProcessing", {0xE6, 0x01}, 1, 0, {}},
      {"BlockEnd", {0xE7, 0x00}, 779, 0, {}},
      {"TopLeft", Cat({{0xE7, 0x03}, P35(1000), P35(-2000)}), 4, 2, {1.0, -2.0}},
      {"BottomRight", Cat({{0xE7, 0x07}, P35(300000), P35(200000)}), 5, 2, {300.0, 200.0}},
      {"DocumentMinimum", Cat({{0xE7, 0x50}, P35(1), P35(2)}), 9, 2, {0.001, 0.002}},
      {"DocumentMaximum", Cat({{0xE7, 0x51}, P35(3), P35(4)}), 10, 2, {0.003, 0.004}},
      {"ArrayMinimum", Cat({{0xE7, 0x13}, P35(5), P35(6)}), 513, 2, {0.005, 0.006}},
      {"ArrayMaximum", Cat({{0xE7, 0x17}, P35(7), P35(8)}), 514, 2, {0.007, 0.008}},
      {"ArrayStep", Cat({{0xE7, 0x23}, P35(-9), P35(10)}), 515, 2, {-0.009, 0.010}},
      // Pen and laser offsets holding both coordinates (the composer's one-axis form is
      // tested below).
      {"PenOffsetBothAxes", Cat({{0xE7, 0x54}, P35(1500), P35(-2500)}), 11, 2, {1.5, -2.5}},
      {"LaserOffsetBothAxes", Cat({{0xE7, 0x55}, P35(1), P35(2)}), 12, 2, {0.001, 0.002}},
      {"FeedRepeat", Cat({{0xE7, 0x06}, P35(3), P35(1500)}), 3, 2, {3, 1.5}},
      {"ArrayRepeat", Cat({{0xE7, 0x08}, P14(2), P14(3), P35(10000), P35(20000)}), 517, 4,
       {2, 3, 10.0, 20.0}},
      {"ArrayMirror", {0xE7, 0x24, 0x05}, 516, 4, {1, 0, 1, 0}},
      {"LayerMinimum", Cat({{0xE7, 0x52, 0x04}, P35(1000), P35(2000)}), 261, 3, {4, 1.0, 2.0}},
      {"LayerMaximum", Cat({{0xE7, 0x53, 0x05}, P35(-1000), P35(0)}), 262, 3, {5, -1.0, 0}},
      {"ArrayStart", {0xEA, 0x03}, 512, 1, {3}},
      {"ArrayEnd", {0xEB}, 518, 0, {}},
      {"TemporaryEnd", {0xEC}, 1033, 0, {}},
      // Commands of the set that the reader passes over.
      {"AxisMoveXYExtended", Cat({{0x82, 0x00}, P35(1), P35(2)}), std::nullopt},
      {"AxisRelativeMove", Cat({{0x83, 0x01}, P35(1)}), std::nullopt},
      {"AxisLineXYExtended", Cat({{0xA2, 0x08}, P35(1), P35(2)}), std::nullopt},
      {"AxisRelativeLine", Cat({{0xA3, 0x01}, P35(1)}), std::nullopt},
      {"RefPointExtra", {0xCA, 0x30, 0x32, 0x20}, std::nullopt},
      {"Output", Cat({{0xCA, 0x52}, P35(1), P35(2)}), std::nullopt},
      {"WaitInput", Cat({{0xCA, 0x53}, P35(1), P35(2)}), std::nullopt},
      {"LengthRegister", Cat({{0xDA, 0x01}, P14(800), P35(15), P35(15)}), std::nullopt},
      {"CountedElementStart", {0xE3, 0x01}, std::nullopt},
      {"CountedElementEnd", {0xE4}, std::nullopt},
      {"ZeroAxis", {0xE7, 0x39, 0x00}, std::nullopt},
      {"CurrentElement", {0xE7, 0x60, 0x01}, std::nullopt},
      {"LayerMinimumSecondForm", Cat({{0xE7, 0x61, 0x04}, P35(1), P35(2)}), std::nullopt},
      {"ElementFlag", {0xF0}, std::nullopt},
      {"MaterialLayer", {0xF1, 0x08, 0x07}, std::nullopt},
      {"FlagInformation", Cat({{0xF1, 0x05}, P14(5), P35(0x01020304)}), std::nullopt},
      {"ElementIndex", {0xF2, 0x00, 0x01}, std::nullopt},
      {"AboveTheSet", {0xED, 0x01}, std::nullopt},
  };
}

// Each row lands in exactly one of the two suites, so a new row is picked up by setting or
// omitting its kind. Rows are copied out because the table is a temporary that ends with the loop.
std::vector<ItemCase> CasesGivingItems(bool giving) {
  std::vector<ItemCase> out;
  for (auto& c : ItemCases())
    if (c.kind.has_value() == giving) out.push_back(c);
  return out;
}

// Two fixtures are needed because googletest runs every test of a fixture with every value given
// to it, and the tests of this one dereference the kind.
class ItemTableTest : public ::testing::TestWithParam<ItemCase> {};
class NoItemTest : public ::testing::TestWithParam<ItemCase> {};

// The command in a heap block of its exact size, so that a read past its end is caught.
std::optional<JobDataItem> ParseExact(JobItemParser& parser, const Bytes& command) {
  // The parser comes in by reference, so the caller decides whether the position and a pending
  // offset half carry over from an earlier command.
  auto copy = std::make_unique<std::uint8_t[]>(command.size());
  std::copy(command.begin(), command.end(), copy.get());
  return parser.ParseJobCommand(std::span<const std::uint8_t>(copy.get(), command.size()));
}

TEST_P(NoItemTest, CommandGivesNoItem) {
  JobItemParser parser;
  const auto item = ParseExact(parser, GetParam().command);
  // The message reads the item only when the check fails, which is just when there is one.
  EXPECT_FALSE(item.has_value()) << "kind " << item->kind;
}

TEST_P(ItemTableTest, CommandGivesItsItem) {
  const ItemCase& c = GetParam();
  // A new parser stands at 0, 0, so a relative move reports its own distance: the MoveX row gives
  // -0.5 and an unchanged Y of 0.
  JobItemParser parser;
  const auto item = ParseExact(parser, c.command);
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->kind, *c.kind);
  // A wrong count stops the test here, before it is taken as settled how many values may be
  // compared.
  ASSERT_EQ(item->valueCount, c.count);
  for (std::size_t i = 0; i < c.count; ++i) EXPECT_DOUBLE_EQ(item->values[i], c.values[i]) << "value " << i + 1;
}

// A command cut short of its layout gives no item and leaves the position alone; with the
// command in a block of its exact size, any read past the end is caught by the sanitizer.
TEST_P(ItemTableTest, TruncatedCommandGivesNothing) {
  const ItemCase& c = GetParam();
  // Lengths run from one byte to one short of the whole, so for one-byte commands such as D7 the
  // loop does not run at all.
  for (std::size_t n = 1; n < c.command.size(); ++n) {
    // Made anew for each length, so a position other than zero can only come from the cut just
    // parsed.
    JobItemParser parser;
    const Bytes cut(c.command.begin(), c.command.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(ParseExact(parser, cut).has_value()) << n << " bytes";
    EXPECT_EQ(parser.ReaderX(), 0.0);
    EXPECT_EQ(parser.ReaderY(), 0.0);
  }
}

// Bytes after the layout are ignored: the item is the same.
TEST_P(ItemTableTest, TrailingDataBytesChangeNothing) {
  const ItemCase& c = GetParam();
  // One parser for both calls would add relative moves up: the second MoveX of -0.5 would report
  // -1.0 and differ for a reason that has nothing to do with the extra byte.
  JobItemParser plain;
  JobItemParser longer;
  Bytes extended = c.command;
  // The added byte is below 0x80, so it counts as data of the same command and does not begin
  // another one.
  extended.push_back(0x00);
  const auto a = ParseExact(plain, c.command);
  const auto b = ParseExact(longer, extended);
  // The three-byte C0 and C1 are told from their extended forms by length alone.
  if (c.command[0] == 0xC0 || c.command[0] == 0xC1) {
    // With the extra byte, C0 3F 7F becomes the four-byte C0 3F 7F 00, which has the length of the
    // extended form and so gives no item.
    EXPECT_FALSE(b.has_value());
    return;
  }
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->kind, a->kind);
  for (std::size_t i = 0; i < c.count; ++i) EXPECT_DOUBLE_EQ(b->values[i], a->values[i]);
}

INSTANTIATE_TEST_SUITE_P(AllRows, ItemTableTest, ::testing::ValuesIn(CasesGivingItems(true)),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Skipped, NoItemTest, ::testing::ValuesIn(CasesGivingItems(false)),
                         [](const auto& p) { return std::string(p.param.name); });

// Moves and lines share one position and report it absolute.
TEST(ItemPositionTest, MovesAndLinesAccumulateOnePosition) {
  // A single parser takes the whole sequence, since the position carried between commands is what
  // is tested.
  JobItemParser parser;
  const Bytes commands[] = {
      Cat({{0x88}, P35(10000), P35(-2500)}),
      Cat({{0x8A}, P14(-500 & 0x3FFF)}),
      Cat({{0xA9}, P14(1000), P14(1000)}),
      Cat({{0xAB}, P14(-8192 & 0x3FFF)}),
      Cat({{0xA8}, P35(0), P35(0)}),
  };
  // The X move takes 10.0 to 9.5, the relative line adds 1.0 to both axes, and the Y line takes
  // 8.192 off -1.5 to reach -9.692. The last line is absolute and must replace the position, not
  // add to it.
  const double expected[][2] = {{10.0, -2.5}, {9.5, -2.5}, {10.5, -1.5}, {10.5, -9.692}, {0, 0}};
  const std::uint16_t kinds[] = {1024, 1024, 1025, 1025, 1025};
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    const auto item = ParseExact(parser, commands[i]);
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(item->kind, kinds[i]);
    // Repeated adding of decimal fractions may leave rounding errors, so the sums are compared
    // with a small tolerance and not as exact doubles.
    EXPECT_NEAR(item->values[0], expected[i][0], 1e-12) << i;
    EXPECT_NEAR(item->values[1], expected[i][1], 1e-12) << i;
  }
}

// The composer writes a pen or laser offset as an X command and a Y command; the pair
// gives one item, and a half without its partner gives none.
TEST(ItemOffsetTest, PerAxisPairGivesOneItem) {
  // The third command byte picks the axis, 00 for X and 01 for Y, and one coordinate follows. The
  // item appears only with the Y command, which supplies the second value.
  struct Case {
    const char* name;
    std::vector<Bytes> commands;
    std::optional<std::uint16_t> kind;  // of the last command's item
    double x = 0, y = 0;
  };
  // A waiting X half is matched by kind, so a pen X followed by a laser Y gives nothing. It also
  // lasts only until the next command: in the Interrupted row a single F0, which gives no item
  // itself, is enough to drop it.
  const Case cases[] = {
      {"PenPair", {Cat({{0xE7, 0x54, 0x00}, P35(1500)}), Cat({{0xE7, 0x54, 0x01}, P35(-2500)})}, 11, 1.5, -2.5},
      {"LaserPair", {Cat({{0xE7, 0x55, 0x00}, P35(1)}), Cat({{0xE7, 0x55, 0x01}, P35(2)})}, 12, 0.001, 0.002},
      {"YAlone", {Cat({{0xE7, 0x54, 0x01}, P35(1)})}, std::nullopt},
      {"XAlone", {Cat({{0xE7, 0x54, 0x00}, P35(1)})}, std::nullopt},
      {"MixedKinds", {Cat({{0xE7, 0x54, 0x00}, P35(1)}), Cat({{0xE7, 0x55, 0x01}, P35(2)})}, std::nullopt},
      {"Interrupted",
       {Cat({{0xE7, 0x54, 0x00}, P35(1)}), {0xF0}, Cat({{0xE7, 0x54, 0x01}, P35(2)})},
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Without a new parser here, the X half left over from XAlone could reach the case after it.
    JobItemParser parser;
    std::optional<JobDataItem> last;
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      last = ParseExact(parser, c.commands[i]);
      // Commands before the last must stay silent, otherwise a pair would report its offset twice,
      // first with one half missing.
      if (i + 1 < c.commands.size()) {
        EXPECT_FALSE(last) << c.name << " command " << i;
      }
    }
    if (!c.kind) {
      EXPECT_FALSE(last) << c.name;
      continue;
    }
    ASSERT_TRUE(last) << c.name;
    EXPECT_EQ(last->kind, *c.kind) << c.name;
    EXPECT_EQ(last->valueCount, 2) << c.name;
    EXPECT_DOUBLE_EQ(last->values[0], c.x) << c.name;
    EXPECT_DOUBLE_EQ(last->values[1], c.y) << c.name;
  }
}

}  // namespace
}  // namespace kx::test
