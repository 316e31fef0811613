// A seam for tests: make file writes fail once a number of bytes has been written, as a
// full disk would, so that every writer's handling of a failed write can be swept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kx::platform {

// From now on, writes fail once `bytes` more bytes have gone out (the write that crosses
// the budget writes what fits, then fails); none lifts it.
void FailWritesAfter(std::optional<std::uint64_t> bytes);

// How many of `wanted` bytes a write may put out now; fewer means the write then fails.
std::size_t WriteAllowance(std::size_t wanted);

}  // namespace kx::platform
