// The live sessions by id, behind the session functions of the C interface.
#pragma once

#include <cstdint>

namespace kx::session {

// Live sessions besides the default one.
inline constexpr std::uint32_t kSessionLimit = 1024;

// Statuses of the session functions.
inline constexpr std::uint32_t kSessionOk = 0;
inline constexpr std::uint32_t kSessionRefused = 1;

// 0 with a new id (never 0, never used before); 1 for a missing out-pointer, at the limit,
// or when the ids are used up.
std::uint32_t Create(std::uint32_t* id);
// Binds the calling thread to `id` (0: the default session). 1 for an id that is not live;
// the binding is then unchanged.
std::uint32_t Use(std::uint32_t id);
// The calling thread's session id. 1 for a missing out-pointer.
std::uint32_t Current(std::uint32_t* id);
// Waits for a running call on it, closes its link and frees its state. 1 for 0, an id
// that is not live, or when called from inside a call on that very session.
std::uint32_t Destroy(std::uint32_t id);

}  // namespace kx::session
