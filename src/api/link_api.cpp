// Link configuration, raw sending and the model setting.
#include <span>

#include "api/guard.h"
#include "kxlib.h"
#include "link/link.h"
#include "wire/model_table.h"

using kx::session::Active;
using kx::api::Guarded;

extern "C" {

KX_API uint32_t KX_CALL KX_Open(int16_t mode, uint16_t port, const char* ip) {
  return Guarded<uint32_t>(1, [&] { return Active().Link().Open(mode, port, ip); });
}

KX_API uint32_t KX_CALL KX_Close(void) {
  return Guarded<uint32_t>(0, [] {
    Active().Link().Close();
    return 0u;
  });
}

KX_API uint32_t KX_CALL KX_SetIPPort(uint32_t use_fixed, uint16_t port) {
  return Guarded<uint32_t>(0, [&] {
    Active().Link().SetIpPort(use_fixed, port);
    return 0u;
  });
}

KX_API uint32_t KX_CALL KX_SetTCPOnOff(uint32_t on) {
  return Guarded<uint32_t>(0, [&] {
    Active().Link().SetStreamLink(on);
    return 0u;
  });
}

KX_API uint32_t KX_CALL KX_SendCommand(uint8_t* bytes, int32_t count) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (bytes == nullptr || count <= 0) return 1;
    return Active().Link().SendCommand(std::span(bytes, static_cast<std::size_t>(count)));
  });
}

KX_API uint32_t KX_CALL KX_WritePort(const uint8_t* bytes, uint32_t count) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (bytes == nullptr || count == 0) return 1;
    return Active().Link().SendFrame(std::span(bytes, count));
  });
}

KX_API uint32_t KX_CALL KX_SetCardType(uint32_t model_code) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    const auto* model = kx::wire::FindModelByCode(model_code);
    if (model == nullptr) return 1;
    auto& ctx = Active().Link().Context();
    ctx.modelCode = model->modelCode;
    ctx.boardId = model->boardId;
    ctx.streamLink = model->streamLink ? 1 : 0;
    return 0;
  });
}

}  // extern "C"
