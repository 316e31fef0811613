// The text of a status: static data, no link and no lock needed.
#include "kxlib.h"
#include "status/status_text.h"

extern "C" {

KX_API const char* KX_CALL KX_StatusText(const char* function, uint32_t status) {
  return kx::status::StatusText(function == nullptr ? "" : function, status);
}

}  // extern "C"
