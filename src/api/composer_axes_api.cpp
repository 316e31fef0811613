// Job composing: auxiliary axes, extents, offsets, delays and I/O.
#include "api/guard.h"
#include "composer/axes_offsets.h"
#include "composer/job_writer.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::Guarded;

extern "C" {

// The two values are neighbours of the same type, so exchanging them would compile; the order has
// to match AxisMove. The mode is unsigned here and signed in the two calls that follow.
KX_API uint32_t KX_CALL KX_wAxisMove(uint16_t axis, double value1, double value2, uint16_t mode) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::AxisMove(Active().Writer(), axis, value1, value2, mode); });
}

// The mode is a signed byte: a host that passes 200 will normally have it arrive as -56.
KX_API uint32_t KX_CALL KX_wAxisMoveEx(uint16_t axis, double value, int8_t mode) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::AxisMoveEx(Active().Writer(), axis, value, mode); });
}

// Has no axis number, because the composer function it calls stands for the X and Y pair.
KX_API uint32_t KX_CALL KX_wAxisMoveXY(double x, double y, int8_t mode) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::AxisMoveXY(Active().Writer(), x, y, mode); });
}

// The name lacks the w of its neighbours, yet the move goes to the job writer and not to the link.
// In KX_SetMinPowerEx the absent w does mean the link.
KX_API uint32_t KX_CALL KX_AxisRelMove(uint8_t axis, double distance, int32_t line) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::AxisRelMove(Active().Writer(), axis, distance, line); });
}

KX_API uint32_t KX_CALL KX_wZeroAxis(uint16_t axis) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::ZeroAxis(Active().Writer(), axis); });
}

// The Z and U mappings have the same signature, so only the function named in the body keeps them
// apart.
KX_API uint32_t KX_CALL KX_wMapAxisZ(uint16_t mapping) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::MapAxisZ(Active().Writer(), mapping); });
}

KX_API uint32_t KX_CALL KX_wMapAxisU(uint16_t mapping) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::MapAxisU(Active().Writer(), mapping); });
}

// The delay is a whole number, unlike the double of KX_wLaserOn: a host's 2.7 is cut to 2 in the
// call itself.
KX_API uint32_t KX_CALL KX_wAddDelay(uint32_t delay) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::AddDelay(Active().Writer(), delay); });
}

// Minimum and maximum are set by separate calls, with no check here that the first lies below the
// second.
KX_API uint32_t KX_CALL KX_wSetDocMinPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetDocMinPoint(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetDocMaxPoint(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetDocMaxPoint(Active().Writer(), x, y); });
}

// The layer is one byte, so 256 arrives as 0 and would address that layer instead.
KX_API uint32_t KX_CALL KX_wSetPListMinPoint(uint8_t layer, double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPListMinPoint(Active().Writer(), layer, x, y); });
}

KX_API uint32_t KX_CALL KX_wSetPListMaxPoint(uint8_t layer, double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPListMaxPoint(Active().Writer(), layer, x, y); });
}

// The parameters equal those of KX_wSetPListMinPoint; only the composer function differs, as it
// does for the maximum points.
KX_API uint32_t KX_CALL KX_wSetPListMinPointEx(uint8_t layer, double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPListMinPointEx(Active().Writer(), layer, x, y); });
}

KX_API uint32_t KX_CALL KX_wSetPListMaxPointEx(uint8_t layer, double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPListMaxPointEx(Active().Writer(), layer, x, y); });
}

// The offsets are signed, and negative ones go through as they are.
KX_API uint32_t KX_CALL KX_wSetPenOffset(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPenOffset(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wSetLaserOffset(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetLaserOffset(Active().Writer(), x, y); });
}

KX_API uint32_t KX_CALL KX_wEnLaser2Offset(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::EnLaser2Offset(Active().Writer(), on); });
}

KX_API uint32_t KX_CALL KX_wSetDisplayOffset(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetDisplayOffset(Active().Writer(), x, y); });
}

// Hands the values to the job writer, while KX_Ex_Output, with the same two parameters, acts over
// the link through BoardIo.
KX_API uint32_t KX_CALL KX_Ex_wOutput(uint32_t value1, uint32_t value2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::Output(Active().Writer(), value1, value2); });
}

KX_API uint32_t KX_CALL KX_Ex_wWaitInput(uint32_t value1, uint32_t value2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::WaitInput(Active().Writer(), value1, value2); });
}

// A limit of 0 is passed on like any other number; this level gives it no special treatment.
KX_API uint32_t KX_CALL KX_wSetFileWorkNumLmt(uint32_t limit) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetFileWorkNumLmt(Active().Writer(), limit); });
}

}  // extern "C"
