// Job composing: layer, speed and power settings, and the immediate extended powers.
#include "api/guard.h"
#include "composer/layer_settings.h"
#include "composer/job_writer.h"
#include "link/link.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::Guarded;

extern "C" {

// The layer is one byte, so a host's 257 arrives as 1 and would set the speed of another layer.
// The speed itself is neither converted nor limited here.
KX_API uint32_t KX_CALL KX_wPListVel(uint8_t layer, double speed) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListVel(Active().Writer(), layer, speed); });
}

// Layer and laser are both integers and convert into each other silently, so swapped arguments
// compile; keep the order layer, laser, power.
KX_API uint32_t KX_CALL KX_wPListMinP(uint8_t layer, uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListMinP(Active().Writer(), layer, laser, power); });
}

KX_API uint32_t KX_CALL KX_wPListMaxP(uint8_t layer, uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListMaxP(Active().Writer(), layer, laser, power); });
}

// The Ex forms take the same parameters as KX_wPListMinP and KX_wPListMaxP but call composer
// functions of their own, so the two families must not be merged on the strength of their
// signatures.
KX_API uint32_t KX_CALL KX_wPListMinPEx(uint8_t layer, uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListMinPEx(Active().Writer(), layer, laser, power); });
}

KX_API uint32_t KX_CALL KX_wPListMaxPEx(uint8_t layer, uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListMaxPEx(Active().Writer(), layer, laser, power); });
}

// The colour is handed over as one 32-bit word, with no channel moved or masked at this level.
KX_API uint32_t KX_CALL KX_wPListColor(uint8_t layer, uint32_t colour) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListColor(Active().Writer(), layer, colour); });
}

// One byte holds the count, so 255 is the largest that a host can state; 256 would arrive as 0.
KX_API uint32_t KX_CALL KX_wPListMaxLayer(uint8_t count) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::PListMaxLayer(Active().Writer(), count); });
}

KX_API uint32_t KX_CALL KX_wSetLayerNum(uint8_t layer) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetLayerNum(Active().Writer(), layer); });
}

KX_API uint32_t KX_CALL KX_wSetWorkMode(uint8_t mode) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetWorkMode(Active().Writer(), mode); });
}

// The device is a signed byte, unlike the unsigned layer and mode beside it, so negative values
// can reach the composer function.
KX_API uint32_t KX_CALL KX_wSetLayerDevice(int8_t device) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetLayerDevice(Active().Writer(), device); });
}

KX_API uint32_t KX_CALL KX_wSetLayerBlower(int32_t on) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetLayerBlower(Active().Writer(), on); });
}

// The layer is 16 bits wide here and 8 in KX_wSetLayerNum: 300 stays 300 in this call but turns
// into 44 there.
KX_API uint32_t KX_CALL KX_wSetMatLayer(uint16_t layer) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetMatLayer(Active().Writer(), layer); });
}

KX_API uint32_t KX_CALL KX_wSetForceEngVel(double speed) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetForceEngVel(Active().Writer(), speed); });
}

KX_API uint32_t KX_CALL KX_wSetAxisVel(double speed) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetAxisVel(Active().Writer(), speed); });
}

// On and off are separate calls that each carry a delay, and nothing here checks that they come in
// pairs.
KX_API uint32_t KX_CALL KX_wLaserOn(double delay) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::LaserOn(Active().Writer(), delay); });
}

KX_API uint32_t KX_CALL KX_wLaserOff(double delay) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::LaserOff(Active().Writer(), delay); });
}

// The second pair has functions of its own instead of a laser number, so a change to KX_wLaserOn
// does not carry over to this wrapper.
KX_API uint32_t KX_CALL KX_wLaserOn2(double delay) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::LaserOn2(Active().Writer(), delay); });
}

KX_API uint32_t KX_CALL KX_wLaserOff2(double delay) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::LaserOff2(Active().Writer(), delay); });
}

KX_API uint32_t KX_CALL KX_wSetLaserInterval(double interval) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetLaserInterval(Active().Writer(), interval); });
}

// The four KX_Exw calls share SetPowerPair and differ only in the PowerPair value, which is the
// one thing to get right when copying a wrapper. The flag both passes on as an int32_t.
KX_API uint32_t KX_CALL KX_ExwSetMinPower(double power1, double power2, int32_t both) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerPair(Active().Writer(), kx::composer::PowerPair::kMin, power1, power2, both); });
}

KX_API uint32_t KX_CALL KX_ExwSetMaxPower(double power1, double power2, int32_t both) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerPair(Active().Writer(), kx::composer::PowerPair::kMax, power1, power2, both); });
}

// Despite kImmediate, this one too is given the writer and not the link; the calls that use the
// link are KX_SetMinPowerEx and KX_SetMaxPowerEx.
KX_API uint32_t KX_CALL KX_ExwSetImdPower(double power1, double power2, int32_t both) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerPair(Active().Writer(), kx::composer::PowerPair::kImmediate, power1, power2, both); });
}

KX_API uint32_t KX_CALL KX_ExwSetEndPower(double power1, double power2, int32_t both) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerPair(Active().Writer(), kx::composer::PowerPair::kEnd, power1, power2, both); });
}

// Calls a dedicated function, whereas KX_wSetThroughPowerEx goes through SetPowerEx with kThrough.
KX_API uint32_t KX_CALL KX_wSetThroughPower(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetThroughPower(Active().Writer(), laser, power); });
}

// The three job calls for the extended powers share SetPowerEx and are told apart by the PowerEx
// value alone.
KX_API uint32_t KX_CALL KX_wSetMinPowerEx(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerEx(Active().Writer(), kx::composer::PowerEx::kMin, laser, power); });
}

KX_API uint32_t KX_CALL KX_wSetMaxPowerEx(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerEx(Active().Writer(), kx::composer::PowerEx::kMax, laser, power); });
}

KX_API uint32_t KX_CALL KX_wSetThroughPowerEx(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetPowerEx(Active().Writer(), kx::composer::PowerEx::kThrough, laser, power); });
}

// Uses the active link in place of the writer, with the same PowerEx values as the job calls. It
// therefore needs a link to work with, which composing a power into a job through
// KX_wSetMinPowerEx does not ask for here.
KX_API uint32_t KX_CALL KX_SetMinPowerEx(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SendPowerEx(Active().Link(), kx::composer::PowerEx::kMin, laser, power); });
}

// Minimum and maximum have this direct form; kThrough is offered only through the writer in this
// group of calls.
KX_API uint32_t KX_CALL KX_SetMaxPowerEx(uint16_t laser, double power) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SendPowerEx(Active().Link(), kx::composer::PowerEx::kMax, laser, power); });
}

KX_API uint32_t KX_CALL KX_wEnLaserTube(int32_t tube1, int32_t tube2) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::EnLaserTube(Active().Writer(), tube1, tube2); });
}

// The four-tube form has its own composer function and does not build on KX_wEnLaserTube. Each
// value stays a full int32_t, in the order of the tubes.
KX_API uint32_t KX_CALL KX_wEnLaserTubeEx(int32_t tube1, int32_t tube2, int32_t tube3, int32_t tube4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::EnLaserTubeEx(Active().Writer(), tube1, tube2, tube3, tube4); });
}

KX_API uint32_t KX_CALL KX_wEnExIO(int32_t io1, int32_t io2, int32_t io3, int32_t io4) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::EnExIO(Active().Writer(), io1, io2, io3, io4); });
}

// The mode is not compared with a list of known modes here, so an unknown one goes on to the
// composer function.
KX_API uint32_t KX_CALL KX_wSetRefPointMode(uint8_t mode) {
  return Guarded<uint32_t>(1, [&] { return kx::composer::SetRefPointMode(Active().Writer(), mode); });
}

}  // extern "C"
