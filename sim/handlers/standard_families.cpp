#include "simulator.h"
#include "handlers/document_store.h"

namespace kx::sim {

// One line per command family; each family's file says what it answers.
void InstallStandardFamilies(Simulator& sim) {
  (void)sim;
  // @@families@@
  sim.AddFamily(std::make_unique<DocumentStore>(sim));
}

}  // namespace kx::sim
