/*
 * Computes the timing of a motion from rest to rest and the distance covered at a given moment.
 * MakeProfile settles the ramp and cruise times, and DistanceAt evaluates them piece by piece.
 */
#include "machine/motion_profile.h"

#include <cmath>

namespace kx::machine {

Profile MakeProfile(double length, double speed, double accel) {
  Profile p;
  if (!(length > 0)) return p;
  p.length = length;
  p.accel = accel;
  // Jobs repeat one speed and acceleration over many segments: keep the last ramp.
  thread_local double lastSpeed = 0, lastAccel = 0, rampTime = 0, ramp = 0, perSpeed = 0;
  if (speed != lastSpeed || accel != lastAccel) {
    lastSpeed = speed;
    lastAccel = accel;
    rampTime = speed / accel;
    ramp = 0.5 * speed * rampTime;
    perSpeed = 1 / speed;
  }
  // At 400 mm/s and 4000 mm/s^2 each ramp takes 0.1 s and 20 mm. A 100 mm path then cruises 60 mm,
  // for 0.35 s in all; a 10 mm path peaks at 200 mm/s and takes 0.1 s.
  if (2 * ramp <= length) {
    p.speed = speed;
    p.rampTime = rampTime;
    p.cruiseTime = (length - 2 * ramp) * perSpeed;
  } else {
    p.speed = std::sqrt(accel * length);
    p.rampTime = p.speed / accel;
  }
  return p;
}

double Profile::DistanceAt(double t) const {
  if (t <= 0) return 0;
  const double total = Duration();
  if (t >= total) return length;
  if (t < rampTime) return 0.5 * accel * t * t;
  const double ramp = 0.5 * accel * rampTime * rampTime;
  if (t < rampTime + cruiseTime) return ramp + speed * (t - rampTime);
  // The braking ramp mirrors the first one, measured back from the end.
  const double left = total - t;
  return length - 0.5 * accel * left * left;
}

}  // namespace kx::machine
