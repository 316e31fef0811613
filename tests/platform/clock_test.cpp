// The system clock counts milliseconds: a sleep of a known length shows up as that many
// (a clock in the wrong unit, or one that stands still, would not).
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace kx::platform {
namespace {

TEST(SystemClock, CountsMillisecondsAcrossASleep) {
  const Clock& clock = SystemClock();
  for (const std::int64_t ms : {20, 120}) {
    const std::int64_t before = clock.NowMs();
    SleepMs(ms);
    const std::int64_t elapsed = clock.NowMs() - before;
    // A sleep lasts at least its time (less a tick of rounding); a loaded machine may add
    // any amount, but not a factor of a thousand.
    EXPECT_GE(elapsed, ms - 1) << ms;
    EXPECT_LT(elapsed, ms * 1000) << ms;
  }
}

TEST(SystemClock, NeverGoesBack) {
  const Clock& clock = SystemClock();
  std::int64_t last = clock.NowMs();
  for (int i = 0; i < 100000; ++i) {
    const std::int64_t now = clock.NowMs();
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(SleepMs, NothingOrLessIsNoWait) {
  const Clock& clock = SystemClock();
  const std::int64_t before = clock.NowMs();
  SleepMs(0);
  SleepMs(-5);
  EXPECT_LT(clock.NowMs() - before, 1000);
}

}  // namespace
}  // namespace kx::platform
