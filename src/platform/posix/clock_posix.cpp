#include <cerrno>
#include <ctime>

#include "platform/clock.h"

namespace kx::platform {
namespace {

class MonotonicClock final : public Clock {
 public:
  std::int64_t NowMs() const override {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
};

}  // namespace

const Clock& SystemClock() {
  // Never destroyed: a thread still waiting on a deadline at exit would call a destroyed
  // object.
  static const Clock* const clock = new MonotonicClock;
  return *clock;
}

void SleepMs(std::int64_t ms) {
  if (ms <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  // Receives the time left when a signal interrupts, so the loop sleeps just the remainder.
  timespec rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

}  // namespace kx::platform
