// The decoded item of a loaded job file, copied to the host byte for byte: five 64-bit
// words, laid out as the host's 40-byte buffer expects.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::jobfile {

struct JobDataItem {
  std::uint16_t kind = 0;
  std::uint16_t valueCount = 0;
  std::uint8_t unused[4] = {};  // keeps the values on an 8-byte boundary
  double values[4] = {};
};

static_assert(sizeof(JobDataItem) == 40);
static_assert(offsetof(JobDataItem, kind) == 0);
static_assert(offsetof(JobDataItem, valueCount) == 2);
static_assert(offsetof(JobDataItem, values) == 8);
static_assert(sizeof(double) == 8);

// The kind of the list's head, never handed out.
inline constexpr std::uint16_t kHeadKind = 0xFFFF;

}  // namespace kx::jobfile
