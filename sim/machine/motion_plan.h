// A step of the machine as it happens: where it starts and ends, how long it takes and
// where the head is at any moment of it. The simulator runs these in time and the
// estimate adds them up, so the two agree.
#pragma once

#include "machine/job_interpreter.h"
#include "machine/machine_config.h"
#include "machine/motion_profile.h"

namespace kx::machine {

struct Segment {
  StepKind kind = StepKind::kMotion;
  Position from{}, to{};  // micrometres
  Profile profile;        // along the path (motions only)
  double duration = 0;    // s
  bool line = false;
  double power = 0;  // percent while the laser is on
  int layer = 0;
};

// Every motion starts and ends at rest. Its top speed and acceleration are the step's
// speed (if any) and the tightest of the limits of the axes it moves, taken along the path.
Segment Plan(const Position& from, const Step& step, const MachineConfig& config);
// The same, into `out` (no copy of the segment on the simulator's hot path).
void Plan(const Position& from, const Step& step, const MachineConfig& config, Segment& out);

// Where the head is `t` seconds into the segment.
Position PositionAt(const Segment& segment, double t);

}  // namespace kx::machine
