#include "machine/motion_plan.h"

#include <cmath>
#include <limits>

namespace kx::machine {

Segment Plan(const Position& from, const Step& step, const MachineConfig& config) {
  Segment s;
  s.kind = step.kind;
  s.from = from;
  s.to = step.kind == StepKind::kMotion ? step.target : from;
  s.line = step.line;
  s.power = step.power;
  s.layer = step.layer;
  if (step.kind == StepKind::kDwell) s.duration = step.seconds > 0 ? step.seconds : 0;
  if (step.kind != StepKind::kMotion) return s;

  std::array<double, kAxisCount> deltaMm{};
  double length = 0;
  for (std::size_t i = 0; i < kAxisCount; ++i) {
    deltaMm[i] = (s.to[i] - s.from[i]) / 1000.0;
    length += deltaMm[i] * deltaMm[i];
  }
  length = std::sqrt(length);
  if (!(length > 0)) return s;
  double speed = std::numeric_limits<double>::infinity();
  double accel = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < kAxisCount; ++i) {
    const double share = std::fabs(deltaMm[i]) / length;
    if (share <= 0) continue;
    speed = std::fmin(speed, config.axes[i].speed / share);
    accel = std::fmin(accel, config.axes[i].acceleration / share);
  }
  if (step.speed > 0) speed = std::fmin(speed, step.speed);
  s.profile = MakeProfile(length, speed, accel);
  s.duration = s.profile.Duration();
  return s;
}

Position PositionAt(const Segment& segment, double t) {
  if (segment.kind != StepKind::kMotion || segment.profile.length <= 0) return t > 0 ? segment.to : segment.from;
  if (t >= segment.duration) return segment.to;
  const double f = segment.profile.DistanceAt(t) / segment.profile.length;
  Position p{};
  for (std::size_t i = 0; i < kAxisCount; ++i) p[i] = segment.from[i] + (segment.to[i] - segment.from[i]) * f;
  return p;
}

}  // namespace kx::machine
