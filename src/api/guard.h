// Every exported function runs its body through Guarded: one process-wide lock serialises
// the calls of a host that uses the library from several threads (a status poll beside a
// job being streamed), and no exception (out of memory, above all) ever crosses into the
// host program.
#pragma once

#include <mutex>
#include <utility>

#include "api/reentrant_lock.h"

namespace kx::api {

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
