/*
 * Keeps one process-wide atomic byte budget that FailWritesAfter sets and each WriteAllowance call
 * draws down.
 */
#include "platform/write_faults.h"

#include <atomic>
#include <limits>

namespace kx::platform {
namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
std::atomic<std::uint64_t> budget{kNoLimit};

}  // namespace

void FailWritesAfter(std::optional<std::uint64_t> bytes) { budget = bytes.value_or(kNoLimit); }

std::size_t WriteAllowance(std::size_t wanted) {
  std::uint64_t left = budget.load(std::memory_order_relaxed);
  if (left == kNoLimit) return wanted;
  for (;;) {
    const std::uint64_t take = std::min<std::uint64_t>(left, wanted);
    // A failed exchange reloads left, so take is worked out afresh; 10 left and 16 wanted grants
    // 10.
    if (budget.compare_exchange_weak(left, left - take)) return static_cast<std::size_t>(take);
  }
}

}  // namespace kx::platform
