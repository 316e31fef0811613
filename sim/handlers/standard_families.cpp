#include "simulator.h"
#include "handlers/control_family.h"
#include "handlers/document_store.h"
#include "handlers/job_stream.h"
#include "handlers/update_family.h"

namespace kx::sim {

// One line per command family; each family's file says what it answers.
void InstallStandardFamilies(Simulator& sim) {
  (void)sim;
  // @@families@@
  sim.AddFamily(std::make_unique<JobStream>());
  sim.AddFamily(std::make_unique<ControlFamily>());
  sim.AddFamily(std::make_unique<DocumentStore>(sim));
  sim.AddFamily(std::make_unique<UpdateFamily>());
}

}  // namespace kx::sim
