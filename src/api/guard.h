// Every exported function runs its body through Guarded: the calls on one session are
// serialised by that session's lock (a status poll beside a job being streamed), calls on
// different sessions run side by side, and no exception (out of memory, above all) ever
// crosses into the host program.
#pragma once

#include <utility>

#include "session/session.h"

namespace kx::api {

// Runs `body` on the calling thread's session, where it reaches the state through
// session::Active(). A session that was destroyed gives `onFailure` and runs nothing.
template <typename Status, typename Body>
Status Guarded(Status onFailure, Body&& body) noexcept {
  try {
    const session::CallScope call;
    if (!call.Live()) return onFailure;
    return static_cast<Status>(std::forward<Body>(body)());
  } catch (...) {
    return onFailure;
  }
}

}  // namespace kx::api
