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
  int lastLayer = 0;
  double lastLayerSeconds = 0;  // summed apart while the layer stays the same
  while (const machine::Step* step = job.Next()) {
    const Segment s = Plan(at, *step, config);
    out.seconds += s.duration;
    if (s.line) out.laserSeconds += s.duration;
    if (s.kind == StepKind::kMotion) {
      ++(s.line ? out.lines : out.moves);
      if (s.line) out.lineLengthMm += s.profile.length;
    }
    if (s.layer != lastLayer) {
      if (lastLayerSeconds > 0) layers[lastLayer] += lastLayerSeconds;
      lastLayer = s.layer;
      lastLayerSeconds = 0;
    }
    lastLayerSeconds += s.duration;
    at = s.to;
  }
  if (lastLayerSeconds > 0) layers[lastLayer] += lastLayerSeconds;
  out.ended = job.Ended();
  for (const auto& [layer, seconds] : layers) out.layers.push_back({layer, seconds});
  return out;
}

}  // namespace kx::machine
