#include "jobfile/job_item_parser.h"

#include "jobfile/item_table.h"
#include "jobfile/job_file_format.h"

namespace kx::jobfile {
namespace {

using wire::JobCommandId;

// The axis numbers of the axis codes 0 to 4 of 80 and A0; code 2 is X and Y together and
// carries two values. Codes with 8 added (absolute targets) are not reported.
constexpr double kAxisOfCode[] = {1, 2, 5, 3, 4};
constexpr std::uint8_t kPairCode = 2;
constexpr std::int64_t kOffsetAxisX = 0;
constexpr std::int64_t kOffsetAxisY = 1;
// The layout of a pen or laser offset that holds both coordinates: that of the document
// points (two Packed35 right after the sub-command, 12 bytes).
constexpr const wire::JobCommandLayout& kBothAxesOffset = wire::LayoutOf(JobCommandId::kDocMinPoint);

}  // namespace

std::optional<JobDataItem> JobItemParser::ParseJobCommand(std::span<const std::uint8_t> c) {
  const std::uint16_t waiting = pendingOffsetKind_;
  pendingOffsetKind_ = 0;
  const ItemRow* row = FindItemRow(c);
  if (row == nullptr) return std::nullopt;
  const wire::JobCommandLayout* layout = &wire::LayoutOf(row->id);
  if (row->decode == ItemDecode::kAxisMove && c.size() > 1 && c[1] == kPairCode)
    layout = &wire::LayoutOf(row->id == JobCommandId::kAxisMove ? JobCommandId::kAxisMovePair
                                                            : JobCommandId::kAxisLinePair);
  // Nothing is read past the command's end.
  if (c.size() < layout->length) return std::nullopt;
  const auto a = wire::DecodeJobArgs(*layout, c);

  JobDataItem item;
  item.kind = row->kind;
  item.valueCount = row->valueCount;
  double* v = item.values;
  switch (row->decode) {
    case ItemDecode::kMoveAbsolute:
      readerX_ = static_cast<double>(a[0]) / 1000;
      readerY_ = static_cast<double>(a[1]) / 1000;
      break;
    case ItemDecode::kMoveRelative:
      readerX_ += static_cast<double>(a[0]) / 1000;
      readerY_ += static_cast<double>(a[1]) / 1000;
      break;
    case ItemDecode::kMoveX:
      readerX_ += static_cast<double>(a[0]) / 1000;
      break;
    case ItemDecode::kMoveY:
      readerY_ += static_cast<double>(a[0]) / 1000;
      break;
    case ItemDecode::kAxisMove: {
      const std::uint8_t code = c[1];
      if (code >= std::size(kAxisOfCode)) return std::nullopt;
      v[0] = kAxisOfCode[code];
      v[1] = static_cast<double>(a[0]) / 1000;
      v[2] = code == kPairCode ? static_cast<double>(a[1]) / 1000 : 0;
      v[3] = row->constant;
      return item;
    }
    case ItemDecode::kLaserPower:
      v[0] = row->constant;
      v[1] = PowerPercent(a[0]);
      return item;
    case ItemDecode::kScaled:
      v[0] = static_cast<double>(a[0]) / row->scale;
      return item;
    case ItemDecode::kLayerPower:
      v[0] = static_cast<double>(a[0]);
      v[1] = row->constant;
      v[2] = PowerPercent(a[1]);
      return item;
    case ItemDecode::kLayerScaled:
      v[0] = static_cast<double>(a[0]);
      v[1] = static_cast<double>(a[1]) / row->scale;
      return item;
    case ItemDecode::kArgument:
      v[0] = static_cast<double>(a[0]);
      return item;
    case ItemDecode::kConstant:
      v[0] = row->constant;
      return item;
    case ItemDecode::kBits:
      for (int bit = 0; bit < row->valueCount; ++bit) v[bit] = static_cast<double>((a[0] >> bit) & 1);
      return item;
    case ItemDecode::kPoint:
      v[0] = static_cast<double>(a[0]) / row->scale;
      v[1] = static_cast<double>(a[1]) / 1000;
      return item;
    case ItemDecode::kArrayRepeat:
      v[0] = static_cast<double>(a[0]);
      v[1] = static_cast<double>(a[1]);
      v[2] = static_cast<double>(a[2]) / 1000;
      v[3] = static_cast<double>(a[3]) / 1000;
      return item;
    case ItemDecode::kLayerPoint:
      v[0] = static_cast<double>(a[0]);
      v[1] = static_cast<double>(a[1]) / 1000;
      v[2] = static_cast<double>(a[2]) / 1000;
      return item;
    case ItemDecode::kOffset:
      // The long form carries X and Y after the sub-command, as the other E7 points do.
      if (c.size() >= kBothAxesOffset.length) {
        const auto both = wire::DecodeJobArgs(kBothAxesOffset, c);
        v[0] = static_cast<double>(both[0]) / row->scale;
        v[1] = static_cast<double>(both[1]) / row->scale;
        return item;
      }
      // The composer writes its X command then its Y command: one item for the pair.
      if (a[0] == kOffsetAxisX) {
        pendingOffsetKind_ = row->kind;
        pendingOffsetX_ = static_cast<double>(a[1]) / row->scale;
      } else if (a[0] == kOffsetAxisY && waiting == row->kind) {
        v[0] = pendingOffsetX_;
        v[1] = static_cast<double>(a[1]) / row->scale;
        return item;
      }
      return std::nullopt;
    case ItemDecode::kNothing:
      return item;
  }
  // Moves and lines report the position they reach.
  v[0] = readerX_;
  v[1] = readerY_;
  return item;
}

}  // namespace kx::jobfile
