// Sessions: making them, selecting one for the calling thread, destroying them.
#include "kxlib.h"
#include "session/registry.h"

static_assert(KX_SESSION_LIMIT == kx::session::kSessionLimit, "the header promises the limit the library keeps");
static_assert(KX_SESSION_OK == kx::session::kSessionOk && KX_SESSION_FAILED == kx::session::kSessionRefused);

namespace {

// These act on the registry, not on a session, so they take no session's lock.
template <typename Body>
uint32_t Caught(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return KX_SESSION_FAILED;
  }
}

}  // namespace

extern "C" {

KX_API uint32_t KX_CALL KX_SessionCreate(uint32_t* session) {
  return Caught([&] { return kx::session::Create(session); });
}

KX_API uint32_t KX_CALL KX_SessionUse(uint32_t session) {
  return Caught([&] { return kx::session::Use(session); });
}

KX_API uint32_t KX_CALL KX_SessionCurrent(uint32_t* session) {
  return Caught([&] { return kx::session::Current(session); });
}

KX_API uint32_t KX_CALL KX_SessionDestroy(uint32_t session) {
  return Caught([&] { return kx::session::Destroy(session); });
}

}  // extern "C"
