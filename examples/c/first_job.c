/*
 * A first session with the controller: check the library's version, open the network
 * link, read the status and a position, and send a small job straight down the link.
 *
 *   first_job ADDRESS [LOCAL_PORT]
 *
 * LOCAL_PORT binds that local port (0: any free one) instead of the standard 40200.
 */
#include <stdio.h>
#include <stdlib.h>

#include "kxlib.h"
#include "kxlib_version.h"

static int ok(const char* what, uint32_t status) {
  if (status != 0) fprintf(stderr, "%s failed with status %u\n", what, (unsigned)status);
  return status == 0;
}

/* A 20 mm square at 100 mm per time unit on layer 0. */
static int send_square(void) {
  static const double corners[][2] = {{20, 0}, {20, 20}, {0, 20}, {0, 0}};
  size_t i;
  if (!ok("KX_StrtWFile", KX_StrtWFile(NULL))) return 0;
  if (!ok("KX_wStrtProcess", KX_wStrtProcess())) return 0;
  if (!ok("KX_wPListVel", KX_wPListVel(0, 100.0))) return 0;
  if (!ok("KX_wMoveTo", KX_wMoveTo(0, 0))) return 0;
  for (i = 0; i < sizeof corners / sizeof corners[0]; ++i)
    if (!ok("KX_wLineTo", KX_wLineTo(corners[i][0], corners[i][1]))) return 0;
  return ok("KX_wSetFileEnd", KX_wSetFileEnd());
}

int main(int argc, char** argv) {
  uint32_t major = 0, minor = 0, patch = 0;
  MachineStatus status;
  double x = 0;
  int done;

  if (argc < 2) {
    fprintf(stderr, "usage: %s ADDRESS [LOCAL_PORT]\n", argv[0]);
    return 2;
  }
  if (!ok("KX_GetLibVersion", KX_GetLibVersion(&major, &minor, &patch))) return 1;
  printf("kxlib %u.%u.%u, built against %s\n", (unsigned)major, (unsigned)minor, (unsigned)patch,
         KXLIB_VERSION_STRING);
  if (major != KXLIB_VERSION_MAJOR) {
    fprintf(stderr, "the loaded library is not of the header's major version\n");
    return 1;
  }

  if (argc > 2) KX_SetIPPort(1, (uint16_t)atoi(argv[2]));
  if (!ok("KX_Open", KX_Open(1, 0, argv[1]))) return 1;
  done = ok("KX_GetMachineStauts", KX_GetMachineStauts(&status)) && ok("KX_GetAxisPos", KX_GetAxisPos(1, &x));
  if (done) {
    printf("moving %u, X at %.3f mm\n", (unsigned)status.moving, x);
    done = send_square();
  }
  if (done) printf("job sent\n");
  KX_Close();
  return done ? 0 : 1;
}
