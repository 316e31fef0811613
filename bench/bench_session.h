// Opens the library's link to a fresh simulator for a benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include "kxlib.h"
#include "simulator.h"

namespace kx::bench {

// False, and the benchmark skipped, when the simulator or the link does not come up.
inline bool OpenSimulator(benchmark::State& state, sim::Simulator& sim, bool stream) {
  if (!sim.Start()) {
    state.SkipWithError("simulator did not start");
    return false;
  }
  // The model too: a benchmark before this one may have left the library on another.
  KX_SetCardType(sim.Model().modelCode);
  KX_SetTCPOnOff(stream ? 1 : 0);
  KX_SetIPPort(1, 0);
  if (KX_Open(1, 0, sim.Address().c_str()) != 0) {
    state.SkipWithError("open failed");
    return false;
  }
  return true;
}

}  // namespace kx::bench
