// Byte-exact job commands, as the file sink writes them: every case composes a job file
// through the exported functions and compares its clear bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "composing_calls.h"
#include "job_file_helpers.h"

namespace kx::test {
namespace {

// Many cases begin with this move to give the job a known position, so that the bytes after it
// show which form the next command takes.
const Bytes kFirstMove = {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // the absolute move to (0, 0)
// The body when no command is written. With status 1 the call was refused; with status 0 it was
// accepted but had nothing to write, as for a laser interval of zero.
const Bytes kNothing = {};

// One job and what it must leave in the file. The body excludes the tail, which is checked through
// the length alone, so a row that succeeds and draws nothing can leave out the last two fields.
struct VectorCase {
  const char* name;
  // Runs between the start and the end of the job file. Only the returned value is checked:
  // statuses of earlier calls in a sequence are dropped, and cases that test several calls join
  // their statuses with a bitwise or, so that one failure is enough to show.
  std::function<std::uint32_t()> calls;  // returns the status of the call under test
  Bytes body;
  std::uint32_t status = 0;
  // The drawn length that the end command writes to the length register, in whole millimetres. It
  // is the sum of the X and Y steps, not the diagonal: the line from (0, 0) to (1, 2) counts 3,
  // not 2.24. The fraction of 8.192 is dropped, giving 8.
  std::uint32_t lengthMm = 0;
};

// GoogleTest finds this function through the namespace of the type, so it must stay beside
// VectorCase. Without it, a failing case would be printed as raw bytes of the struct.
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

// Needs no set-up of its own, since ComposeFile starts and ends a fresh job for each case. The
// four tables below all run through this one fixture.
class JobFileVectors : public ::testing::TestWithParam<VectorCase> {};

// The checks do not stop at the first failure, so a wrong command shows its status, bytes and
// length together. Refused calls take the same path: the job must still end normally with a valid
// tail after them.
TEST_P(JobFileVectors, WritesExactly) {
  const VectorCase& c = GetParam();
  const Composed got = ComposeFile(c.calls);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.body, c.body);
  EXPECT_EQ(got.tail, JobTail(c.lengthMm));
}

// GoogleTest builds the test's name from this, so a case name may hold only letters, digits and
// underscores and must be unique within its table.
std::string CaseName(const ::testing::TestParamInfo<VectorCase>& info) { return info.param.name; }

// ---- Motion and structure ------------------------------------------------------------

const VectorCase kMotion[] = {
    {"FirstMoveIsAbsoluteEvenToOrigin", [] { return KX_wMoveTo(0, 0); }, kFirstMove},
    {"MoveToSamePointWritesZeroStep",
     [] {
       // A move without distance is still written, as 89 with two zero steps, unlike the line in
       // the next case.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(0, 0);
     },
     Cat({kFirstMove, {0x89, 0, 0, 0, 0}})},
    {"LineToSamePointWritesNothing",
     [] {
       // A line of no length is accepted with status 0 but leaves no bytes and adds nothing to the
       // length.
       KX_wMoveTo(0, 0);
       return KX_wLineTo(0, 0);
     },
     kFirstMove},
    {"StepOf8191umIsRelative",
     [] {
       // 8191 is 0x1FFF, the largest positive 14-bit step, sent as 3F 7F. Only X changes, so the
       // short form 8A with a single step is enough.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(8.191, 0);
     },
     Cat({kFirstMove, {0x8A, 0x3F, 0x7F}})},
    {"StepOf8192umIsAbsolute",
     [] {
       // One micrometre more no longer fits a signed 14-bit step, so the move goes out as 88 with
       // both positions in full.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(8.192, 0);
     },
     Cat({kFirstMove, {0x88}, P35(8192), P35(0)})},
    {"NegativeStepOf8192umIsAbsolute",
     [] {
       // -8192 would still fit 14 bits in two's complement, but the relative form is used only up
       // to 8191 in either direction. A8 is the line's counterpart of 88.
       KX_wMoveTo(0, 0);
       return KX_wLineTo(-8.192, 0);
     },
     Cat({kFirstMove, {0xA8}, P35(-8192), P35(0)}), 0, 8},
    {"HalfMicrometreRoundsAwayFromZero",
     [] {
       // -0.5 micrometres becomes -1, sent as 7F 7F. Truncation would give 0 and the zero step 89
       // instead.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(-0.0005, 0);
     },
     Cat({kFirstMove, {0x8A, 0x7F, 0x7F}})},
    {"DiagonalRelativeMove",
     [] {
       // With both axes changing, 89 carries X and then Y: 1000 is 7 * 128 + 104, sent as 07 68,
       // and -1000 is sent as 78 18.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(1, -1);
     },
     Cat({kFirstMove, {0x89, 0x07, 0x68, 0x78, 0x18}})},
    {"RelativeMoveInYOnly",
     [] {
       // 8B is the short form for Y alone; 500 is 3 * 128 + 116, sent as 03 74.
       KX_wMoveTo(0, 0);
       return KX_wMoveTo(0, 0.5);
     },
     Cat({kFirstMove, {0x8B, 0x03, 0x74}})},
    {"LinesCountTheirLength",
     [] {
       // The first line is 10000 micrometres, too far for a relative step, so it is absolute. The
       // second changes only Y by 5000 and fits AB with 27 08. Together they draw 10 + 5 = 15 mm.
       KX_wMoveTo(0, 0);
       KX_wLineTo(10, 0);
       return KX_wLineTo(10, 5);
     },
     Cat({kFirstMove, {0xA8}, P35(10000), P35(0), {0xAB, 0x27, 0x08}}), 0, 15},
    {"LineRightAfterStartIsRelativeToOrigin", [] { return KX_wLineTo(1, 2); },
     {0xA9, 0x07, 0x68, 0x0F, 0x50}, 0, 3},
    {"MovesAddNoLength",
     [] {
       // Both moves are 100 mm per axis and therefore absolute; the expected length stays at its
       // default of 0.
       KX_wMoveTo(100, 100);
       return KX_wMoveTo(0, 0);
     },
     Cat({{0x88}, P35(100000), P35(100000), {0x88}, P35(0), P35(0)})},
    // Positions beyond the 32-bit range saturate; their difference is taken without
    // wrapping, so the step is not mistaken for a small one.
    {"FarApartPositionsDoNotWrapIntoASmallStep",
     [] {
       // The saturated positions lie 4294967295 micrometres apart. In 32-bit arithmetic that
       // difference would come out as a step of 1 and be sent as a relative move.
       KX_wMoveTo(1e12, 0);
       return KX_wMoveTo(-1e12, 0);
     },
     Cat({{0x88}, P35(2147483647), P35(0), {0x88}, P35(-2147483647 - 1), P35(0)})},
    {"ProcessCornersAreTruncated",
     [] {
       // The corners use the truncating conversion: 1.2349 gives 1234 where rounding would give
       // 1235, and -0.0009 gives 0, not -1.
       KX_wSetProcessTopLeft(1.2349, -1.2349);
       return KX_wSetProcessBottomRight(-0.0009, 2.0);
     },
     Cat({{0xE7, 0x03}, P35(1234), P35(-1234), {0xE7, 0x07}, P35(0), P35(2000)})},
    {"StructureCommands",
     [] {
       return KX_wStrtProcess() | KX_wSetAbsProcess() | KX_wSetBlockEnd() | KX_wTempEnd();
     },
     {0xD8, 0x00, 0xE6, 0x01, 0xE7, 0x00, 0xEC}},
};
// The cases run under names such as Motion/JobFileVectors.WritesExactly/LinesCountTheirLength, so
// one table or one case can be selected with a filter.
INSTANTIATE_TEST_SUITE_P(Motion, JobFileVectors, ::testing::ValuesIn(kMotion), CaseName);

// ---- Layer, speed and power settings ---------------------------------------------------

const VectorCase kSettings[] = {
    {"LayerMinPowerLaser2", [] { return KX_wPListMinP(3, 2, 50); }, {0xC6, 0x41, 0x03, 0x3F, 0x7F}},
    {"LayerMaxPowerLaser1", [] { return KX_wPListMaxP(3, 1, 100); }, {0xC6, 0x32, 0x03, 0x7F, 0x7F}},
    {"LayerMinPowerLaser1", [] { return KX_wPListMinP(0, 1, 1); }, {0xC6, 0x31, 0x00, 0x01, 0x23}},
    {"LayerMaxPowerLaser2Wraps", [] { return KX_wPListMaxP(1, 2, 150); }, {0xC6, 0x42, 0x01, 0x3F, 0x7E}},
    {"ExtendedLayerPowerClampsLaserAndPower", [] { return KX_wPListMaxPEx(0, 20, 130); },
     {0xC1, 0x1F, 0x00, 0x7F, 0x7F}},
    {"ExtendedLayerPowerClampsNegative", [] { return KX_wPListMinPEx(5, 0, -10); }, {0xC1, 0x00, 0x05, 0x00, 0x00}},
    {"MinPowerExLaser0IsLaser1", [] { return KX_wSetMinPowerEx(0, 50); }, {0xC0, 0x00, 0x3F, 0x7F}},
    {"MaxPowerExLaser3", [] { return KX_wSetMaxPowerEx(3, 1); }, {0xC0, 0x12, 0x01, 0x23}},
    {"ThroughPowerExLaser16", [] { return KX_wSetThroughPowerEx(16, 100); }, {0xC0, 0x2F, 0x7F, 0x7F}},
    {"ThroughPowerExDoesNotClampPower", [] { return KX_wSetThroughPowerEx(2, 150); }, {0xC0, 0x21, 0x3F, 0x7E}},
    {"LayerNumberClampedTo127", [] { return KX_wSetLayerNum(200); }, {0xCA, 0x02, 0x7F}},
    {"WorkModeOutOfRangeIs0", [] { return KX_wSetWorkMode(7); }, {0xCA, 0x01, 0x00}},
    {"WorkMode3", [] { return KX_wSetWorkMode(3); }, {0xCA, 0x01, 0x03}},
    {"LayerDevice1", [] { return KX_wSetLayerDevice(1); }, {0xCA, 0x01, 0x11}},
    {"LayerDeviceOther", [] { return KX_wSetLayerDevice(-1); }, {0xCA, 0x01, 0x10}},
    {"BlowerOn", [] { return KX_wSetLayerBlower(5); }, {0xCA, 0x01, 0x13}},
    {"BlowerOff", [] { return KX_wSetLayerBlower(0); }, {0xCA, 0x01, 0x12}},
    {"LaserOnNegativeClampsToZero", [] { return KX_wLaserOn(-5); }, {0xC6, 0x12, 0, 0, 0, 0, 0}},
    {"LaserOnClampsTo30000", [] { return KX_wLaserOn(40000); }, Cat({{0xC6, 0x12}, P35(30000000)})},
    {"LaserOff", [] { return KX_wLaserOff(1.5); }, Cat({{0xC6, 0x13}, P35(1500)})},
    {"LaserOn2NotClamped", [] { return KX_wLaserOn2(-5); }, Cat({{0xC6, 0x15}, P35(-5000)})},
    {"LaserOff2NotClamped", [] { return KX_wLaserOff2(40000); }, Cat({{0xC6, 0x16}, P35(40000000)})},
    {"IntervalHalf", [] { return KX_wSetLaserInterval(0.5); }, Cat({{0xC6, 0x10}, P35(500000)})},
    {"IntervalAtMost40", [] { return KX_wSetLaserInterval(100); }, Cat({{0xC6, 0x10}, P35(40000000)})},
    {"IntervalTinyIsOne", [] { return KX_wSetLaserInterval(1e-9); }, Cat({{0xC6, 0x10}, P35(1)})},
    {"IntervalZeroWritesNothing", [] { return KX_wSetLaserInterval(0); }, kNothing},
    {"IntervalNaNWritesNothing", [] { return KX_wSetLaserInterval(std::nan("")); }, kNothing},
    {"ImmediatePowerFirstOnly", [] { return KX_ExwSetImdPower(10, 20, 0); }, {0xC7, 0x0C, 0x66}},
    {"EndPowerBoth", [] { return KX_ExwSetEndPower(10, 20, 1); }, {0xC8, 0x0C, 0x66, 0xC1, 0x19, 0x4C}},
    {"MinPowerBoth", [] { return KX_ExwSetMinPower(100, 50, 1); }, {0xC6, 0x01, 0x7F, 0x7F, 0xC6, 0x21, 0x3F, 0x7F}},
    {"MaxPowerBoth", [] { return KX_ExwSetMaxPower(0, 0, -1); }, {0xC6, 0x02, 0, 0, 0xC6, 0x22, 0, 0}},
    {"ThroughPowerLaser2", [] { return KX_wSetThroughPower(2, 100); }, {0xC6, 0x51, 0x7F, 0x7F}},
    {"ThroughPowerLaser1", [] { return KX_wSetThroughPower(1, 0); }, {0xC6, 0x50, 0, 0}},
    {"MaterialLayerClampedUp", [] { return KX_wSetMatLayer(0); }, {0xF1, 0x08, 0x01}},
    {"MaterialLayerClampedDown", [] { return KX_wSetMatLayer(99); }, {0xF1, 0x08, 0x32}},
    {"RefPointMode2", [] { return KX_wSetRefPointMode(2); }, {0xD8, 0x10}},
    {"RefPointMode1", [] { return KX_wSetRefPointMode(1); }, {0xD8, 0x11}},
    {"RefPointModeOther", [] { return KX_wSetRefPointMode(7); }, {0xD8, 0x12}},
    {"LayerSpeed", [] { return KX_wPListVel(4, 100.5); }, Cat({{0xC9, 0x04, 0x04}, P35(100500)})},
    {"AxisSpeed", [] { return KX_wSetAxisVel(10); }, Cat({{0xC9, 0x03}, P35(10000)})},
    {"ForcedEngravingSpeed", [] { return KX_wSetForceEngVel(2.5); }, Cat({{0xC9, 0x05}, P35(2500)})},
    {"LayerColourUnchanged", [] { return KX_wPListColor(1, 0xFFFFFFFFu); },
     {0xCA, 0x06, 0x01, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    {"LayerCount", [] { return KX_wPListMaxLayer(12); }, {0xCA, 0x22, 0x0C}},
    {"LaserTubes", [] { return KX_wEnLaserTube(1, 0); }, {0xCA, 0x03, 0x01}},
    {"LaserTubesEx", [] { return KX_wEnLaserTubeEx(0, 1, 0, 1); }, {0xCA, 0x03, 0x0A}},
    {"ExtensionIo", [] { return KX_wEnExIO(1, -1, 2, 3); }, {0xCA, 0x10, 0x0F}},
    // Refused: nothing written.
    {"LayerPowerLaser3Refused", [] { return KX_wPListMinP(1, 3, 50); }, kNothing, 1},
    {"LayerPowerLaser0Refused", [] { return KX_wPListMaxP(1, 0, 50); }, kNothing, 1},
    {"ThroughPowerLaser3Refused", [] { return KX_wSetThroughPower(3, 50); }, kNothing, 1},
    {"LayerSpeedLayer128Refused", [] { return KX_wPListVel(128, 1); }, kNothing, 1},
    {"LayerPowerLayer200Refused", [] { return KX_wPListMinP(200, 1, 1); }, kNothing, 1},
    {"ExtendedLayerPowerLayer128Refused", [] { return KX_wPListMinPEx(128, 1, 1); }, kNothing, 1},
    {"LayerColourLayer255Refused", [] { return KX_wPListColor(255, 1); }, kNothing, 1},
    {"LayerCount128Refused", [] { return KX_wPListMaxLayer(128); }, kNothing, 1},
};
// The settings differ in how they treat bad input, and callers see the difference: KX_wSetLayerNum
// turns 200 into 127 and succeeds, while the per-layer speed, power and colour calls return 1 from
// layer 128 on and write nothing. A layer is one data byte, which holds at most 127.
INSTANTIATE_TEST_SUITE_P(Settings, JobFileVectors, ::testing::ValuesIn(kSettings), CaseName);

// ---- Arrays and elements -----------------------------------------------------------------

const Bytes kWordsAB = {0x04, 0x0A, 0x08, 0x40, 0x20, 0x02, 0x01, 0x00, 0x40, 0x20};  // "AB" padded

// Repeat counts are 14-bit values in two bytes: 0 is written as 1, 16383 as 7F 7F, and 16384 is
// refused. Element indexes end at 9, but KX_wSetElementIndex clamps a larger one while the calls
// for the highest index refuse it. Names are padded with spaces to eight characters, two words of
// five wire bytes each.
const VectorCase kArrays[] = {
    {"RepeatZeroCountsWrittenAsOne", [] { return KX_wArrayRepeat(0, 0, 10, 5); },
     Cat({{0xE7, 0x08, 0x00, 0x01, 0x00, 0x01}, P35(10000), P35(5000)})},
    {"RepeatLargestCount", [] { return KX_wArrayRepeat(16383, 2, -1.0009, 0); },
     Cat({{0xE7, 0x08, 0x7F, 0x7F, 0x00, 0x02}, P35(-1000), P35(0)})},
    {"RepeatCountAbove14BitsRefused", [] { return KX_wArrayRepeat(16384, 1, 1, 1); }, kNothing, 1},
    {"Mirror", [] { return KX_wArrayMirror(1, 0, 1, 0); }, {0xE7, 0x24, 0x05}},
    {"Start", [] { return KX_wArrayStrt(5); }, {0xEA, 0x05}},
    {"Start128Refused", [] { return KX_wArrayStrt(128); }, kNothing, 1},
    {"Step", [] { return KX_wArrayAdd(1.0009, -2); }, Cat({{0xE7, 0x23}, P35(1000), P35(-2000)})},
    {"Bounds",
     [] { return KX_wArrayMinPoint(1, 2) | KX_wArrayMaxPoint(3, 4); },
     Cat({{0xE7, 0x13}, P35(1000), P35(2000), {0xE7, 0x17}, P35(3000), P35(4000)})},
    {"End", [] { return KX_wArrayEnd(); }, {0xEB}},
    {"FeedRepeat", [] { return KX_wSetFeedRepeat(3, 2.5); }, Cat({{0xE7, 0x06}, P35(3), P35(2500)})},
    {"ElementIndexClampedTo9", [] { return KX_wSetElementIndex(12); }, {0xF2, 0x00, 0x09}},
    {"ElementNameIndex", [] { return KX_wSetElementNameIndex(3); }, {0xF2, 0x01, 0x03}},
    {"ElementMaxIndex9", [] { return KX_wSetElementMaxIndex(9); }, {0xF1, 0x00, 0x09}},
    {"ElementMaxIndex12Refused", [] { return KX_wSetElementMaxIndex(12); }, kNothing, 1},
    {"ElementNameMaxIndex10Refused", [] { return KX_wSetElementNameMaxIndex(10); }, kNothing, 1},
    {"ElementNameMaxIndex", [] { return KX_wSetElementNameMaxIndex(2); }, {0xF1, 0x01, 0x02}},
    {"CountStartExCountZeroIsOne", [] { return KX_wSetElementCountStartEx(2, 0); }, {0xE3, 0x02, 0x01}},
    {"CountStartExCountAtMost50", [] { return KX_wSetElementCountStartEx(2, 80); }, {0xE3, 0x02, 0x32}},
    {"CountStartExIndex10Refused", [] { return KX_wSetElementCountStartEx(10, 1); }, kNothing, 1},
    {"CountStart", [] { return KX_wSetElementCountStart(4); }, {0xE3, 0x04}},
    {"CountStartIndex10Refused", [] { return KX_wSetElementCountStart(10); }, kNothing, 1},
    {"CountEndAndFlag", [] { return KX_wSetElementCountEnd() | KX_wSetElementFlag(); }, {0xE4, 0xF0}},
    {"TargetClampedToZero", [] { return KX_wSetElementTargetNum(1, -5); }, Cat({{0xF1, 0x06, 0x01}, P35(0)})},
    {"TargetClampedTo65535", [] { return KX_wSetElementTargetNum(1, 100000); },
     Cat({{0xF1, 0x06, 0x01}, P35(65535)})},
    {"TargetIndex10Refused", [] { return KX_wSetElementTargetNum(10, 5); }, kNothing, 1},
    {"ElementNameTwoLetters", [] { return KX_wSetElementName("AB", 2); }, Cat({{0xF2, 0x02}, kWordsAB})},
    {"ElementNameFiveLetters", [] { return KX_wSetElementName("ABCDE", 5); },
     Cat({{0xF2, 0x02}, P35(0x41424344), P35(0x45202020)})},
    {"ElementNameLengthUsesLow16Bits", [] { return KX_wSetElementName("ABCxxxxxx", 0x10003); },
     Cat({{0xF2, 0x02}, P35(0x41424320), P35(0x20202020)})},
    {"ElementNameNineLettersRefused", [] { return KX_wSetElementName("ABCDEFGHI", 9); }, kNothing, 1},
    {"ElementNameEmptyRefused", [] { return KX_wSetElementName("A", 0); }, kNothing, 1},
    {"ElementNameMissingRefused", [] { return KX_wSetElementName(nullptr, 2); }, kNothing, 1},
    {"CounterName", [] { return KX_wSetElementCountName(2, "AB", 2); }, Cat({{0xF1, 0x07, 0x02}, kWordsAB})},
    {"CounterNameIndex128Refused", [] { return KX_wSetElementCountName(128, "AB", 2); }, kNothing, 1},
    {"CounterNameNineLettersRefused", [] { return KX_wSetElementCountName(1, "ABCDEFGHI", 9); }, kNothing, 1},
    {"CurrentElement", [] { return KX_wSetCurElementIndex(5); }, {0xE7, 0x60, 0x05}},
    {"CurrentElement128Refused", [] { return KX_wSetCurElementIndex(128); }, kNothing, 1},
    {"FlagInfoOneByte",
     [] {
       // The data is padded with zeros at the end to a whole word, 0x41000000. The count in the
       // header is that of the wire bytes, 5, not of the one byte passed in.
       const std::uint8_t data[] = {0x41};
       return KX_wSetFlagInfo(data, 1);
     },
     Cat({{0xF1, 0x05, 0x00, 0x05}, P35(0x41000000)})},
    {"FlagInfoFiveBytes",
     [] {
       // The fifth byte starts a second word, so the count becomes 10, written as 00 0A.
       const std::uint8_t data[] = {1, 2, 3, 4, 5};
       return KX_wSetFlagInfo(data, 5);
     },
     Cat({{0xF1, 0x05, 0x00, 0x0A}, P35(0x01020304), P35(0x05000000)})},
    {"FlagInfoEmptyRefused",
     [] {
       // The pointer is valid here, so the length of 0 alone causes the refusal.
       const std::uint8_t data[] = {1};
       return KX_wSetFlagInfo(data, 0);
     },
     kNothing, 1},
    {"FlagInfoMissingRefused", [] { return KX_wSetFlagInfo(nullptr, 4); }, kNothing, 1},
    {"ElementArray", [] { return KX_wSetElementArray(2, 3, 1, 1.5); },
     Cat({{0xF2, 0x05, 0x00, 0x02, 0x00, 0x03}, P35(1000), P35(1500)})},
    {"ElementArrayCountAbove14BitsRefused", [] { return KX_wSetElementArray(1, 16384, 1, 1); }, kNothing, 1},
    {"ElementArrayGeometry",
     [] {
       // The mirror's four flags fill one byte from the lowest bit up, so the second flag alone
       // gives 02.
       return KX_wSetElementArrayAdd(1, 2) | KX_wSetElementArrayMinPoint(3, 4) |
              KX_wSetElementArrayMaxPoint(5, 6) | KX_wSetElementArrayMirror(0, 1, 0, 0);
     },
     Cat({{0xF2, 0x06}, P35(1000), P35(2000), {0xF2, 0x03}, P35(3000), P35(4000), {0xF2, 0x04}, P35(5000),
          P35(6000), {0xF2, 0x07, 0x02}})},
    {"BlockCuttingAndAutoCalibration", [] { return KX_wSetEnableBlockCutting(7) | KX_wSetFeedAutoCal(0); },
     {0xF1, 0x02, 0x01, 0xF1, 0x04, 0x00}},
    // A refused start leaves the first-move flag alone.
    {"RefusedCountStartKeepsRelativeMoves",
     [] {
       KX_wMoveTo(0, 0);
       // The status is kept because the refused call is not the last one; the move after it would
       // return its own.
       const auto refused = KX_wSetElementCountStart(10);
       // Had the refused call set the flag, this move would be written like the first, as 88 with
       // ten zero bytes, instead of as the zero step 89.
       KX_wMoveTo(0, 0);
       return refused;
     },
     Cat({kFirstMove, {0x89, 0, 0, 0, 0}}), 1},
};
// Runs the array and element cases through the same three checks as the other tables.
INSTANTIATE_TEST_SUITE_P(Arrays, JobFileVectors, ::testing::ValuesIn(kArrays), CaseName);

// ---- Axes, extents, offsets, delays and I/O ------------------------------------------------

const VectorCase kAxes[] = {
    {"AxisMoveExAbsoluteTwiceWritesOnce",
     [] {
       // The second call finds the axis already at its target and writes nothing, yet returns 0.
       // The mode selects the bytes: an odd one uses the A0 family instead of 80, and 2 and 3 are
       // relative. An absolute move sets 08 in the sub-command, which for axis 3 gives 08 + 2 =
       // 0A.
       KX_wAxisMoveEx(3, 12.5, 0);
       return KX_wAxisMoveEx(3, 12.5, 0);
     },
     Cat({{0x80, 0x0A}, P35(12500)})},
    {"AxisMoveSharesMemoryWithAxisMoveEx",
     [] {
       // The two functions send axis 3 under different sub-commands, 0B here and 0A from
       // KX_wAxisMoveEx, but remember its target under the same axis number. That is why the
       // second call has nothing to write.
       KX_wAxisMove(3, 12.5, 0, 0);
       return KX_wAxisMoveEx(3, 12.5, 0);
     },
     Cat({{0x80, 0x0B}, P35(12500)})},
    {"AxisMoveXAndYTogether", [] { return KX_wAxisMove(5, 1, 2, 1); }, Cat({{0xA0, 0x0A}, P35(1000), P35(2000)})},
    {"AxisMoveAxis4Relative", [] { return KX_wAxisMove(4, 1, 99, 3); }, Cat({{0xA0, 0x04}, P35(1000)})},
    {"AxisMoveXYRelativeZeroOnceThenNothing",
     [] {
       // A zero step is written while the position is still unknown. From then on the axes count
       // as known, and the same step changes nothing, so it is skipped.
       KX_wAxisMoveXY(0, 0, 2);
       return KX_wAxisMoveXY(0, 0, 2);
     },
     Cat({{0x82, 0x00}, P35(0), P35(0)})},
    {"AxisMoveXYAbsoluteLine", [] { return KX_wAxisMoveXY(1, -2, 1); }, Cat({{0xA2, 0x08}, P35(1000), P35(-2000)})},
    {"AxisMoveRelativeHalfMicrometre", [] { return KX_wAxisMove(2, -0.0005, 0, 2); },
     {0x80, 0x01, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    {"AxisMoveExAxis6", [] { return KX_wAxisMoveEx(6, 1.5, 3); }, Cat({{0xA0, 0x05}, P35(1500)})},
    {"AxisMoveAxis6Refused", [] { return KX_wAxisMove(6, 1, 1, 0); }, kNothing, 1},
    {"AxisMoveAxis0Refused", [] { return KX_wAxisMove(0, 1, 1, 0); }, kNothing, 1},
    {"AxisMoveExAxis7Refused", [] { return KX_wAxisMoveEx(7, 1, 0); }, kNothing, 1},
    {"AxisMoveMode4Refused", [] { return KX_wAxisMove(1, 1, 1, 4); }, kNothing, 1},
    {"AxisMoveExMode4Refused", [] { return KX_wAxisMoveEx(1, 1, 4); }, kNothing, 1},
    {"AxisMoveExNegativeModeRefused", [] { return KX_wAxisMoveEx(1, 1, -1); }, kNothing, 1},
    {"AxisMoveXYMode4Refused", [] { return KX_wAxisMoveXY(1, 1, 4); }, kNothing, 1},
    {"RelativeMovesAddUpToTheTarget",
     [] {
       // A relative move on a fresh axis counts from 0, and each one adds to the remembered
       // target: 2.5 + 2.5 = 5. Equal steps are both written, because each changes the target.
       KX_wAxisMoveEx(1, 2.5, 2);
       KX_wAxisMoveEx(1, 2.5, 2);
       return KX_wAxisMoveEx(1, 5, 0);  // already there
     },
     Cat({{0x80, 0x00}, P35(2500), {0x80, 0x00}, P35(2500)})},
    {"RelativeZeroOnUnknownAxisIsWritten", [] { return KX_wAxisMoveEx(2, 0, 2); }, Cat({{0x80, 0x01}, P35(0)})},
    {"ComparisonIsOnMillimetres",
     [] {
       // Both targets convert to 1000 micrometres. The same command therefore appears twice, where
       // a comparison of the converted values would have dropped the second.
       KX_wAxisMoveEx(3, 1.0, 0);
       return KX_wAxisMoveEx(3, 1.0000001, 0);  // the same micrometre, another target
     },
     Cat({{0x80, 0x0A}, P35(1000), {0x80, 0x0A}, P35(1000)})},
    {"AxisMoveXYUsesAxes1And2",
     [] {
       KX_wAxisMoveEx(1, 1, 0);
       KX_wAxisMoveEx(2, 2, 0);
       // Axis 5 stands for X and Y together, remembered as axes 1 and 2. Both are already at their
       // targets, so neither this call nor the next one writes anything, although their modes
       // differ.
       KX_wAxisMove(5, 1, 2, 1);
       return KX_wAxisMoveXY(1, 2, 0);
     },
     Cat({{0x80, 0x08}, P35(1000), {0x80, 0x09}, P35(2000)})},
    {"PairKnownOnlyWhenBothAxesAre",
     [] {
       // Only axis 1 is known after this. An axis that was never moved does not count as standing
       // at 0, so the pair with Y = 0 is still written, with both values.
       KX_wAxisMoveEx(1, 1, 0);
       return KX_wAxisMoveXY(1, 0, 0);
     },
     Cat({{0x80, 0x08}, P35(1000), {0x82, 0x08}, P35(1000), P35(0)})},
    {"ZeroAxisForgetsTheAxis",
     [] {
       KX_wAxisMoveEx(4, 0, 0);
       // Sent as E7 39 with the axis number less one. It also clears the remembered target, so the
       // move to 0 after it is written again although the same target was sent before.
       KX_wZeroAxis(4);
       return KX_wAxisMoveEx(4, 0, 0);
     },
     Cat({{0x80, 0x0B}, P35(0), {0xE7, 0x39, 0x03}, {0x80, 0x0B}, P35(0)})},
    {"ZeroAxisClampedUp", [] { return KX_wZeroAxis(0); }, {0xE7, 0x39, 0x00}},
    {"ZeroAxisClampedDown", [] { return KX_wZeroAxis(12); }, {0xE7, 0x39, 0x07}},
    {"MapAxisU", [] { return KX_wMapAxisU(2); }, {0xCA, 0x40, 0x08}},
    {"MapAxisZ", [] { return KX_wMapAxisZ(0) | KX_wMapAxisZ(3); }, {0xCA, 0x40, 0x05, 0xCA, 0x40, 0x02}},
    {"MapAxisZ4Refused", [] { return KX_wMapAxisZ(4); }, kNothing, 1},
    {"MapAxisU4Refused", [] { return KX_wMapAxisU(4); }, kNothing, 1},
    {"OutputsSecondValueFirst", [] { return KX_Ex_wOutput(1, 2); },
     {0xCA, 0x52, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"WaitInputSecondValueFirst", [] { return KX_Ex_wWaitInput(3, 4); }, Cat({{0xCA, 0x53}, P35(4), P35(3)})},
    {"WorkNumberLimitClamped", [] { return KX_wSetFileWorkNumLmt(70000); }, Cat({{0xF1, 0x09}, P35(65535)})},
    {"DelayUnchanged", [] { return KX_wAddDelay(1000); }, Cat({{0xC6, 0x11}, P35(1000)})},
    {"DocumentExtentsNearest",
     [] { return KX_wSetDocMinPoint(1.2345, -1.2345) | KX_wSetDocMaxPoint(0.0004, 2); },
     Cat({{0xE7, 0x50}, P35(1235), P35(-1235), {0xE7, 0x51}, P35(0), P35(2000)})},
    {"LayerExtents",
     [] {
       // The plain and the extended calls have their own sub-commands, 52 and 53 against 61 and
       // 62, each followed by the layer byte. The two layer numbers, 3 and 4, show that each call
       // passes on its own.
       return KX_wSetPListMinPoint(3, 1, 2) | KX_wSetPListMaxPoint(3, 3, 4) | KX_wSetPListMinPointEx(4, 5, 6) |
              KX_wSetPListMaxPointEx(4, 7, 8);
     },
     Cat({{0xE7, 0x52, 0x03}, P35(1000), P35(2000), {0xE7, 0x53, 0x03}, P35(3000), P35(4000),
          {0xE7, 0x61, 0x04}, P35(5000), P35(6000), {0xE7, 0x62, 0x04}, P35(7000), P35(8000)})},
    {"LayerExtentLayer128Refused", [] { return KX_wSetPListMinPoint(128, 1, 2); }, kNothing, 1},
    {"LayerExtentExLayer200Refused", [] { return KX_wSetPListMaxPointEx(200, 1, 2); }, kNothing, 1},
    {"PenOffsetTwoCommands", [] { return KX_wSetPenOffset(1, -1); },
     Cat({{0xE7, 0x54, 0x00}, P35(1000), {0xE7, 0x54, 0x01}, P35(-1000)})},
    {"LaserOffsetTwoCommands", [] { return KX_wSetLaserOffset(0.0005, 2); },
     Cat({{0xE7, 0x55, 0x00}, P35(1), {0xE7, 0x55, 0x01}, P35(2000)})},
    {"SecondLaserOffset", [] { return KX_wEnLaser2Offset(1) | KX_wEnLaser2Offset(0); },
     {0xCA, 0x01, 0x31, 0xCA, 0x01, 0x30}},
    {"DisplayOffsetTruncated", [] { return KX_wSetDisplayOffset(1.2349, -0.0009); },
     Cat({{0xF1, 0x03}, P35(1234), P35(0)})},
    {"AxisRelMove", [] { return KX_AxisRelMove(2, 1.5, 0); }, Cat({{0x83, 0x02}, P35(1500)})},
    {"AxisRelLineMasksTheAxis", [] { return KX_AxisRelMove(0x45, -1, 1); }, Cat({{0xA3, 0x05}, P35(-1000)})},
    {"AxisRelMoveLeavesAxisMemoryAlone",
     [] {
       KX_wAxisMoveEx(1, 1, 0);
       // This writes its command without changing the remembered target of any axis. The last call
       // still finds axis 1 at 1 and writes nothing, so the body ends with 83 00.
       KX_AxisRelMove(0, 5, 0);
       return KX_wAxisMoveEx(1, 1, 0);
     },
     Cat({{0x80, 0x08}, P35(1000), {0x83, 0x00}, P35(5000)})},
};
// Axis targets are remembered between calls, so these cases rely on every job start forgetting
// them: the first move of a case must be written whatever the case before it left behind.
INSTANTIATE_TEST_SUITE_P(Axes, JobFileVectors, ::testing::ValuesIn(kAxes), CaseName);

// The reference point command is followed by CA 30 on model M6 only.
TEST(JobFileModel, RefPointModeOnM6AddsTheExtendedCommand) {
  const auto* m6 = wire::FindModelByName("M6");
  // Stops the test here if the table has no such model, since the next line reads through the
  // pointer.
  ASSERT_NE(m6, nullptr);
  // The model must be set before the composing call, which chooses its commands by it.
  ASSERT_EQ(KX_SetCardType(m6->modelCode), 0u);
  const Composed got = ComposeFile([] { return KX_wSetRefPointMode(2); });
  EXPECT_EQ(got.status, 0u);
  // D8 10 is what the call writes in the settings table too. The addition is CA 30 with the 14-bit
  // value 0x3220, split into 32 and 20.
  EXPECT_EQ(got.body, (Bytes{0xD8, 0x10, 0xCA, 0x30, 0x32, 0x20}));
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {


// In file mode the end closes the file: every composing call fails until the next start.
TEST(JobFileLifecycle, AfterTheEndEveryCallFailsUntilTheNextStart) {
  TempDir dir;
  const std::string path = dir.File("a.u");
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  // This first pass shows that each call succeeds with its arguments while the file is open. Only
  // then do the failures further down prove that the closed file is the cause.
  for (const auto& [name, call] : kEveryComposingCall) EXPECT_EQ(call(), 0u) << name;
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  // Taken after the end, so the tail is already counted and any later growth comes from a call
  // that should have failed.
  const auto size = platform::FileSize(path);
  for (const auto& [name, call] : kEveryComposingCall) EXPECT_EQ(call(), 1u) << name;
  // A second end fails like the other calls, so the job cannot get a second tail.
  EXPECT_EQ(KX_wSetFileEnd(), 1u);
  EXPECT_EQ(platform::FileSize(path), size) << "nothing more reached the file";
  // A new start makes composing possible again at once, with nothing to reset after the failed
  // calls.
  ASSERT_EQ(KX_StrtWFile(dir.File("b.u").c_str()), 0u);
  EXPECT_EQ(KX_wMoveTo(0, 0), 0u);
}

// A start that fails must not leave the calls writing to some other target: each one returns 1,
// and so does the end.
TEST(JobFileLifecycle, UncreatableFileFailsEveryCall) {
  TempDir dir;
  // The parent folders do not exist and are not created, so the start itself already reports the
  // failure.
  EXPECT_EQ(KX_StrtWFile(dir.File("no/such/folder/a.u").c_str()), 1u);
  for (const auto& [name, call] : kEveryComposingCall) EXPECT_EQ(call(), 1u) << name;
  EXPECT_EQ(KX_wSetFileEnd(), 1u);
}

}  // namespace
}  // namespace kx::test
