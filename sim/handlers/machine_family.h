// The machine behind the protocol: watches every frame (it takes none from the other
// families) for what moves the machine or tells it the time: process control, homing,
// keys and jogging, the engraving speed and power limits for manual lines, the job
// stream of direct mode, and the controller clock's write. It runs stored documents
// when the store selects them and works out their running times.
#pragma once

#include <memory>

#include "handlers/document_store.h"
#include "moving_machine.h"
#include "simulator.h"

namespace kx::sim {

class MachineFamily final : public CommandFamily, public DocumentRunner {
 public:
  MachineFamily() = default;  // inert; the simulator installs the working one
  explicit MachineFamily(Simulator& sim);

  bool Handle(Exchange& exchange) override;
  bool Intercept(Exchange& exchange) override;
  void Start(std::uint16_t idx, const StoredDocument& document) override;
  std::uint32_t RunningTime(const StoredDocument& document) override;

  MovingMachine& Machine() { return *machine_; }

 private:
  std::unique_ptr<MovingMachine> machine_;
};

}  // namespace kx::sim
