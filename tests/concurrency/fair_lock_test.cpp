// The lock hands itself to waiters in the order they came: a thread that gives it back
// and asks again queues behind those already waiting, so no caller starves beside
// threads that poll in a loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "session/reentrant_lock.h"

namespace kx::session {
namespace {

// Until `count` threads sleep on the lock (each has drawn its place in the queue).
bool AwaitWaiters(const ReentrantLock& lock, std::uint32_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lock.Waiters() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(FairLock, WaitersEnterInTheOrderTheyCame) {
  ReentrantLock lock;
  std::vector<int> order;  // guarded by the lock
  std::vector<std::thread> threads;
  lock.lock();
  for (int t = 1; t <= 4; ++t) {
    threads.emplace_back([&, t] {
      std::lock_guard<ReentrantLock> hold(lock);
      order.push_back(t);
    });
    ASSERT_TRUE(AwaitWaiters(lock, static_cast<std::uint32_t>(t)));
  }
  lock.unlock();
  for (auto& t : threads) t.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// The fault of a lock without order: the releasing thread takes it again before the
// waiter it woke can run, round after round.
TEST(FairLock, AThreadThatAsksAgainQueuesBehindTheWaiter) {
  ReentrantLock lock;
  for (int round = 0; round < 20; ++round) {
    std::vector<int> order;
    lock.lock();
    std::thread waiter([&] {
      std::lock_guard<ReentrantLock> hold(lock);
      order.push_back(1);
    });
    ASSERT_TRUE(AwaitWaiters(lock, 1));
    lock.unlock();
    lock.lock();
    order.push_back(0);
    lock.unlock();
    waiter.join();
    EXPECT_EQ(order, (std::vector<int>{1, 0})) << "round " << round;
  }
}

// Two threads that poll in a loop and a third that calls again and again: while the third
// waits, the pollers get in at most once each (those queued before it), but for the rare
// call where the third thread is preempted between looking at the count and asking.
// Re-entry works on this path too.
TEST(FairLock, ACallerBesideTwoPollingThreadsWaitsOnlyForThem) {
  ReentrantLock lock;
  std::atomic<bool> stop{false};
  std::atomic<long> polls{0};  // counted under the lock, read by the caller before it asks
  std::vector<std::thread> pollers;
  for (int p = 0; p < 2; ++p)
    pollers.emplace_back([&] {
      while (!stop.load()) {
        std::lock_guard<ReentrantLock> hold(lock);
        polls.fetch_add(1, std::memory_order_relaxed);
      }
    });
  while (polls.load() < 1000) std::this_thread::yield();  // until both poll
  constexpr int kCalls = 2000;
  int served = 0;  // calls that waited only for the two pollers
  for (int i = 0; i < kCalls; ++i) {
    const long before = polls.load(std::memory_order_relaxed);
    std::lock_guard<ReentrantLock> outer(lock);
    std::lock_guard<ReentrantLock> inner(lock);
    if (polls.load(std::memory_order_relaxed) - before <= 2) ++served;
  }
  stop = true;
  for (auto& t : pollers) t.join();
  EXPECT_GE(served, kCalls * 9 / 10) << "pollers got in more than once each while a call waited";
  EXPECT_EQ(lock.Waiters(), 0u);
}

}  // namespace
}  // namespace kx::session
