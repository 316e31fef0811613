#include "simulator.h"

namespace kx::sim {

// One line per command family; each family's file says what it answers.
void InstallStandardFamilies(Simulator& sim) {
  (void)sim;
  // @@families@@
}

}  // namespace kx::sim
