#include "machine/job_estimate.h"

#include <map>

#include "machine/motion_plan.h"

namespace kx::machine {

JobEstimate EstimateJob(std::span<const std::uint8_t> clear, const MachineConfig& config) {
  JobInterpreter job;
  Position at{};
  job.Reset(at, config);
  job.Feed(clear);
  JobEstimate out;
  std::map<int, double> layers;
  while (const auto step = job.Next()) {
    const Segment s = Plan(at, *step, config);
    out.seconds += s.duration;
    if (s.line) out.laserSeconds += s.duration;
    if (s.kind == StepKind::kMotion) {
      ++(s.line ? out.lines : out.moves);
      if (s.line) out.lineLengthMm += s.profile.length;
    }
    if (s.duration > 0) layers[s.layer] += s.duration;
    at = s.to;
  }
  out.ended = job.Ended();
  for (const auto& [layer, seconds] : layers) out.layers.push_back({layer, seconds});
  return out;
}

}  // namespace kx::machine
