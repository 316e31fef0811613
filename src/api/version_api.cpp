// The library's own version, as it was built, for hosts that check what they loaded.
#include "api/guard.h"
#include "kxlib.h"
#include "kxlib_version.h"

using kx::api::Guarded;

extern "C" {

KX_API uint32_t KX_CALL KX_GetLibVersion(uint32_t* major, uint32_t* minor, uint32_t* patch) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (major == nullptr || minor == nullptr || patch == nullptr) return 1;
    *major = KXLIB_VERSION_MAJOR;
    *minor = KXLIB_VERSION_MINOR;
    *patch = KXLIB_VERSION_PATCH;
    return 0;
  });
}

}  // extern "C"
