// Job composing: the start and end of a job, its structure and X/Y motion.
#include "api/guard.h"
#include "composer/process_writer.h"
#include "kxlib.h"

using kx::api::Guarded;
using kx::composer::ProcessJobWriter;

extern "C" {

// The path goes to StartFile exactly as the caller gave it. ProcessJobWriter() is evaluated inside
// the lambda, so fetching the writer runs under Guarded too; keep it there when adding functions.
KX_API uint32_t KX_CALL KX_StrtWFile(const char* path) {
  return Guarded<uint32_t>(1, [&] { return ProcessJobWriter().StartFile(path); });
}

// The coordinates are neither scaled nor rounded on the way, so the caller's units must be the
// ones MoveTo takes.
KX_API uint32_t KX_CALL KX_wMoveTo(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return ProcessJobWriter().MoveTo(x, y); });
}

KX_API uint32_t KX_CALL KX_wLineTo(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return ProcessJobWriter().LineTo(x, y); });
}

KX_API uint32_t KX_CALL KX_wStrtProcess(void) {
  return Guarded<uint32_t>(1, [] { return ProcessJobWriter().StartProcess(); });
}

KX_API uint32_t KX_CALL KX_wSetAbsProcess(void) {
  return Guarded<uint32_t>(1, [] { return ProcessJobWriter().SetAbsProcess(); });
}

KX_API uint32_t KX_CALL KX_wSetBlockEnd(void) {
  return Guarded<uint32_t>(1, [] { return ProcessJobWriter().SetBlockEnd(); });
}

KX_API uint32_t KX_CALL KX_wTempEnd(void) {
  return Guarded<uint32_t>(1, [] { return ProcessJobWriter().TempEnd(); });
}

// The two corners arrive in separate calls and are not compared with each other here, so the
// caller has to keep them consistent.
KX_API uint32_t KX_CALL KX_wSetProcessTopLeft(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return ProcessJobWriter().SetProcessTopLeft(x, y); });
}

KX_API uint32_t KX_CALL KX_wSetProcessBottomRight(double x, double y) {
  return Guarded<uint32_t>(1, [&] { return ProcessJobWriter().SetProcessBottomRight(x, y); });
}

// Forwards to FileEnd; TempEnd and SetBlockEnd above are separate writer calls with their own
// exports.
KX_API uint32_t KX_CALL KX_wSetFileEnd(void) {
  return Guarded<uint32_t>(1, [] { return ProcessJobWriter().FileEnd(); });
}

}  // extern "C"
