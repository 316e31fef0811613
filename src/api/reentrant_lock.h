// The lock that serialises the calls on one session.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#if __has_include(<ext/atomicity.h>)
#include <ext/atomicity.h>  // the C++ library's "is this process single-threaded" flag
#define KX_HAS_SINGLE_THREADED_FLAG 1
#else
#define KX_HAS_SINGLE_THREADED_FLAG 0
#endif

namespace kx::api {

// Re-entrant, because an exported function may be built on another. Hosts call the
// composing functions millions of times in a row, so the uncontended path is inline: one
// compare-and-swap to take the lock and one exchange to give it back (plain stores while
// the process has a single thread). A thread that finds it taken sleeps on a condition
// variable (the three-state mutex of "Futexes Are Tricky": free, held, held with
// sleepers).
class ReentrantLock {
 public:
  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Relaxed is enough: only this thread ever stores its own id, so it reads its own id
    // back exactly while it holds the lock.
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    if (SingleThreaded()) {
      state_.store(kHeld, std::memory_order_relaxed);
    } else {
      std::uint32_t expected = kFree;
      if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) LockContended();
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    if (SingleThreaded()) {
      state_.store(kFree, std::memory_order_relaxed);
      return;
    }
    if (state_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) WakeOneSleeper();
  }

 private:
  // While the process has one thread, nobody can contend, so plain stores do (the C
  // library's own mutexes skip their locked instructions then too). A thread started
  // while the lock is held clears the flag first, and thread creation orders the plain
  // store before anything the new thread does; the flag is never set back while other
  // threads live, so a sleeper is always woken by the atomic path.
  static bool SingleThreaded() {
#if KX_HAS_SINGLE_THREADED_FLAG
    return __gnu_cxx::__is_single_threaded();
#else
    return false;
#endif
  }

  static constexpr std::uint32_t kFree = 0;
  static constexpr std::uint32_t kHeld = 1;
  static constexpr std::uint32_t kHeldWithSleepers = 2;

  // Marks the lock as having sleepers and sleeps until it is free; the thread that takes
  // it then keeps the mark, since other sleepers may remain, and wakes one on unlock.
  // A sleeper holds sleepMutex_ from its look at the lock word until it sleeps, so the
  // wake of an unlock that saw the mark cannot fall between the two.
  [[gnu::noinline]] void LockContended() {
    std::unique_lock<std::mutex> hold(sleepMutex_);
    while (state_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree) sleepers_.wait(hold);
  }
  [[gnu::noinline]] void WakeOneSleeper() {
    { std::lock_guard<std::mutex> hold(sleepMutex_); }
    sleepers_.notify_one();
  }

  std::atomic<std::uint32_t> state_{kFree};
  std::mutex sleepMutex_;
  std::condition_variable sleepers_;
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;  // touched by the holder only
};

}  // namespace kx::api
