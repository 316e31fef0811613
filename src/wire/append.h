// Appending bytes to a message under construction.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kx::wire {

// Grow, then copy: g++ 12 at -O3 takes vector::insert of a range into a short vector for
// a write past its end (a false -Warray-bounds / -Wstringop-overflow).
template <typename Bytes>
void AppendBytes(std::vector<std::uint8_t>& out, const Bytes& bytes) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(std::size(bytes)));
  std::copy(std::begin(bytes), std::end(bytes), out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace kx::wire
