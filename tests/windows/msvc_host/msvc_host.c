/* A host built as MSVC builds them: the MSVC ABI (clang for *-pc-windows-msvc), linked by
 * an MSVC-style linker (lld-link) against kxlib.lib alone, without any C runtime. It shows
 * that kxlib.lib imports each function by its plain name, in the header's convention.
 * The exit status names the first check that failed; 0 when all hold. */
#include "kxlib.h"
#include "kxlib_version.h"

int _fltused = 0; /* defined by the C runtime, which this program goes without */

int mainCRTStartup(void) {
  uint32_t major = 0, minor = 0, patch = 0;
  if (KX_GetLibVersion(&major, &minor, &patch) != 0 || major != KXLIB_VERSION_MAJOR || minor != KXLIB_VERSION_MINOR ||
      patch != KXLIB_VERSION_PATCH)
    return 1;
  uint8_t bytes[4] = {1, 2, 3, 0x80};
  if (KX_ScrambleJobBytes(bytes, 4) != 0 || (bytes[0] == 1 && bytes[1] == 2)) return 2;
  if (KX_UnscrambleJobBytes(bytes, 4) != 0 || bytes[0] != 1 || bytes[3] != 0x80) return 3;
  for (int k = 0; k < 100; ++k) {
    const double value = -12.5 + k * 0.25;
    double read = 0;
    if (KX_SetMachinePara(0x1000, value) != 0) return 4;
    if (KX_GetMachinePara(0x1000, &read) != 0 || read != value) return 5;
    /* uint16_t, two doubles, uint8_t: axis 9 is refused without a link. */
    if (KX_AxisMove(9, value, -value, 1) != 1) return 6;
  }
  return 0;
}
