/*
 * Works out how long a step takes and where the head is during it. Plan reduces a motion over
 * several axes to one distance along a straight path, with a speed and acceleration no axis limit
 * forbids, and MakeProfile times it. PositionAt turns the distance covered back into a position on
 * each axis.
 */
#include "machine/motion_plan.h"

#include <cmath>

namespace kx::machine {

Segment Plan(const Position& from, const Step& step, const MachineConfig& config) {
  Segment s;
  Plan(from, step, config, s);
  return s;
}

void Plan(const Position& from, const Step& step, const MachineConfig& config, Segment& s) {
  s.profile = Profile{};
  s.duration = 0;
  s.kind = step.kind;
  s.from = from;
  s.to = step.kind == StepKind::kMotion ? step.target : from;
  s.line = step.line;
  s.power = step.power;
  s.layer = step.layer;
  if (step.kind == StepKind::kDwell) s.duration = step.seconds > 0 ? step.seconds : 0;
  if (step.kind != StepKind::kMotion) return;

  std::array<double, kAxisCount> deltaMm{};
  double length = 0;
  std::size_t moved = 0, axis = 0;
  for (std::size_t i = 0; i < kAxisCount; ++i) {
    deltaMm[i] = std::fabs(s.to[i] - s.from[i]) * 0.001;
    // Holds the sum of squares until the root is taken below.
    length += deltaMm[i] * deltaMm[i];
    if (deltaMm[i] != 0) {
      ++moved;
      axis = i;
    }
  }
  if (moved == 0) return;
  double speed = config.axes[axis].speed, accel = config.axes[axis].acceleration;
  if (moved == 1) {
    length = deltaMm[axis];  // along one axis: its own limits, no root to take
  } else {
    length = std::sqrt(length);
    // An axis that travels d of the path's L allows limit * L / d along it. The tightest
    // is found by cross-multiplying (limit_i / d_i < limit_j / d_j), dividing once.
    double speedLimit = 0, speedShare = 0, accelLimit = 0, accelShare = 0;
    for (std::size_t i = 0; i < kAxisCount; ++i) {
      const double d = deltaMm[i];
      if (d == 0) continue;
      const AxisSettings& limits = config.axes[i];
      if (speedShare == 0 || limits.speed * speedShare < speedLimit * d) {
        speedLimit = limits.speed;
        speedShare = d;
      }
      if (accelShare == 0 || limits.acceleration * accelShare < accelLimit * d) {
        accelLimit = limits.acceleration;
        accelShare = d;
      }
    }
    // For 30 mm in X and 40 mm in Y the path is 50 mm. With both axes at 400 mm/s, Y is the
    // tighter, and the path may run at 400 * 50 / 40 = 500 mm/s.
    speed = speedLimit * length / speedShare;
    accel = accelLimit * length / accelShare;
  }
  // The step's speed can lower the limit but not raise it; 0 leaves the axis limits in force.
  if (step.speed > 0 && step.speed < speed) speed = step.speed;
  s.profile = MakeProfile(length, speed, accel);
  s.duration = s.profile.Duration();
}

Position PositionAt(const Segment& segment, double t) {
  if (segment.kind != StepKind::kMotion || segment.profile.length <= 0) return t > 0 ? segment.to : segment.from;
  // Returning the target itself avoids rounding errors at the end of a motion.
  if (t >= segment.duration) return segment.to;
  const double f = segment.profile.DistanceAt(t) / segment.profile.length;
  Position p{};
  for (std::size_t i = 0; i < kAxisCount; ++i) p[i] = segment.from[i] + (segment.to[i] - segment.from[i]) * f;
  return p;
}

}  // namespace kx::machine
