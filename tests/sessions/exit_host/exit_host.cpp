// A host that returns from main while its threads are inside calls, the most common
// shape of a status-polling host: the process must end cleanly every time.
//   kx_exit_host <controller address> <model code>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "kxlib.h"

namespace {

void Poll() {
  for (;;) {
    MachineStatus status{};
    double position = 0;
    KX_GetMachineStauts(&status);
    KX_GetAxisPos(1, &position);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto model = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
  if (KX_SetCardType(model) != 0 || KX_SetIPPort(1, 0) != 0 || KX_Open(1, 0, argv[1]) != 0) return 3;
  std::thread(Poll).detach();
  std::thread(Poll).detach();
  // A third on a session of its own: the registry must outlive it too.
  std::thread([address = argv[1], model] {
    uint32_t session = 0;
    if (KX_SessionCreate(&session) != 0 || KX_SessionUse(session) != 0) return;
    KX_SetCardType(model);
    KX_SetIPPort(1, 0);
    KX_Open(1, 0, address);
    Poll();
  }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return 0;
}
