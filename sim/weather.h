// Datagram weather on the simulator's UDP side: shares of the datagrams in each direction
// are lost, held back, or delivered twice, as a Wi-Fi bridge or a long cable does it. The
// fates are drawn from a generator of their own, seeded, so that a run repeats. The stream
// link and the serial line carry bytes that do not get lost, and have no weather.
#pragma once

#include <cstdint>
#include <random>

namespace kx::sim {

// Shares from 0 to 1 of the datagrams going one way; each datagram meets at most one fate.
struct DirectionWeather {
  double loss = 0;        // dropped
  double delayShare = 0;  // held back Weather::delayMs, then delivered
  double dup = 0;         // delivered twice
};

struct Weather {
  DirectionWeather toController;  // frames from the host
  DirectionWeather toHost;        // acknowledgements and replies
  int delayMs = 1500;             // past the host's one-second deadline
  std::uint32_t seed = 1;
};

enum class Fate { kDeliver, kLose, kDelay, kDuplicate };

// What the weather did so far, per direction.
struct WeatherTally {
  struct Counts {
    std::uint64_t datagrams = 0, lost = 0, delayed = 0, duplicated = 0;
  };
  Counts toController, toHost;
};

class WeatherDice {
 public:
  void Set(const Weather& weather) {
    weather_ = weather;
    tally_ = {};
    armedToController_ = armedToHost_ = {};
    generator_.seed(weather.seed);
  }
  // The next `count` datagrams going that way meet `fate`, before any draw.
  void Arm(bool toController, Fate fate, int count) { (toController ? armedToController_ : armedToHost_) = {fate, count}; }
  const Weather& Current() const { return weather_; }
  const WeatherTally& Tally() const { return tally_; }
  bool Calm() const { return IsCalm(weather_.toController) && IsCalm(weather_.toHost); }

  Fate DrawToController() { return Draw(weather_.toController, armedToController_, tally_.toController); }
  Fate DrawToHost() { return Draw(weather_.toHost, armedToHost_, tally_.toHost); }

 private:
  struct Armed {
    Fate fate = Fate::kDeliver;
    int count = 0;
  };
  static bool IsCalm(const DirectionWeather& w) { return w.loss <= 0 && w.delayShare <= 0 && w.dup <= 0; }
  Fate Draw(const DirectionWeather& w, Armed& armed, WeatherTally::Counts& counts);

  Weather weather_;
  WeatherTally tally_;
  Armed armedToController_, armedToHost_;
  // The raw 32-bit draws of mt19937 are the same with every standard library, so a seed
  // gives the same fates on every platform.
  std::mt19937 generator_{1};  // NOLINT(cert-msc51-cpp): seeded on purpose, so that a run repeats
};

}  // namespace kx::sim
