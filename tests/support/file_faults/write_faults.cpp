#include "support/file_faults/write_faults.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

#include "platform/file_write.h"

namespace kx::test {
namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
std::atomic<std::uint64_t> budget{kNoLimit};

// How many of `wanted` bytes a write may put out now; fewer means the write then fails.
std::size_t WriteAllowance(std::size_t wanted) {
  std::uint64_t left = budget.load(std::memory_order_relaxed);
  if (left == kNoLimit) return wanted;
  for (;;) {
    const std::uint64_t take = std::min<std::uint64_t>(left, wanted);
    if (budget.compare_exchange_weak(left, left - take)) return static_cast<std::size_t>(take);
  }
}

}  // namespace

void FailWritesAfter(std::optional<std::uint64_t> bytes) { budget = bytes.value_or(kNoLimit); }

}  // namespace kx::test

namespace kx::platform {

// This program's definition of the seam, in place of src/platform/file_write.cpp.
bool WriteToFile(std::intptr_t handle, std::span<const std::uint8_t> bytes) {
  const std::size_t allowed = test::WriteAllowance(bytes.size());
  return WriteToFileNow(handle, bytes.first(allowed)) && allowed == bytes.size();
}

}  // namespace kx::platform
