// Machine parameters reached live: fields by identifier (Ex), registers by address
// (Exx), the take-parameters sequence and the settings that end with it, and the
// event and custom data tables.
#include "api/guard.h"
#include "kxlib.h"
#include "link/link.h"
#include "params/live_access.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::params::kExchangeFailed;
using kx::params::kNotAccepted;

namespace {

template <typename Body>
uint16_t WithLive(uint16_t onFailure, Body&& body) {
  return Guarded<uint16_t>(onFailure, [&]() -> uint16_t {
    kx::params::LinkRegisterPort port(Active().Link());
    kx::params::LiveAccess live(port, Active().Parameters());
    return body(live);
  });
}

}  // namespace

extern "C" {

// A null pointer gives kNotAccepted, while the guard is given kExchangeFailed, so a host can tell
// a bad argument from that failure.
KX_API uint16_t KX_CALL KX_GetMachineParaEx(int32_t id, double* value) {
  if (value == nullptr) return kNotAccepted;
  return WithLive(kExchangeFailed, [&](auto& live) { return live.GetEx(id, *value); });
}

KX_API uint16_t KX_CALL KX_SetMachineParaEx(int32_t id, double value) {
  return WithLive(kExchangeFailed, [&](auto& live) { return live.SetEx(id, value); });
}

// Here a null pointer and the guard's failure share the status 1. The check must come first, since
// the lambda dereferences value.
KX_API uint16_t KX_CALL KX_GetMachineParaExx(uint16_t address, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithLive(1, [&](auto& live) { return live.GetExx(address, *value); });
}

KX_API uint16_t KX_CALL KX_SetMachineParaExx(uint16_t address, uint32_t value) {
  return WithLive(1, [&](auto& live) { return live.SetExx(address, value); });
}

KX_API uint16_t KX_CALL KX_UpdateMachinePara(void) {
  return WithLive(1, [](auto& live) { return live.UpdateMachinePara(); });
}

KX_API uint16_t KX_CALL KX_SetVisionModeOn(void) {
  return WithLive(1, [](auto& live) { return live.SetVisionMode(true); });
}

KX_API uint16_t KX_CALL KX_SetVisionModeOff(void) {
  return WithLive(1, [](auto& live) { return live.SetVisionMode(false); });
}

KX_API uint16_t KX_CALL KX_SetPositionPoint(double x, double y) {
  return WithLive(1, [&](auto& live) { return live.SetPositionPoint(x, y); });
}

// Both pointers are tested before either is used, so one null pointer means that nothing is read.
KX_API uint16_t KX_CALL KX_GetPositionPoint(double* x, double* y) {
  if (x == nullptr || y == nullptr) return 1;
  return WithLive(1, [&](auto& live) { return live.GetPositionPoint(*x, *y); });
}

KX_API uint16_t KX_CALL KX_GetEventInfo(uint16_t index, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithLive(1, [&](auto& live) { return live.GetEventInfo(index, *value); });
}

KX_API uint16_t KX_CALL KX_SetCustomData(uint16_t index, uint32_t value) {
  return WithLive(1, [&](auto& live) { return live.SetCustomData(index, value); });
}

KX_API uint16_t KX_CALL KX_GetCustomData(uint16_t index, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithLive(1, [&](auto& live) { return live.GetCustomData(index, *value); });
}

}  // extern "C"
