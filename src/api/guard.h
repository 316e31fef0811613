// Every exported function runs its body through Guarded, so that no exception (out of
// memory, above all) ever crosses into the host program.
#pragma once

#include <utility>

namespace kx::api {

template <typename Status, typename Body>
Status Guarded(Status onFailure, Body&& body) noexcept {
  try {
    return static_cast<Status>(std::forward<Body>(body)());
  } catch (...) {
    return onFailure;
  }
}

}  // namespace kx::api
