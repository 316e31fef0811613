// Library extensions: the job scrambling, for hosts that store documents as job files.
#include <span>

#include "api/guard.h"
#include "kxlib.h"
#include "wire/scramble.h"

using kx::api::Guarded;

extern "C" {

KX_API uint32_t KX_CALL KX_ScrambleJobBytes(uint8_t* bytes, uint32_t count) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (count == 0) return 0;
    if (bytes == nullptr) return 1;
    kx::wire::LinkScramble(std::span(bytes, count));
    return 0;
  });
}

KX_API uint32_t KX_CALL KX_UnscrambleJobBytes(uint8_t* bytes, uint32_t count) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (count == 0) return 0;
    if (bytes == nullptr) return 1;
    kx::wire::LinkUnscramble(std::span(bytes, count));
    return 0;
  });
}

}  // extern "C"
