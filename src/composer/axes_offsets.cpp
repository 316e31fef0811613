#include "composer/axes_offsets.h"

#include <algorithm>
#include <array>

#include "composer/layer_settings.h"

namespace kx::composer {

using wire::JobCommandId;

namespace {

constexpr std::uint8_t kAbsoluteFlag = 0x08;
// The coordinate a pen or laser offset command carries.
constexpr std::uint8_t kOffsetX = 0;
constexpr std::uint8_t kOffsetY = 1;

// KX_wAxisMove's axis codes, by axis 1..5.
constexpr std::array<std::uint8_t, 5> kAxisMoveCodes = {0, 1, 3, 4, 2};
constexpr std::uint8_t kAxisMoveXYPairAxis = 5;

// The mode holds two choices: 0 is an absolute move, 1 an absolute line, 2 a relative move and 3 a
// relative line.
constexpr bool IsAbsolute(int mode) { return mode == 0 || mode == 1; }
constexpr bool IsLine(int mode) { return mode == 1 || mode == 3; }

// The memory rule of one axis: false when the move need not be written.
bool Remember(JobWriter& w, int axis, double value, bool absolute) {
  // These are references into the writer, so the assignments below change its memory at once.
  double& target = w.AxisTarget(axis);
  bool& known = w.AxisKnown(axis);
  if (absolute) {
    // The raw values are compared exactly, not the microns, so a target that differs by less than
    // a micron is still written.
    if (known && target == value) return false;
    target = value;
  } else {
    // A relative move of zero is dropped only on a known axis. On an unknown one it is written and
    // makes the axis known.
    if (known && value == 0.0) return false;
    target += value;
  }
  known = true;
  return true;
}

// X and Y together, on the memory of axes 1 and 2.
bool RememberPair(JobWriter& w, double x, double y, bool absolute) {
  // The pair counts as known only when both axes are. With one of them unknown, even a move of 0,
  // 0 is written.
  const bool known = w.AxisKnown(1) && w.AxisKnown(2);
  if (known) {
    // Both coordinates must match for the move to be dropped; if one differs, both are written.
    if (absolute && w.AxisTarget(1) == x && w.AxisTarget(2) == y) return false;
    if (!absolute && x == 0.0 && y == 0.0) return false;
  }
  if (absolute) {
    w.AxisTarget(1) = x;
    w.AxisTarget(2) = y;
  } else {
    w.AxisTarget(1) += x;
    w.AxisTarget(2) += y;
  }
  // Each axis is now known by itself too, so a later single move of axis 1 to the same X is
  // dropped.
  w.AxisKnown(1) = true;
  w.AxisKnown(2) = true;
  return true;
}

std::uint32_t WriteNearestPoint(JobWriter& w, JobCommandId id, double x, double y) {
  return w.Compose(id, x, y);
}

std::uint32_t WriteLayerPoint(JobWriter& w, JobCommandId id, std::uint8_t layer, double x, double y) {
  if (!IsDataByte(layer)) return 1;
  return w.Compose(id, layer, x, y);
}

// Two commands, X then Y, handed to the sink as one piece.
std::uint32_t WriteOffset(JobWriter& w, JobCommandId id, double x, double y) {
  const auto first = wire::ComposeJobCommand(id, 0, kOffsetX, x);
  const auto second = wire::ComposeJobCommand(id, 0, kOffsetY, y);
  std::array<std::uint8_t, wire::kMaxJobCommandLength> both{};
  std::copy_n(first.bytes.begin(), first.size, both.begin());
  std::copy_n(second.bytes.begin(), second.size, both.begin() + first.size);
  return w.Emit(std::span<const std::uint8_t>(both.data(), first.size + second.size));
}

}  // namespace

std::uint32_t AxisMove(JobWriter& w, std::uint16_t axis, double value1, double value2, std::uint16_t mode) {
  if (axis < 1 || axis > 5 || mode > 3) return 1;
  const bool absolute = IsAbsolute(mode);
  const bool pair = axis == kAxisMoveXYPairAxis;
  JobWriter::AxisCall call(w);
  if (!(pair ? RememberPair(w, value1, value2, absolute) : Remember(w, axis, value1, absolute))) return 0;
  const std::uint8_t sub = static_cast<std::uint8_t>((absolute ? kAbsoluteFlag : 0) | kAxisMoveCodes[axis - 1]);
  const std::uint32_t status =
      pair ? w.ComposeWithSub(IsLine(mode) ? JobCommandId::kAxisLinePair : JobCommandId::kAxisMovePair, sub, value1,
                              value2)
           : w.ComposeWithSub(IsLine(mode) ? JobCommandId::kAxisLine : JobCommandId::kAxisMove, sub, value1);
  return call.Result(status);
}

std::uint32_t AxisMoveEx(JobWriter& w, std::uint16_t axis, double value, std::int8_t mode) {
  if (axis < 1 || axis > 6) return 1;
  if (mode < 0 || mode > 3) return 1;
  const bool absolute = IsAbsolute(mode);
  JobWriter::AxisCall call(w);
  if (!Remember(w, axis, value, absolute)) return 0;
  const std::uint8_t sub = static_cast<std::uint8_t>((absolute ? kAbsoluteFlag : 0) | (axis - 1));
  const std::uint32_t status =
      w.ComposeWithSub(IsLine(mode) ? JobCommandId::kAxisLine : JobCommandId::kAxisMove, sub, value);
  return call.Result(status);
}

std::uint32_t AxisMoveXY(JobWriter& w, double x, double y, std::int8_t mode) {
  if (mode < 0 || mode > 3) return 1;
  const bool absolute = IsAbsolute(mode);
  JobWriter::AxisCall call(w);
  if (!RememberPair(w, x, y, absolute)) return 0;
  const std::uint32_t status = w.ComposeWithSub(IsLine(mode) ? JobCommandId::kAxisLineXY : JobCommandId::kAxisMoveXY,
                                                absolute ? kAbsoluteFlag : 0, x, y);
  return call.Result(status);
}

std::uint32_t AxisRelMove(JobWriter& w, std::uint8_t axis, double distance, std::int32_t line) {
  return w.ComposeWithSub(line != 0 ? JobCommandId::kAxisRelLine : JobCommandId::kAxisRelMove,
                          static_cast<std::uint8_t>(axis & 0x3F), distance);
}

// An axis out of range is moved to the nearest valid one, not refused: 0 acts as axis 1.
std::uint32_t ZeroAxis(JobWriter& w, std::uint16_t axis) {
  const int a = std::clamp<int>(axis, 1, kAxisSlots);
  // Being unknown, the axis has its next move written even if that is to 0. With the target at 0,
  // a relative move of 5 then leaves 5 remembered.
  w.AxisKnown(a) = false;
  w.AxisTarget(a) = 0.0;
  return w.Write(JobCommandId::kZeroAxis, {a - 1});
}

// Shares the kAxisMap command with MapAxisU. The two code tables have no value in common, so the
// code alone tells them apart: mapping 2 gives 6 here and 8 there.
std::uint32_t MapAxisZ(JobWriter& w, std::uint16_t mapping) {
  constexpr std::uint8_t kCodes[] = {5, 1, 6, 2};
  if (mapping > 3) return 1;
  return w.Write(JobCommandId::kAxisMap, {kCodes[mapping]});
}

std::uint32_t MapAxisU(JobWriter& w, std::uint16_t mapping) {
  constexpr std::uint8_t kCodes[] = {7, 3, 8, 4};
  if (mapping > 3) return 1;
  return w.Write(JobCommandId::kAxisMap, {kCodes[mapping]});
}

std::uint32_t AddDelay(JobWriter& w, std::uint32_t delay) { return w.Write(JobCommandId::kDelay, {delay}); }

std::uint32_t SetDocMinPoint(JobWriter& w, double x, double y) {
  return WriteNearestPoint(w, JobCommandId::kDocMinPoint, x, y);
}
std::uint32_t SetDocMaxPoint(JobWriter& w, double x, double y) {
  return WriteNearestPoint(w, JobCommandId::kDocMaxPoint, x, y);
}
std::uint32_t SetPListMinPoint(JobWriter& w, std::uint8_t layer, double x, double y) {
  return WriteLayerPoint(w, JobCommandId::kLayerMinPoint, layer, x, y);
}
std::uint32_t SetPListMaxPoint(JobWriter& w, std::uint8_t layer, double x, double y) {
  return WriteLayerPoint(w, JobCommandId::kLayerMaxPoint, layer, x, y);
}
std::uint32_t SetPListMinPointEx(JobWriter& w, std::uint8_t layer, double x, double y) {
  return WriteLayerPoint(w, JobCommandId::kLayerMinPointEx, layer, x, y);
}
std::uint32_t SetPListMaxPointEx(JobWriter& w, std::uint8_t layer, double x, double y) {
  return WriteLayerPoint(w, JobCommandId::kLayerMaxPointEx, layer, x, y);
}

std::uint32_t SetPenOffset(JobWriter& w, double x, double y) { return WriteOffset(w, JobCommandId::kPenOffset, x, y); }
std::uint32_t SetLaserOffset(JobWriter& w, double x, double y) {
  return WriteOffset(w, JobCommandId::kLaserOffset, x, y);
}

std::uint32_t EnLaser2Offset(JobWriter& w, std::int32_t on) {
  // One setting command serves both states, with 0x31 for on and 0x30 for off.
  return w.Write(JobCommandId::kSetting, {on != 0 ? 0x31 : 0x30});
}

std::uint32_t SetDisplayOffset(JobWriter& w, double x, double y) {
  return w.Compose(JobCommandId::kDisplayOffset, x, y);
}

std::uint32_t Output(JobWriter& w, std::uint32_t value1, std::uint32_t value2) {
  // The parameters go out in reverse, value2 first. WaitInput uses the same order.
  return w.Write(JobCommandId::kOutput, {value2, value1});
}

std::uint32_t WaitInput(JobWriter& w, std::uint32_t value1, std::uint32_t value2) {
  return w.Write(JobCommandId::kWaitInput, {value2, value1});
}

std::uint32_t SetFileWorkNumLmt(JobWriter& w, std::uint32_t limit) {
  // Larger limits are lowered, not refused: 70000 is written as 65535.
  return w.Write(JobCommandId::kFileWorkNumLimit, {std::min<std::uint32_t>(limit, 65535)});
}

}  // namespace kx::composer
