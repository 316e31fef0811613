#include "platform/win32/windows_headers.h"

#include "platform/clock.h"

namespace kx::platform {
namespace {

// The performance counter: monotonic and finer than the tick count's 10-16 ms steps,
// which would make short deadlines end early or late by a whole step.
class PerformanceClock final : public Clock {
 public:
  PerformanceClock() {
    LARGE_INTEGER f{};
    ::QueryPerformanceFrequency(&f);
    frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
  }
  std::int64_t NowMs() const override {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    // Whole seconds and the remainder apart, so that the product cannot overflow.
    const std::int64_t ticks = now.QuadPart;
    return ticks / frequency_ * 1000 + ticks % frequency_ * 1000 / frequency_;
  }

 private:
  std::int64_t frequency_ = 1;
};

}  // namespace

const Clock& SystemClock() {
  // Never destroyed: a thread still waiting on a deadline at exit would call a destroyed
  // object.
  static const Clock* const clock = new PerformanceClock;
  return *clock;
}

void SleepMs(std::int64_t ms) {
  if (ms <= 0) return;
  // Sleep takes a DWORD; INFINITE (all bits set) must never come out of a long wait.
  constexpr std::int64_t kLongest = 0x7FFFFFFF;
  while (ms > 0) {
    const std::int64_t step = ms < kLongest ? ms : kLongest;
    ::Sleep(static_cast<DWORD>(step));
    ms -= step;
  }
}

}  // namespace kx::platform
