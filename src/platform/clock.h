// Monotonic time and the one deadline helper every wait in the library goes through.
#pragma once

#include <cstdint>

namespace kx::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic clock.
  virtual std::int64_t NowMs() const = 0;
};

// The operating system's monotonic clock.
const Clock& SystemClock();

// A clock that tests move by hand.
class ManualClock final : public Clock {
 public:
  std::int64_t NowMs() const override { return now_; }
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_ = 0;
};

class Deadline {
 public:
  Deadline(const Clock& clock, std::int64_t budgetMs) : clock_(&clock), end_(clock.NowMs() + budgetMs) {}
  std::int64_t RemainingMs() const {
    const std::int64_t left = end_ - clock_->NowMs();
    return left > 0 ? left : 0;
  }
  bool Expired() const { return clock_->NowMs() >= end_; }

 private:
  const Clock* clock_;
  std::int64_t end_;
};

void SleepMs(std::int64_t ms);

}  // namespace kx::platform
