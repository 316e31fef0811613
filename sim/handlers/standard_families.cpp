#include "simulator.h"
#include "handlers/control_family.h"
#include "handlers/document_store.h"
#include "handlers/job_stream.h"
#include "handlers/machine_family.h"
#include "handlers/update_family.h"

namespace kx::sim {

// One line per command family; each family's file says what it answers.
void InstallStandardFamilies(Simulator& sim) {
  sim.AddFamily(std::make_unique<JobStream>());
  sim.AddFamily(std::make_unique<ControlFamily>());
  sim.AddFamily(std::make_unique<DocumentStore>(sim));
  sim.AddFamily(std::make_unique<UpdateFamily>());
  // Last: it watches the frames that reach it and takes none.
  auto machine = std::make_unique<MachineFamily>(sim);
  sim.Family<DocumentStore>().SetRunner(machine.get());
  sim.AddFamily(std::move(machine));
}

}  // namespace kx::sim
