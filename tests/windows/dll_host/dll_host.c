/* A host program as customers write them: C, linked against kxlib.dll alone. Loading
 * proves the DLL needs no compiler runtime DLL beside it; the calls go through the
 * exported names; a link that opens to nobody shows the socket library is started
 * inside the DLL and fails as documented. Exit status 0 when all of that holds. */
#include <stdio.h>

#include "kxlib.h"
#include "kxlib_version.h"

int main(void) {
  uint32_t major = 0, minor = 0, patch = 0;
  if (KX_GetLibVersion(&major, &minor, &patch) != 0 || major != KXLIB_VERSION_MAJOR ||
      minor != KXLIB_VERSION_MINOR || patch != KXLIB_VERSION_PATCH) {
    printf("KX_GetLibVersion gave %u.%u.%u\n", (unsigned)major, (unsigned)minor, (unsigned)patch);
    return 1;
  }
  /* Nobody answers at this loopback address's controller port: no board id, status 1. */
  KX_SetIPPort(1, 0);
  const uint32_t opened = KX_Open(1, 0, "127.0.0.1");
  if (opened != 1) {
    printf("KX_Open to a silent address gave %u\n", (unsigned)opened);
    return 1;
  }
  if (KX_Close() != 0) return 1;
  printf("kxlib.dll %u.%u.%u loaded and called\n", (unsigned)major, (unsigned)minor, (unsigned)patch);
  return 0;
}
