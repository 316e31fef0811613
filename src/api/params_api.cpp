// Machine parameters: single-register settings, the two parameter records and access
// to their fields by identifier.
#include <array>

#include "api/guard.h"
#include "api/out_value.h"
#include "kxlib.h"
#include "link/link.h"
#include "params/controller_settings.h"
#include "params/para_records.h"
#include "params/transfer.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::params::LinkRegisterPort;
using kx::params::Record;

namespace {

LinkRegisterPort ProcessPort() { return LinkRegisterPort(Active().Link()); }

}  // namespace

extern "C" {

KX_API uint16_t KX_CALL KX_SetServoDelay(double value) {
  // With a single return the lambda's type can be deduced. Bodies that also return a literal 1
  // name uint16_t, as deduction fails when the returned types differ.
  return Guarded<uint16_t>(1, [&] {
    auto port = ProcessPort();
    return kx::params::SetServoDelay(port, value);
  });
}

KX_API uint16_t KX_CALL KX_GetServoDelay(double* value) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    // The test runs inside the guard and before the port is made, so a null pointer never reaches
    // the link.
    if (value == nullptr) return 1;
    auto port = ProcessPort();
    return kx::params::GetServoDelay(port, *value);
  });
}

KX_API uint16_t KX_CALL KX_SetCardIP(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return Guarded<uint16_t>(1, [&] {
    auto port = ProcessPort();
    // The order fixes the layout: a becomes element 0 and d element 3, and KX_GetCardIP hands them
    // back in the same order.
    return kx::params::SetCardIp(port, {a, b, c, d});
  });
}

KX_API uint16_t KX_CALL KX_GetCardIP(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return 1;
    return kx::api::DeliverOnSuccess<std::array<uint8_t, 4>>(
        [](std::array<uint8_t, 4>& address) {
          auto port = ProcessPort();
          return kx::params::GetCardIp(port, address) != 0 ? 1u : 0u;
        },
        [&](const std::array<uint8_t, 4>& address) {
          *a = address[0];
          *b = address[1];
          *c = address[2];
          *d = address[3];
        });
  });
}

KX_API uint16_t KX_CALL KX_HMILock(void) {
  return Guarded<uint16_t>(1, [] {
    auto port = ProcessPort();
    return kx::params::HmiLock(port);
  });
}

KX_API uint16_t KX_CALL KX_HMIUnlock(void) {
  return Guarded<uint16_t>(1, [] {
    auto port = ProcessPort();
    return kx::params::HmiUnlock(port);
  });
}

KX_API uint16_t KX_CALL KX_UploadUserPara(void) {
  return Guarded<uint16_t>(kx::params::kFirstStepFailed, [] {
    auto port = ProcessPort();
    return kx::params::Upload(port, Active().Parameters(), Record::kUser);
  });
}

KX_API uint16_t KX_CALL KX_DownloadUserPara(void) {
  return Guarded<uint16_t>(kx::params::kFirstStepFailed, [] {
    auto port = ProcessPort();
    return kx::params::Download(port, Active().Parameters(), Record::kUser);
  });
}

KX_API uint16_t KX_CALL KX_UploadVendorPara(void) {
  return Guarded<uint16_t>(kx::params::kFirstStepFailed, [] {
    auto port = ProcessPort();
    return kx::params::Upload(port, Active().Parameters(), Record::kVendor);
  });
}

KX_API uint16_t KX_CALL KX_DownloadVendorPara(void) {
  return Guarded<uint16_t>(kx::params::kFirstStepFailed, [] {
    auto port = ProcessPort();
    return kx::params::Download(port, Active().Parameters(), Record::kVendor);
  });
}

KX_API uint16_t KX_CALL KX_GetMachinePara(int32_t id, double* value) {
  return Guarded<uint16_t>(kx::params::kNotAccepted, [&]() -> uint16_t {
    if (value == nullptr) return kx::params::kNotAccepted;
    return Active().Parameters().Get(id, *value);
  });
}

KX_API uint16_t KX_CALL KX_SetMachinePara(int32_t id, double value) {
  return Guarded<uint16_t>(kx::params::kNotAccepted, [&] { return Active().Parameters().Set(id, value); });
}

}  // extern "C"
