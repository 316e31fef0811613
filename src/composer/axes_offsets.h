// Auxiliary axes, offsets, extents, delays and I/O in jobs. The axis moves keep a memory
// per axis so that a move to where the axis already is, or a relative move of zero, is
// not written again.
#pragma once

#include <cstdint>

#include "composer/job_writer.h"

namespace kx::composer {

// axis 1..5 (5: X and Y together, value1 X and value2 Y); mode 0..3.
std::uint32_t AxisMove(JobWriter& w, std::uint16_t axis, double value1, double value2, std::uint16_t mode);
// axis 1..6; mode 0..3.
std::uint32_t AxisMoveEx(JobWriter& w, std::uint16_t axis, double value, std::int8_t mode);
std::uint32_t AxisMoveXY(JobWriter& w, double x, double y, std::int8_t mode);
// The relative axis move of the manual family, written through the composer's sinks; it
// neither reads nor changes the axis memory.
std::uint32_t AxisRelMove(JobWriter& w, std::uint8_t axis, double distance, std::int32_t line);
std::uint32_t ZeroAxis(JobWriter& w, std::uint16_t axis);
std::uint32_t MapAxisZ(JobWriter& w, std::uint16_t mapping);
std::uint32_t MapAxisU(JobWriter& w, std::uint16_t mapping);
std::uint32_t AddDelay(JobWriter& w, std::uint32_t delay);

std::uint32_t SetDocMinPoint(JobWriter& w, double x, double y);
std::uint32_t SetDocMaxPoint(JobWriter& w, double x, double y);
std::uint32_t SetPListMinPoint(JobWriter& w, std::uint8_t layer, double x, double y);
std::uint32_t SetPListMaxPoint(JobWriter& w, std::uint8_t layer, double x, double y);
std::uint32_t SetPListMinPointEx(JobWriter& w, std::uint8_t layer, double x, double y);
std::uint32_t SetPListMaxPointEx(JobWriter& w, std::uint8_t layer, double x, double y);
std::uint32_t SetPenOffset(JobWriter& w, double x, double y);
std::uint32_t SetLaserOffset(JobWriter& w, double x, double y);
std::uint32_t EnLaser2Offset(JobWriter& w, std::int32_t on);
std::uint32_t SetDisplayOffset(JobWriter& w, double x, double y);
std::uint32_t Output(JobWriter& w, std::uint32_t value1, std::uint32_t value2);
std::uint32_t WaitInput(JobWriter& w, std::uint32_t value1, std::uint32_t value2);
std::uint32_t SetFileWorkNumLmt(JobWriter& w, std::uint32_t limit);

}  // namespace kx::composer
