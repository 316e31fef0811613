// Building expected command bytes in tests: pieces joined, values in their packed forms.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "wire/packing.h"

namespace kx::test {

using Bytes = std::vector<std::uint8_t>;

// Joins pieces of clear bytes.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A signed value in its five-byte packing (the sign copied into the top group).
inline Bytes P35(std::int32_t v) {
  const auto p = wire::PackValue(v);
  return Bytes(p.begin(), p.end());
}

// A 32-bit word in its five-byte packing.
inline Bytes P35U(std::uint32_t v) {
  const auto p = wire::PackValueU(v);
  return Bytes(p.begin(), p.end());
}

// A value in its two-byte packing.
inline Bytes P14(std::uint32_t v) {
  const auto p = wire::Pack14(v);
  return Bytes(p.begin(), p.end());
}

}  // namespace kx::test
