// Process control and manual motion.
#include "api/guard.h"
#include "control/manual_control.h"
#include "kxlib.h"
#include "link/link.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::control::ManualControl;
using kx::wire::ProcessCode;

namespace {

uint32_t SendProcess(ProcessCode code) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).Process(code); });
}

}  // namespace

extern "C" {

// To add another parameterless command, give it a ProcessCode and a line like these; SendProcess
// already supplies the lock and the failure value.
KX_API uint32_t KX_CALL KX_StopProcess(void) { return SendProcess(ProcessCode::kStop); }
KX_API uint32_t KX_CALL KX_PauseProcess(void) { return SendProcess(ProcessCode::kPause); }
KX_API uint32_t KX_CALL KX_RestoreProcess(void) { return SendProcess(ProcessCode::kRestore); }
KX_API uint32_t KX_CALL KX_HomeXY(void) { return SendProcess(ProcessCode::kHomeXY); }
KX_API uint32_t KX_CALL KX_HomeZ(void) { return SendProcess(ProcessCode::kHomeZ); }
KX_API uint32_t KX_CALL KX_HomeU(void) { return SendProcess(ProcessCode::kHomeU); }
KX_API uint32_t KX_CALL KX_HomeA(void) { return SendProcess(ProcessCode::kHomeA); }
KX_API uint32_t KX_CALL KX_HomeB(void) { return SendProcess(ProcessCode::kHomeB); }
KX_API uint32_t KX_CALL KX_FocusZ(void) { return SendProcess(ProcessCode::kFocusZ); }

KX_API uint32_t KX_CALL KX_KeyDown(uint16_t key) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).KeyDown(key); });
}

KX_API uint32_t KX_CALL KX_KeyUp(uint16_t key) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).KeyUp(key); });
}

KX_API uint32_t KX_CALL KX_SetRing(uint16_t value) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).SetRing(value); });
}

KX_API uint32_t KX_CALL KX_SetEngVel(double speed) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).SetEngraveSpeed(speed); });
}

KX_API uint32_t KX_CALL KX_ExSetMinPower(double laser1, double laser2, int32_t second_laser) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).SetMinPower(laser1, laser2, second_laser); });
}

KX_API uint32_t KX_CALL KX_ExSetMaxPower(double laser1, double laser2, int32_t second_laser) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).SetMaxPower(laser1, laser2, second_laser); });
}

KX_API uint32_t KX_CALL KX_AxisMove(uint16_t axis, double position, double second, uint8_t mode) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).AxisMove(axis, position, second, mode); });
}

KX_API uint32_t KX_CALL KX_AxisMoveEx(uint16_t axis, double position, uint8_t mode) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).AxisMoveEx(axis, position, mode); });
}

KX_API uint32_t KX_CALL KX_AxisMoveXY(double x, double y, uint8_t mode) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).AxisMoveXY(x, y, mode); });
}

KX_API uint32_t KX_CALL KX_SendTextToHMI(const uint8_t* text, uint16_t length) {
  return Guarded<uint32_t>(1, [&] { return ManualControl(Active().Link()).SendTextToHmi(text, length); });
}

}  // extern "C"
