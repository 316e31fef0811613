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
  // Argument i as the host's number, through its unit.
  auto host = [&](std::size_t i) { return wire::ToHost(layout->args[i].unit, a[i]); };
  // The moves' units are known while compiling (the item table checks its rows).
  auto absolute = [&](std::size_t i) { return wire::ToHost<kAbsoluteMoveUnit>(a[i]); };
  auto relative = [&](std::size_t i) { return wire::ToHost<kRelativeMoveUnit>(a[i]); };
  switch (row->decode) {
    case ItemDecode::kMoveAbsolute:
      readerX_ = absolute(0);
      readerY_ = absolute(1);
      break;
    case ItemDecode::kMoveRelative:
      readerX_ += relative(0);
      readerY_ += relative(1);
      break;
    case ItemDecode::kMoveX:
      readerX_ += relative(0);
      break;
    case ItemDecode::kMoveY:
      readerY_ += relative(0);
      break;
    case ItemDecode::kAxisMove: {
      const std::uint8_t code = c[1];
      if (code >= std::size(kAxisOfCode)) return std::nullopt;
      v[0] = kAxisOfCode[code];
      v[1] = host(0);
      v[2] = code == kPairCode ? host(1) : 0;
      v[3] = row->constant;
      return item;
    }
    case ItemDecode::kLaserPower:
      v[0] = row->constant;
      v[1] = host(0);
      return item;
    case ItemDecode::kLayerPower:
      v[0] = host(0);
      v[1] = row->constant;
      v[2] = host(1);
      return item;
    case ItemDecode::kArguments:
      for (std::size_t i = 0; i < row->valueCount; ++i) v[i] = host(i);
      return item;
    case ItemDecode::kConstant:
      v[0] = row->constant;
      return item;
    case ItemDecode::kBits:
      for (int bit = 0; bit < row->valueCount; ++bit) v[bit] = static_cast<double>((a[0] >> bit) & 1);
      return item;
    case ItemDecode::kOffset:
      // The long form carries X and Y after the sub-command, as the other E7 points do.
      if (c.size() >= kBothAxesOffset.length) {
        const auto both = wire::DecodeJobArgs(kBothAxesOffset, c);
        v[0] = wire::ToHost(kBothAxesOffset.args[0].unit, both[0]);
        v[1] = wire::ToHost(kBothAxesOffset.args[1].unit, both[1]);
        return item;
      }
      // The composer writes its X command then its Y command: one item for the pair.
      if (a[0] == kOffsetAxisX) {
        pendingOffsetKind_ = row->kind;
        pendingOffsetX_ = host(1);
      } else if (a[0] == kOffsetAxisY && waiting == row->kind) {
        v[0] = pendingOffsetX_;
        v[1] = host(1);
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
