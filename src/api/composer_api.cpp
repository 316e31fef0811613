// Job composing: the start and end of a job, its structure and X/Y motion.
#include "api/guard.h"
#include "composer/job_writer.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::Guarded;

extern "C" {

// The host holds no job handle: this call and those below each fetch the writer from Active()
// anew. The path is passed on as it came, null included.
KX_API uint32_t KX_CALL KX_StrtWFile(const char* path) {
  return Guarded<uint32_t>(1, [&] { return Active().Writer().StartFile(path); });
}

// Coordinates go to the writer in the caller's own units, with no conversion or range check at
// this level.
KX_API uint32_t KX_CALL KX_wMoveTo(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return Active().Writer().MoveTo(x, y); });
}

KX_API uint32_t KX_CALL KX_wLineTo(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return Active().Writer().LineTo(x, y); });
}

KX_API uint32_t KX_CALL KX_wStrtProcess(void) {
  return Guarded<uint32_t>(1, [] { return Active().Writer().StartProcess(); });
}

KX_API uint32_t KX_CALL KX_wSetAbsProcess(void) {
  return Guarded<uint32_t>(1, [] { return Active().Writer().SetAbsProcess(); });
}

KX_API uint32_t KX_CALL KX_wSetBlockEnd(void) {
  return Guarded<uint32_t>(1, [] { return Active().Writer().SetBlockEnd(); });
}

KX_API uint32_t KX_CALL KX_wTempEnd(void) {
  return Guarded<uint32_t>(1, [] { return Active().Writer().TempEnd(); });
}

// The two corners arrive in separate calls, and nothing here compares them or notices that one is
// absent.
KX_API uint32_t KX_CALL KX_wSetProcessTopLeft(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return Active().Writer().SetProcessTopLeft(x, y); });
}

KX_API uint32_t KX_CALL KX_wSetProcessBottomRight(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return Active().Writer().SetProcessBottomRight(x, y); });
}

// The result is whatever FileEnd returns; this wrapper does not check that a file was started.
KX_API uint32_t KX_CALL KX_wSetFileEnd(void) {
  return Guarded<uint32_t>(1, [] { return Active().Writer().FileEnd(); });
}

}  // extern "C"
