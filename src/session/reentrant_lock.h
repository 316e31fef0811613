// The lock that serialises the exported functions of one session. It hands itself to
// waiters in the order they came: a call waits at most for the calls queued before it,
// so an operator's stop is never held behind a status poll loop on other threads.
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

namespace kx::session {

// Re-entrant, because an exported function may be built on another. A ticket lock: each
// caller draws the next ticket and enters when the lock serves it, so a thread that
// gives the lock back and asks again queues behind those already waiting. Hosts call the
// composing functions millions of times in a row, so the uncontended path is inline:
// one fetch-and-add to draw a ticket, one store to serve the next (plain stores while the
// process has a single thread). A thread whose ticket is not yet served sleeps on a
// condition variable; it never spins.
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
      const std::uint32_t ticket = next_.load(std::memory_order_relaxed);
      next_.store(ticket + 1, std::memory_order_relaxed);
    } else {
      const std::uint32_t ticket = next_.fetch_add(1, std::memory_order_acquire);
      if (serving_.load(std::memory_order_acquire) != ticket) WaitForTurn(ticket);
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    const std::uint32_t following = serving_.load(std::memory_order_relaxed) + 1;
    if (SingleThreaded()) {
      serving_.store(following, std::memory_order_relaxed);
      return;
    }
    // Sequentially consistent with the sleepers' count: either a sleeper sees its turn
    // before it sleeps, or this thread sees the sleeper and wakes it.
    serving_.store(following, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0) WakeSleepers();
  }

  // How many threads wait for the lock now (for diagnostics and tests).
  std::uint32_t Waiters() const { return sleepers_.load(std::memory_order_relaxed); }

 private:
  // While the process has one thread, nobody can contend, so plain stores do (the C
  // library's own mutexes skip their locked instructions then too). A thread started
  // while the lock is held clears the flag first, and thread creation orders the plain
  // stores before anything the new thread does; the flag is never set back while other
  // threads live, so a sleeper is always woken by the atomic path.
  static bool SingleThreaded() {
#if KX_HAS_SINGLE_THREADED_FLAG
    return __gnu_cxx::__is_single_threaded();
#else
    return false;
#endif
  }

  // A sleeper holds sleepMutex_ from its look at the ticket being served until it sleeps,
  // so the wake of an unlock that counted it cannot fall between the two.
  [[gnu::noinline]] void WaitForTurn(std::uint32_t ticket) {
    std::unique_lock<std::mutex> hold(sleepMutex_);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    while (serving_.load(std::memory_order_seq_cst) != ticket) turns_.wait(hold);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }
  // Every sleeper waits for its own ticket, so all are woken and the one served goes on;
  // the others sleep again at once.
  [[gnu::noinline]] void WakeSleepers() {
    { std::lock_guard<std::mutex> hold(sleepMutex_); }
    turns_.notify_all();
  }

  std::atomic<std::uint32_t> next_{0};     // the ticket the next caller draws
  std::atomic<std::uint32_t> serving_{0};  // the ticket that holds the lock or may take it
  std::atomic<std::uint32_t> sleepers_{0};
  std::mutex sleepMutex_;
  std::condition_variable turns_;
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;  // touched by the holder only
};

}  // namespace kx::session
