// The controller's service counters and the single-register settings the host treats
// the same way: plain 32-bit registers passed through in the controller's own units,
// two scaled registers, and the work length of each axis.
#pragma once

#include <cstdint>
#include <optional>

#include "params/register_port.h"
#include "params/register_rules.h"
#include "wire/register_addresses.h"

namespace kx::params {

enum class Counter : std::uint8_t {
  kTotalOpenTime,
  kTotalWorkTime,
  kTotalWorkNum,
  kPreWorkTime,
  kTotalLaserWorkTime,
  kWorkTimeBothLaser,
  kWorkTimeLaser1,
  kWorkTimeLaser2,
  kTotalLaserWorkTime2,
  kErrCounter,
  kTotalPdcNum,
  kVendorId,
  kOutputConfig,
  kProcessInterval,
};

struct CounterRow {
  Counter counter;
  std::uint16_t address;
  bool writable;
  bool zeroedBeforeRead;  // the host's value is set to 0 before the read
};

inline constexpr CounterRow kCounterRows[] = {
    {Counter::kTotalOpenTime, wire::kRegTotalOpenTime, true, false},
    {Counter::kTotalWorkTime, wire::kRegTotalWorkTime, true, false},
    {Counter::kTotalWorkNum, wire::kRegTotalWorkNum, true, false},
    {Counter::kPreWorkTime, wire::kRegPreWorkTime, true, false},
    {Counter::kTotalLaserWorkTime, wire::kRegTotalLaserWorkTime, true, false},
    {Counter::kWorkTimeBothLaser, wire::kRegWorkTimeBothLaser, false, false},
    {Counter::kWorkTimeLaser1, wire::kRegWorkTimeLaser1, false, false},
    {Counter::kWorkTimeLaser2, wire::kRegWorkTimeLaser2, false, false},
    {Counter::kTotalLaserWorkTime2, wire::kRegTotalLaserWorkTime2, true, false},
    {Counter::kErrCounter, wire::kRegErrCounter, true, false},
    {Counter::kTotalPdcNum, wire::kRegTotalPdcNum, false, true},
    {Counter::kVendorId, wire::kRegVendorId, true, false},
    {Counter::kOutputConfig, wire::kRegOutputConfig, true, false},
    {Counter::kProcessInterval, wire::kRegProcessInterval, false, false},
};

enum class ScaledSetting : std::uint8_t { kFeedRepay, kProcessFeedLength };

struct ScaledRow {
  ScaledSetting setting;
  std::uint16_t address;
  bool writable;
};

// Both are thousandths on the wire.
inline constexpr ScaledRow kScaledRows[] = {
    {ScaledSetting::kFeedRepay, wire::kRegFeedRepay, true},
    {ScaledSetting::kProcessFeedLength, wire::kRegProcessFeedLength, false},
};

using wire::kWorkLengthRegisters;

// The status of a refused axis, and of a failed zeroing.
inline constexpr std::uint16_t kCounterRefused = 1;

const CounterRow& RowOf(Counter counter);
const ScaledRow& RowOf(ScaledSetting setting);
// The work length register of axis 1..4, or nothing.
std::optional<std::uint16_t> WorkLengthRegister(std::uint16_t axis);

class Counters {
 public:
  explicit Counters(RegisterPort& port) : port_(port) {}

  // 0 and the value, or the read's status (the value untouched unless the row zeroes it).
  std::uint16_t Get(Counter counter, std::uint32_t& value);
  // The write's status; 1 for a counter the controller only reports.
  std::uint16_t Set(Counter counter, std::uint32_t value);
  std::uint16_t Get(ScaledSetting setting, double& value);
  std::uint16_t Set(ScaledSetting setting, double value);

  // Axis 1..4; 1 and nothing sent for any other axis.
  std::uint16_t GetWorkLength(std::uint16_t axis, std::uint32_t& value);
  std::uint16_t SetWorkLength(std::uint16_t axis, std::uint32_t value);
  // Writes 0 to the four axes in order; 1 at the first write that fails, else 0.
  std::uint16_t ZeroWorkLength();

 private:
  RegisterPort& port_;
};

}  // namespace kx::params
