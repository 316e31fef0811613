#include "control/manual_control.h"

#include <algorithm>
#include <span>

#include "control/units.h"

namespace kx::control {
namespace {

// Axis count of AxisMoveEx: codes 0 to 5 as axis - 1.
constexpr std::uint16_t kAxisMoveExAxes = 6;

constexpr bool ModeInRange(std::uint8_t mode) { return mode <= wire::kHighestMoveMode; }

}  // namespace

std::uint32_t ManualControl::Process(wire::ProcessCode code) {
  return link_.SendClear(wire::BuildProcessCommand(static_cast<std::uint8_t>(code)));
}

// An optional code separates an unknown key from any real code value, so the miss is reported
// before a command is built. KeyDown and KeyUp differ only in the table they pass.
std::uint32_t ManualControl::Key(const wire::KeyTable& table, std::uint16_t key) {
  const auto code = table.CodeFor(key);
  if (!code) return kUnknownKey;
  return link_.SendClear(wire::BuildProcessCommand(*code));
}

std::uint32_t ManualControl::KeyDown(std::uint16_t key) { return Key(wire::kKeyDownTable, key); }
std::uint32_t ManualControl::KeyUp(std::uint16_t key) { return Key(wire::kKeyUpTable, key); }

std::uint32_t ManualControl::SetRing(std::uint16_t value) {
  return link_.SendClear(wire::BuildRing(value));
}

// The fraction beyond thousandths is cut, not rounded: 12.3456 is sent as 12345.
std::uint32_t ManualControl::SetEngraveSpeed(double speed) {
  return link_.SendClear(wire::BuildEngraveSpeed(TruncatedThousandths(speed)));
}

std::uint32_t ManualControl::PowerPair(const wire::PowerLimitRows& rows, double laser1, double laser2,
                                       std::int32_t secondLaser) {
  if (link_.SendClear(wire::BuildPowerLimit(rows.laser1, PowerUnits(laser1))) != 0) return 1;
  if (secondLaser == 0) return 0;
  return link_.SendClear(wire::BuildPowerLimit(rows.laser2, PowerUnits(laser2)));
}

std::uint32_t ManualControl::SetMinPower(double laser1, double laser2, std::int32_t secondLaser) {
  return PowerPair(wire::kMinPowerRows, laser1, laser2, secondLaser);
}

std::uint32_t ManualControl::SetMaxPower(double laser1, double laser2, std::int32_t secondLaser) {
  return PowerPair(wire::kMaxPowerRows, laser1, laser2, secondLaser);
}

std::uint32_t ManualControl::AxisMove(std::uint16_t axis, double position, double secondPosition, std::uint8_t mode) {
  // The axis test must precede the subscript, since axis 0 would index before the table's first
  // entry.
  if (axis < 1 || axis > wire::kAxisMoveCodes.size() || !ModeInRange(mode)) return 1;
  const std::uint8_t code = wire::kAxisMoveCodes[axis - 1];
  // The pair code needs both positions in one command; for the other axes secondPosition is
  // ignored.
  if (code == wire::kAxisPairCode)
    return link_.SendClear(
        wire::BuildAxisMovePair(mode, TruncatedThousandths(position), TruncatedThousandths(secondPosition)));
  return link_.SendClear(wire::BuildAxisMove(code, mode, TruncatedThousandths(position)));
}

std::uint32_t ManualControl::AxisMoveEx(std::uint16_t axis, double position, std::uint8_t mode) {
  // The code is axis - 1 directly, without the kAxisMoveCodes lookup, so axis 6 is sent as code 5
  // and no axis number here selects the pair move.
  if (axis < 1 || axis > kAxisMoveExAxes || !ModeInRange(mode)) return 1;
  return link_.SendClear(
      wire::BuildAxisMove(static_cast<std::uint8_t>(axis - 1), mode, TruncatedThousandths(position)));
}

std::uint32_t ManualControl::AxisMoveXY(double x, double y, std::uint8_t mode) {
  if (!ModeInRange(mode)) return 1;
  return link_.SendClear(wire::BuildAxisMovePair(mode, TruncatedThousandths(x), TruncatedThousandths(y)));
}

std::uint32_t ManualControl::SendTextToHmi(const std::uint8_t* text, std::uint16_t length) {
  // The span covers exactly `length` bytes; no terminating zero is looked for, so the caller's
  // count must match its buffer.
  if (text == nullptr || length < 1 || length > wire::kHmiTextBytes) return 1;
  return link_.SendClear(wire::BuildHmiText(std::span(text, length)));
}

}  // namespace kx::control
