// File writes that fail once a number of bytes has gone out, as a full disk would, so that
// every writer's handling of a failed write can be swept through the C interface.
//
// Only the test programs linked with the object library kx_test_file_faults have it: it
// defines the library's file-write seam (src/platform/file_write.h) in their place.
#pragma once

#include <cstdint>
#include <optional>

namespace kx::test {

// From now on, writes fail once `bytes` more bytes have gone out (the write that crosses
// the budget writes what fits, then fails); none lifts it.
void FailWritesAfter(std::optional<std::uint64_t> bytes);

// Sets a budget for its lifetime and lifts it at the end, whatever the test's outcome.
struct WriteLimit {
  explicit WriteLimit(std::uint64_t bytes) { FailWritesAfter(bytes); }
  ~WriteLimit() { FailWritesAfter(std::nullopt); }
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;
};

}  // namespace kx::test
