// How long a job takes on the machine model, in all and per layer, from the job's own
// speeds and the machine's accelerations, with the head starting at the origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine_config.h"

namespace kx::machine {

struct LayerEstimate {
  int layer = 0;
  double seconds = 0;
};

struct JobEstimate {
  double seconds = 0;                 // from the first command to the end
  double laserSeconds = 0;            // with the laser on
  double lineLengthMm = 0;
  std::size_t moves = 0, lines = 0;
  std::vector<LayerEstimate> layers;  // by layer number, layers that took time
  bool ended = false;                 // the job has its end command
};

// `clear`: the job's clear bytes (a job file unscrambled, or a stored document).
JobEstimate EstimateJob(std::span<const std::uint8_t> clear, const MachineConfig& config = {});

}  // namespace kx::machine
