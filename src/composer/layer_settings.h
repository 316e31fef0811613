// Layer, speed and power settings of a job, and the two immediate extended powers.
#pragma once

#include <cstdint>

#include "composer/job_writer.h"

namespace kx::composer {

// Byte arguments carried unchanged must stay data bytes: 128 or more would start a new
// command, so such a value is refused (status 1, nothing written).
constexpr bool IsDataByte(unsigned v) { return v < 0x80; }

std::uint32_t PListVel(JobWriter& w, std::uint8_t layer, double speed);
// laser 1 or 2; anything else is refused.
std::uint32_t PListMinP(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power);
std::uint32_t PListMaxP(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power);
// laser clamped to 1..16, power to 0..100 %.
std::uint32_t PListMinPEx(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power);
std::uint32_t PListMaxPEx(JobWriter& w, std::uint8_t layer, std::uint16_t laser, double power);
std::uint32_t PListColor(JobWriter& w, std::uint8_t layer, std::uint32_t colour);
std::uint32_t PListMaxLayer(JobWriter& w, std::uint8_t count);
std::uint32_t SetLayerNum(JobWriter& w, std::uint8_t layer);
std::uint32_t SetWorkMode(JobWriter& w, std::uint8_t mode);
std::uint32_t SetLayerDevice(JobWriter& w, std::int8_t device);
std::uint32_t SetLayerBlower(JobWriter& w, std::int32_t on);
std::uint32_t SetMatLayer(JobWriter& w, std::uint16_t layer);

std::uint32_t SetForceEngVel(JobWriter& w, double speed);
std::uint32_t SetAxisVel(JobWriter& w, double speed);
std::uint32_t LaserOn(JobWriter& w, double delay);
std::uint32_t LaserOff(JobWriter& w, double delay);
std::uint32_t LaserOn2(JobWriter& w, double delay);
std::uint32_t LaserOff2(JobWriter& w, double delay);
// An interval of 0 or less, or not a number, writes nothing and succeeds.
std::uint32_t SetLaserInterval(JobWriter& w, double interval);

// The paired job powers: the first laser's command, then the second's when `both`.
enum class PowerPair { kMin, kMax, kImmediate, kEnd };
std::uint32_t SetPowerPair(JobWriter& w, PowerPair which, double power1, double power2, std::int32_t both);
std::uint32_t SetThroughPower(JobWriter& w, std::uint16_t laser, double power);

// The extended job powers of lasers 1..16.
enum class PowerEx : std::uint8_t { kMin = 0x00, kMax = 0x10, kThrough = 0x20 };
std::uint32_t SetPowerEx(JobWriter& w, PowerEx which, std::uint16_t laser, double power);
// The same four bytes sent at once as an immediate command; the send path's status.
std::uint32_t SendPowerEx(link::Link& link, PowerEx which, std::uint16_t laser, double power);

std::uint32_t EnLaserTube(JobWriter& w, std::int32_t tube1, std::int32_t tube2);
std::uint32_t EnLaserTubeEx(JobWriter& w, std::int32_t t1, std::int32_t t2, std::int32_t t3, std::int32_t t4);
std::uint32_t EnExIO(JobWriter& w, std::int32_t e1, std::int32_t e2, std::int32_t e3, std::int32_t e4);

// D8 11 for mode 1, D8 10 for mode 2, D8 12 otherwise; on model M6 CA 30 follows.
std::uint32_t SetRefPointMode(JobWriter& w, std::uint8_t mode);

}  // namespace kx::composer
