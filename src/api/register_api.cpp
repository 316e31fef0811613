// Raw register access for hosts that reach registers directly.
#include <algorithm>

#include "api/guard.h"
#include "api/out_value.h"
#include "kxlib.h"
#include "link/register_access.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::link::RawValue;
using kx::link::RegisterAccess;
using kx::link::WideValue;
using kx::wire::RegisterOp;

namespace {

uint32_t ReadRawInto(RegisterOp op, uint16_t address, uint8_t* out) {
  return kx::api::CopyOut<RawValue>(
      out, uint32_t{1}, [&](RawValue& raw) { return RegisterAccess(Active().Link()).ReadRaw(op, address, raw) != 0 ? 1u : 0u; });
}

}  // namespace

extern "C" {

KX_API uint32_t KX_CALL KX_ReadParam(uint16_t address, uint8_t* raw) {
  return Guarded<uint32_t>(1, [&] { return ReadRawInto(RegisterOp::kRead, address, raw); });
}

// Differs from KX_ReadParam only in the operation, kReadSecond in place of kRead.
KX_API uint32_t KX_CALL KX_ReadParam2(uint16_t address, uint8_t* raw) {
  return Guarded<uint32_t>(1, [&] { return ReadRawInto(RegisterOp::kReadSecond, address, raw); });
}

KX_API uint32_t KX_CALL KX_ReadParam_New(uint16_t address, uint8_t* wide) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    return kx::api::CopyOut<WideValue>(
        wide, uint32_t{1}, [&](WideValue& value) { return RegisterAccess(Active().Link()).ReadWide(address, value) != 0 ? 1u : 0u; });
  });
}

KX_API uint32_t KX_CALL KX_WriteParam(uint16_t address, const uint8_t* raw) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (raw == nullptr) return 1;
    RawValue value{};
    std::copy_n(raw, value.size(), value.begin());
    return RegisterAccess(Active().Link()).WriteRaw(address, value);
  });
}

KX_API uint32_t KX_CALL KX_WriteParam_New(uint16_t address, const uint8_t* wide) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (wide == nullptr) return 1;
    WideValue value{};
    std::copy_n(wide, value.size(), value.begin());
    return RegisterAccess(Active().Link()).WriteWide(address, value);
  });
}

}  // extern "C"
