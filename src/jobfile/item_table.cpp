#include "jobfile/item_table.h"

#include <array>

namespace kx::jobfile {
namespace {

using D = ItemDecode;
using I = wire::JobCommandId;
constexpr std::int16_t A = kAnyByte;

// id, third byte, kind, values, decode, constant, scale, exact length
constexpr ItemRow kRows[] = {
    {I::kMoveAbs, A, 1024, 2, D::kMoveAbsolute, 0, 1, false},
    {I::kMoveRel, A, 1024, 2, D::kMoveRelative, 0, 1, false},
    {I::kMoveRelX, A, 1024, 2, D::kMoveX, 0, 1, false},
    {I::kMoveRelY, A, 1024, 2, D::kMoveY, 0, 1, false},
    {I::kLineAbs, A, 1025, 2, D::kMoveAbsolute, 0, 1, false},
    {I::kLineRel, A, 1025, 2, D::kMoveRelative, 0, 1, false},
    {I::kLineRelX, A, 1025, 2, D::kMoveX, 0, 1, false},
    {I::kLineRelY, A, 1025, 2, D::kMoveY, 0, 1, false},
    {I::kAxisMove, A, 1027, 4, D::kAxisMove, 2, 1, false},
    {I::kAxisLine, A, 1027, 4, D::kAxisMove, 3, 1, false},
    {I::kImdPower1, A, 1031, 2, D::kLaserPower, 1, 1, false},
    {I::kImdPower2, A, 1031, 2, D::kLaserPower, 2, 1, true},
    {I::kEndPower1, A, 1032, 2, D::kLaserPower, 1, 1, false},
    {I::kEndPower2, A, 1032, 2, D::kLaserPower, 2, 1, true},
    {I::kMinPower1, A, 780, 2, D::kLaserPower, 1, 1, false},
    {I::kMinPower2, A, 780, 2, D::kLaserPower, 2, 1, false},
    {I::kMaxPower1, A, 781, 2, D::kLaserPower, 1, 1, false},
    {I::kMaxPower2, A, 781, 2, D::kLaserPower, 2, 1, false},
    {I::kLaserInterval, A, 1026, 1, D::kScaled, 0, 1000000, false},
    {I::kDelay, A, 1030, 1, D::kScaled, 0, 1, false},
    {I::kLaserOnDelay, A, 772, 1, D::kScaled, 0, 1000, false},
    {I::kLaserOffDelay, A, 773, 1, D::kScaled, 0, 1000, false},
    {I::kLaserOnDelay2, A, 775, 1, D::kScaled, 0, 1000, false},
    {I::kLaserOffDelay2, A, 776, 1, D::kScaled, 0, 1000, false},
    {I::kLayerMinPower1, A, 257, 3, D::kLayerPower, 1, 1, false},
    {I::kLayerMinPower2, A, 257, 3, D::kLayerPower, 2, 1, false},
    {I::kLayerMaxPower1, A, 258, 3, D::kLayerPower, 1, 1, false},
    {I::kLayerMaxPower2, A, 258, 3, D::kLayerPower, 2, 1, false},
    {I::kThroughPower1, A, 774, 2, D::kLaserPower, 1, 1, false},
    {I::kThroughPower2, A, 774, 2, D::kLaserPower, 2, 1, false},
    {I::kAxisSpeed, A, 1028, 1, D::kScaled, 0, 1000, false},
    {I::kLayerSpeed, A, 256, 2, D::kLayerScaled, 0, 1000, false},
    {I::kForceEngSpeed, A, 1029, 1, D::kScaled, 0, 1000, false},
    {I::kSetting, 0x00, 768, 1, D::kArgument, 0, 1, false},
    {I::kSetting, 0x01, 768, 1, D::kArgument, 0, 1, false},
    {I::kSetting, 0x02, 768, 1, D::kArgument, 0, 1, false},
    {I::kSetting, 0x03, 768, 1, D::kArgument, 0, 1, false},
    {I::kSetting, 0x04, 768, 1, D::kArgument, 0, 1, false},
    {I::kSetting, 0x10, 770, 1, D::kConstant, 0, 1, false},
    {I::kSetting, 0x11, 770, 1, D::kConstant, 1, 1, false},
    {I::kSetting, 0x12, 771, 1, D::kConstant, 0, 1, false},
    {I::kSetting, 0x13, 771, 1, D::kConstant, 1, 1, false},
    {I::kSetting, 0x30, 13, 1, D::kConstant, 0, 1, false},
    {I::kSetting, 0x31, 13, 1, D::kConstant, 1, 1, false},
    {I::kLayerNumber, A, 769, 1, D::kArgument, 0, 1, false},
    {I::kLaserTubes, A, 777, 2, D::kBits, 0, 1, false},
    {I::kLayerColour, A, 259, 2, D::kLayerScaled, 0, 1, false},
    {I::kExIoEnables, A, 778, 4, D::kBits, 0, 1, false},
    {I::kLayerCount, A, 260, 1, D::kArgument, 0, 1, false},
    // The mapping codes back to the arguments of the Z and U mapping functions.
    {I::kAxisMap, 0x01, 7, 1, D::kConstant, 1, 1, false},
    {I::kAxisMap, 0x02, 7, 1, D::kConstant, 3, 1, false},
    {I::kAxisMap, 0x05, 7, 1, D::kConstant, 0, 1, false},
    {I::kAxisMap, 0x06, 7, 1, D::kConstant, 2, 1, false},
    {I::kAxisMap, 0x03, 8, 1, D::kConstant, 1, 1, false},
    {I::kAxisMap, 0x04, 8, 1, D::kConstant, 3, 1, false},
    {I::kAxisMap, 0x07, 8, 1, D::kConstant, 0, 1, false},
    {I::kAxisMap, 0x08, 8, 1, D::kConstant, 2, 1, false},
    {I::kJobEnd, A, 6, 0, D::kNothing, 0, 1, false},
    {I::kStartProcess, A, 2, 0, D::kNothing, 0, 1, false},
    // The arguments of the reference point function that wrote each.
    {I::kRefPointMode10, A, 0, 1, D::kConstant, 2, 1, false},
    {I::kRefPointMode11, A, 0, 1, D::kConstant, 1, 1, false},
    {I::kRefPointMode12, A, 0, 1, D::kConstant, 0, 1, false},
    {I::kAbsProcess, A, 1, 0, D::kNothing, 0, 1, false},
    {I::kBlockEnd, A, 779, 0, D::kNothing, 0, 1, false},
    {I::kProcessTopLeft, A, 4, 2, D::kPoint, 0, 1000, false},
    {I::kProcessBottomRight, A, 5, 2, D::kPoint, 0, 1000, false},
    {I::kDocMinPoint, A, 9, 2, D::kPoint, 0, 1000, false},
    {I::kDocMaxPoint, A, 10, 2, D::kPoint, 0, 1000, false},
    {I::kPenOffset, A, 11, 2, D::kOffset, 0, 1000, false},
    {I::kLaserOffset, A, 12, 2, D::kOffset, 0, 1000, false},
    {I::kArrayMinPoint, A, 513, 2, D::kPoint, 0, 1000, false},
    {I::kArrayMaxPoint, A, 514, 2, D::kPoint, 0, 1000, false},
    {I::kArrayAdd, A, 515, 2, D::kPoint, 0, 1000, false},
    {I::kFeedRepeat, A, 3, 2, D::kPoint, 0, 1, false},
    {I::kArrayRepeat, A, 517, 4, D::kArrayRepeat, 0, 1, false},
    {I::kArrayMirror, A, 516, 4, D::kBits, 0, 1, false},
    {I::kLayerMinPoint, A, 261, 3, D::kLayerPoint, 0, 1, false},
    {I::kLayerMaxPoint, A, 262, 3, D::kLayerPoint, 0, 1, false},
    {I::kArrayStart, A, 512, 1, D::kArgument, 0, 1, false},
    {I::kArrayEnd, A, 518, 0, D::kNothing, 0, 1, false},
    {I::kTempEnd, A, 1033, 0, D::kNothing, 0, 1, false},
};

constexpr std::size_t kRowCount = std::size(kRows);
static_assert(kRowCount < 255);

// The rows of each command byte, as indexes into kRows, so that a command looks only at
// its own few rows.
struct ByteIndex {
  std::array<std::uint8_t, 256> first{};
  std::array<std::uint8_t, 256> count{};
  std::array<std::uint8_t, kRowCount> rows{};
};

constexpr ByteIndex BuildIndex() {
  ByteIndex index;
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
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

bool Matches(const ItemRow& row, std::span<const std::uint8_t> c) {
  const wire::JobCommandLayout& layout = wire::LayoutOf(row.id);
  if (layout.hasSub && (c.size() < 2 || (c[1] & layout.subMask) != (layout.sub & layout.subMask)))
    return false;
  if (row.exactLength && c.size() != layout.length) return false;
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

const ItemRow* FindItemRow(std::span<const std::uint8_t> command) {
  if (command.empty()) return nullptr;
  const std::size_t first = kIndex.first[command[0]];
  const std::size_t count = kIndex.count[command[0]];
  for (std::size_t k = first; k < first + count; ++k) {
    const ItemRow& row = kRows[kIndex.rows[k]];
    if (Matches(row, command)) return &row;
  }
  return nullptr;
}

}  // namespace kx::jobfile
