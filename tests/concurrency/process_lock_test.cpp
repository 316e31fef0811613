// The lock that serialises the exported functions: mutual exclusion under contention,
// re-entry by its holder, and a sleeper woken when the lock was taken before the process
// had a second thread (the path that takes it with plain stores).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "session/reentrant_lock.h"

namespace kx::session {
namespace {

TEST(ProcessLock, AThreadStartedWhileItIsHeldWaitsForTheUnlock) {
  // Run first in its own process (as ctest runs each test), the lock is taken while the
  // process still has one thread.
  ReentrantLock lock;
  std::atomic<bool> entered{false};
  lock.lock();
  std::thread other([&] {
    lock.lock();
    entered = true;
    lock.unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered) << "the second thread got in while the lock was held";
  lock.unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(ProcessLock, ExcludesAndReentersUnderContention) {
  ReentrantLock lock;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  long counter = 0;  // plain: only the lock protects it
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock.lock();
        if (inside.fetch_add(1) != 0) ++overlaps;
        lock.lock();  // an exported function built on another
        ++counter;
        lock.unlock();
        inside.fetch_sub(1);
        lock.unlock();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

}  // namespace
}  // namespace kx::session
