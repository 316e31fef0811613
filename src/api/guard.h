// Every exported function runs its body through Guarded: one process-wide lock serialises
// the calls of a host that uses the library from several threads (a status poll beside a
// job being streamed), and no exception (out of memory, above all) ever crosses into the
// host program.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace kx::api {

// Re-entrant, because an exported function may be built on another. A plain mutex with
// an owner check costs a fraction of a recursive mutex, and hosts call the composing
// functions millions of times in a row.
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
    mutex_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;  // touched by the holder only
};

inline ReentrantLock& ProcessLock() {
  static ReentrantLock lock;
  return lock;
}

template <typename Status, typename Body>
Status Guarded(Status onFailure, Body&& body) noexcept {
  try {
    std::lock_guard<ReentrantLock> hold(ProcessLock());
    return static_cast<Status>(std::forward<Body>(body)());
  } catch (...) {
    return onFailure;
  }
}

}  // namespace kx::api
