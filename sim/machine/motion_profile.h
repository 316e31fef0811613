// One straight motion from rest to rest: accelerate, cruise, decelerate (a trapezoid),
// or accelerate and decelerate at once when the path is too short to reach the speed.
#pragma once

namespace kx::machine {

struct Profile {
  double length = 0;      // mm along the path
  double speed = 0;       // mm/s, the top speed reached
  double accel = 0;       // mm/s^2
  double rampTime = 0;    // s, each of the two ramps
  double cruiseTime = 0;  // s

  double Duration() const { return 2 * rampTime + cruiseTime; }
  // Distance covered `t` seconds after the start, 0..length.
  double DistanceAt(double t) const;
};

// `speed` and `accel` must be positive; a length of 0 or less gives a profile of no time.
Profile MakeProfile(double length, double speed, double accel);

}  // namespace kx::machine
