#include "jobfile/item_table.h"

#include <array>

#include "kxlib.h"

namespace kx::jobfile {
namespace {

using D = ItemDecode;
using I = wire::JobCommandId;
// Keeps the third-byte column narrow. The value is -1, which no real byte can equal; 0 would not
// do, because a kSetting row asks for a third byte of 0x00.
constexpr std::int16_t A = kAnyByte;

// id, third byte, kind, values, decode, constant, exact length
constexpr ItemRow kRows[] = {
    {I::kMoveAbs, A, KX_ITEM_MOVE, 2, D::kMoveAbsolute, 0, false},
    {I::kMoveRel, A, KX_ITEM_MOVE, 2, D::kMoveRelative, 0, false},
    {I::kMoveRelX, A, KX_ITEM_MOVE, 2, D::kMoveX, 0, false},
    {I::kMoveRelY, A, KX_ITEM_MOVE, 2, D::kMoveY, 0, false},
    {I::kLineAbs, A, KX_ITEM_LINE, 2, D::kMoveAbsolute, 0, false},
    {I::kLineRel, A, KX_ITEM_LINE, 2, D::kMoveRelative, 0, false},
    {I::kLineRelX, A, KX_ITEM_LINE, 2, D::kMoveX, 0, false},
    {I::kLineRelY, A, KX_ITEM_LINE, 2, D::kMoveY, 0, false},
    {I::kAxisMove, A, KX_ITEM_AXIS_MOVE, 4, D::kAxisMove, 2, false},
    {I::kAxisLine, A, KX_ITEM_AXIS_MOVE, 4, D::kAxisMove, 3, false},
    {I::kImdPower1, A, KX_ITEM_IMMEDIATE_POWER, 2, D::kLaserPower, 1, false},
    {I::kImdPower2, A, KX_ITEM_IMMEDIATE_POWER, 2, D::kLaserPower, 2, true},
    {I::kEndPower1, A, KX_ITEM_END_POWER, 2, D::kLaserPower, 1, false},
    {I::kEndPower2, A, KX_ITEM_END_POWER, 2, D::kLaserPower, 2, true},
    {I::kMinPower1, A, KX_ITEM_MIN_POWER, 2, D::kLaserPower, 1, false},
    {I::kMinPower2, A, KX_ITEM_MIN_POWER, 2, D::kLaserPower, 2, false},
    {I::kMaxPower1, A, KX_ITEM_MAX_POWER, 2, D::kLaserPower, 1, false},
    {I::kMaxPower2, A, KX_ITEM_MAX_POWER, 2, D::kLaserPower, 2, false},
    {I::kLaserInterval, A, KX_ITEM_LASER_INTERVAL, 1, D::kArguments, 0, false},
    {I::kDelay, A, KX_ITEM_DELAY, 1, D::kArguments, 0, false},
    {I::kLaserOnDelay, A, KX_ITEM_LASER_ON_DELAY, 1, D::kArguments, 0, false},
    {I::kLaserOffDelay, A, KX_ITEM_LASER_OFF_DELAY, 1, D::kArguments, 0, false},
    {I::kLaserOnDelay2, A, KX_ITEM_LASER2_ON_DELAY, 1, D::kArguments, 0, false},
    {I::kLaserOffDelay2, A, KX_ITEM_LASER2_OFF_DELAY, 1, D::kArguments, 0, false},
    {I::kLayerMinPower1, A, KX_ITEM_LAYER_MIN_POWER, 3, D::kLayerPower, 1, false},
    {I::kLayerMinPower2, A, KX_ITEM_LAYER_MIN_POWER, 3, D::kLayerPower, 2, false},
    {I::kLayerMaxPower1, A, KX_ITEM_LAYER_MAX_POWER, 3, D::kLayerPower, 1, false},
    {I::kLayerMaxPower2, A, KX_ITEM_LAYER_MAX_POWER, 3, D::kLayerPower, 2, false},
    {I::kThroughPower1, A, KX_ITEM_THROUGH_POWER, 2, D::kLaserPower, 1, false},
    {I::kThroughPower2, A, KX_ITEM_THROUGH_POWER, 2, D::kLaserPower, 2, false},
    {I::kAxisSpeed, A, KX_ITEM_AXIS_SPEED, 1, D::kArguments, 0, false},
    {I::kLayerSpeed, A, KX_ITEM_LAYER_SPEED, 2, D::kArguments, 0, false},
    {I::kForceEngSpeed, A, KX_ITEM_FORCED_ENGRAVING_SPEED, 1, D::kArguments, 0, false},
    {I::kSetting, 0x00, KX_ITEM_WORK_MODE, 1, D::kArguments, 0, false},
    {I::kSetting, 0x01, KX_ITEM_WORK_MODE, 1, D::kArguments, 0, false},
    {I::kSetting, 0x02, KX_ITEM_WORK_MODE, 1, D::kArguments, 0, false},
    {I::kSetting, 0x03, KX_ITEM_WORK_MODE, 1, D::kArguments, 0, false},
    {I::kSetting, 0x04, KX_ITEM_WORK_MODE, 1, D::kArguments, 0, false},
    {I::kSetting, 0x10, KX_ITEM_LAYER_DEVICE, 1, D::kConstant, 0, false},
    {I::kSetting, 0x11, KX_ITEM_LAYER_DEVICE, 1, D::kConstant, 1, false},
    {I::kSetting, 0x12, KX_ITEM_BLOWER, 1, D::kConstant, 0, false},
    {I::kSetting, 0x13, KX_ITEM_BLOWER, 1, D::kConstant, 1, false},
    {I::kSetting, 0x30, KX_ITEM_SECOND_LASER_OFFSET, 1, D::kConstant, 0, false},
    {I::kSetting, 0x31, KX_ITEM_SECOND_LASER_OFFSET, 1, D::kConstant, 1, false},
    {I::kLayerNumber, A, KX_ITEM_LAYER_NUMBER, 1, D::kArguments, 0, false},
    {I::kLaserTubes, A, KX_ITEM_LASER_TUBES, 2, D::kBits, 0, false},
    {I::kLayerColour, A, KX_ITEM_LAYER_COLOUR, 2, D::kArguments, 0, false},
    {I::kExIoEnables, A, KX_ITEM_EXTENSION_IO, 4, D::kBits, 0, false},
    {I::kLayerCount, A, KX_ITEM_LAYER_COUNT, 1, D::kArguments, 0, false},
    // The mapping codes back to the arguments of the Z and U mapping functions.
    {I::kAxisMap, 0x01, KX_ITEM_Z_MAPPING, 1, D::kConstant, 1, false},
    {I::kAxisMap, 0x02, KX_ITEM_Z_MAPPING, 1, D::kConstant, 3, false},
    {I::kAxisMap, 0x05, KX_ITEM_Z_MAPPING, 1, D::kConstant, 0, false},
    {I::kAxisMap, 0x06, KX_ITEM_Z_MAPPING, 1, D::kConstant, 2, false},
    {I::kAxisMap, 0x03, KX_ITEM_U_MAPPING, 1, D::kConstant, 1, false},
    {I::kAxisMap, 0x04, KX_ITEM_U_MAPPING, 1, D::kConstant, 3, false},
    {I::kAxisMap, 0x07, KX_ITEM_U_MAPPING, 1, D::kConstant, 0, false},
    {I::kAxisMap, 0x08, KX_ITEM_U_MAPPING, 1, D::kConstant, 2, false},
    {I::kJobEnd, A, KX_ITEM_END, 0, D::kNothing, 0, false},
    {I::kStartProcess, A, KX_ITEM_START_PROCESSING, 0, D::kNothing, 0, false},
    // The arguments of the reference point function that wrote each.
    {I::kRefPointMode10, A, KX_ITEM_REFERENCE_POINT_MODE, 1, D::kConstant, 2, false},
    {I::kRefPointMode11, A, KX_ITEM_REFERENCE_POINT_MODE, 1, D::kConstant, 1, false},
    {I::kRefPointMode12, A, KX_ITEM_REFERENCE_POINT_MODE, 1, D::kConstant, 0, false},
    {I::kAbsProcess, A, KX_ITEM_ABSOLUTE_PROCESSING, 0, D::kNothing, 0, false},
    {I::kBlockEnd, A, KX_ITEM_BLOCK_END, 0, D::kNothing, 0, false},
    {I::kProcessTopLeft, A, KX_ITEM_PROCESS_TOP_LEFT, 2, D::kArguments, 0, false},
    {I::kProcessBottomRight, A, KX_ITEM_PROCESS_BOTTOM_RIGHT, 2, D::kArguments, 0, false},
    {I::kDocMinPoint, A, KX_ITEM_DOCUMENT_MIN_POINT, 2, D::kArguments, 0, false},
    {I::kDocMaxPoint, A, KX_ITEM_DOCUMENT_MAX_POINT, 2, D::kArguments, 0, false},
    {I::kPenOffset, A, KX_ITEM_PEN_OFFSET, 2, D::kOffset, 0, false},
    {I::kLaserOffset, A, KX_ITEM_LASER_OFFSET, 2, D::kOffset, 0, false},
    {I::kArrayMinPoint, A, KX_ITEM_ARRAY_MIN_POINT, 2, D::kArguments, 0, false},
    {I::kArrayMaxPoint, A, KX_ITEM_ARRAY_MAX_POINT, 2, D::kArguments, 0, false},
    {I::kArrayAdd, A, KX_ITEM_ARRAY_STEP, 2, D::kArguments, 0, false},
    {I::kFeedRepeat, A, KX_ITEM_FEED_REPEAT, 2, D::kArguments, 0, false},
    {I::kArrayRepeat, A, KX_ITEM_ARRAY_REPEAT, 4, D::kArguments, 0, false},
    {I::kArrayMirror, A, KX_ITEM_ARRAY_MIRROR, 4, D::kBits, 0, false},
    {I::kLayerMinPoint, A, KX_ITEM_LAYER_MIN_POINT, 3, D::kArguments, 0, false},
    {I::kLayerMaxPoint, A, KX_ITEM_LAYER_MAX_POINT, 3, D::kArguments, 0, false},
    {I::kArrayStart, A, KX_ITEM_ARRAY_START, 1, D::kArguments, 0, false},
    {I::kArrayEnd, A, KX_ITEM_ARRAY_END, 0, D::kNothing, 0, false},
    {I::kTempEnd, A, KX_ITEM_TEMPORARY_END, 0, D::kNothing, 0, false},
};

constexpr std::size_t kRowCount = std::size(kRows);
// Row numbers and start positions are stored in single bytes. Command bytes after the last one in
// use get a start equal to the row count, so that value has to fit as well.
static_assert(kRowCount < 255);

// A row read argument by argument has an argument for every value it reports.
constexpr bool ArgumentsCoverValues() {
  for (const auto& row : kRows)
    if (row.decode == ItemDecode::kArguments && row.valueCount > wire::LayoutOf(row.id).argCount) return false;
  return true;
}
static_assert(ArgumentsCoverValues());

// Moves and lines are most of a file's items: the parser reads their positions by the unit
// these rows have, chosen while compiling.
constexpr bool MovesHaveTheirUnits() {
  for (const auto& row : kRows) {
    const auto& layout = wire::LayoutOf(row.id);
    const bool absolute = row.decode == ItemDecode::kMoveAbsolute;
    const bool relative = row.decode == ItemDecode::kMoveRelative || row.decode == ItemDecode::kMoveX ||
                          row.decode == ItemDecode::kMoveY;
    for (std::size_t i = 0; i < layout.argCount; ++i) {
      if (absolute && layout.args[i].unit != kAbsoluteMoveUnit) return false;
      if (relative && layout.args[i].unit != kRelativeMoveUnit) return false;
    }
  }
  return true;
}
static_assert(MovesHaveTheirUnits());

// The rows of each command byte, as indexes into kRows, so that a command looks only at
// its own few rows.
struct ByteIndex {
  // Where a byte's run begins in `rows`; it says nothing unless the count for that byte is above
  // 0.
  std::array<std::uint8_t, 256> first{};
  std::array<std::uint8_t, 256> count{};
  // A row has one command byte, so it lands in one run, and the runs together fill this array
  // exactly.
  std::array<std::uint8_t, kRowCount> rows{};
};

// Passes over the table once per command byte and gathers the rows that carry it, so the runs lie
// one after another in byte order. Within a run the table's order is kept, which is what lets an
// earlier row win. If the first byte in use had two rows and the next one three, their runs would
// start at 0 and 2, and the run after them at 5.
constexpr ByteIndex BuildIndex() {
  ByteIndex index;
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    // Has to be noted before the inner loop, because `at` moves on with each row found.
    index.first[b] = static_cast<std::uint8_t>(at);
    for (std::size_t i = 0; i < kRowCount; ++i) {
      if (wire::LayoutOf(kRows[i].id).command != b) continue;
      index.rows[at++] = static_cast<std::uint8_t>(i);
      ++index.count[b];
    }
  }
  return index;
}

constexpr ByteIndex kIndex = BuildIndex();

// Does not compare the command byte itself, so it must be given rows from the run of the command's
// first byte. Sizes are tested before the second and third bytes are read, so a cut-off command
// fails to match instead of being read past its end.
bool Matches(const ItemRow& row, std::span<const std::uint8_t> c) {
  const wire::JobCommandLayout& layout = wire::LayoutOf(row.id);
  // Bits outside the mask are ignored on both sides: with a mask of 0xF0 and a sub of 0x10, a
  // second byte of 0x13 matches and 0x20 does not.
  if (layout.hasSub && (c.size() < 2 || (c[1] & layout.subMask) != (layout.sub & layout.subMask)))
    return false;
  // A longer form of the same command is turned away here, and stays without a row unless a later
  // one in the run takes it.
  if (row.exactLength && c.size() != layout.length) return false;
  // For kSetting, a third byte of 0x12 selects the row of kind 771 with constant 0, and 0x13 the
  // one with constant 1.
  return row.third == kAnyByte || (c.size() > 2 && c[2] == row.third);
}

constexpr ShortestItemCommands BuildShortest() {
  ShortestItemCommands table{};
  for (auto& row : table.length)
    for (auto& cell : row) cell = kNoItemCommand;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const wire::JobCommandLayout& layout = wire::LayoutOf(kRows[i].id);
    for (unsigned second = 0; second < 128; ++second) {
      if (layout.hasSub && (second & layout.subMask) != (layout.sub & layout.subMask)) continue;
      auto& cell = table.length[layout.command - 0x80][second];
      if (layout.length < cell) cell = layout.length;
    }
  }
  return table;
}

constexpr ShortestItemCommands kShortest = BuildShortest();

}  // namespace

std::span<const ItemRow> ItemRows() { return kRows; }

const ShortestItemCommands& ShortestItemCommandTable() { return kShortest; }

// The result points into the constant table, so it stays valid for the whole run of the program
// and is not the caller's to free.
const ItemRow* FindItemRow(std::span<const std::uint8_t> command) {
  if (command.empty()) return nullptr;
  // A byte cannot exceed 255, so it indexes the 256 entries without a range check. For a byte that
  // no row uses, the count is 0 and the loop is skipped.
  const std::size_t first = kIndex.first[command[0]];
  const std::size_t count = kIndex.count[command[0]];
  for (std::size_t k = first; k < first + count; ++k) {
    const ItemRow& row = kRows[kIndex.rows[k]];
    if (Matches(row, command)) return &row;
  }
  return nullptr;
}

}  // namespace kx::jobfile
