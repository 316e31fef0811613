/*
 * Settles the fate of one datagram, taking an armed fate first and otherwise comparing one seeded
 * random draw with the direction's shares, and records the outcome in that direction's counts.
 */
#include "weather.h"

namespace kx::sim {

namespace {

Fate Counted(Fate fate, WeatherTally::Counts& counts) {
  switch (fate) {
    case Fate::kLose:
      ++counts.lost;
      break;
    case Fate::kDelay:
      ++counts.delayed;
      break;
    case Fate::kDuplicate:
      ++counts.duplicated;
      break;
    case Fate::kDeliver:
      break;
  }
  return fate;
}

}  // namespace

Fate WeatherDice::Draw(const DirectionWeather& w, Armed& armed, WeatherTally::Counts& counts) {
  ++counts.datagrams;
  // An armed datagram uses up no random number, so the seeded sequence waits for the next real
  // draw.
  if (armed.count > 0) {
    --armed.count;
    return Counted(armed.fate, counts);
  }
  if (IsCalm(w)) return Fate::kDeliver;
  // Dividing by 2^32 gives 0 up to just under 1, so a loss of 1 catches every draw.
  const double u = static_cast<double>(generator_()) / 4294967296.0;
  if (u < w.loss) return Counted(Fate::kLose, counts);
  // The shares are stacked end to end: with loss 0.1 and delayShare 0.2, u = 0.25 misses the first
  // band and falls below 0.3, so the datagram is delayed.
  if (u < w.loss + w.delayShare) return Counted(Fate::kDelay, counts);
  if (u < w.loss + w.delayShare + w.dup) return Counted(Fate::kDuplicate, counts);
  return Fate::kDeliver;
}

}  // namespace kx::sim
