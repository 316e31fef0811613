// The 7-bit number packings that keep every data byte of a command below 0x80.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kx::wire {

// Wire order, most significant group first.
using Packed35 = std::array<std::uint8_t, 5>;
using Packed14 = std::array<std::uint8_t, 2>;

// Top group sign-filled (arithmetic shift).
constexpr Packed35 PackValue(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>((v >> 28) & 0x7F), static_cast<std::uint8_t>((u >> 21) & 0x7F),
          static_cast<std::uint8_t>((u >> 14) & 0x7F), static_cast<std::uint8_t>((u >> 7) & 0x7F),
          static_cast<std::uint8_t>(u & 0x7F)};
}
constexpr Packed35 PackValueU(std::uint32_t v) { return PackValue(static_cast<std::int32_t>(v)); }

// Top group holds bits 28 to 31 only.
constexpr Packed35 PackUnsigned(std::uint32_t u) {
  return {static_cast<std::uint8_t>((u >> 28) & 0x0F), static_cast<std::uint8_t>((u >> 21) & 0x7F),
          static_cast<std::uint8_t>((u >> 14) & 0x7F), static_cast<std::uint8_t>((u >> 7) & 0x7F),
          static_cast<std::uint8_t>(u & 0x7F)};
}

// The low 14 bits; higher bits are dropped.
constexpr Packed14 Pack14(std::uint32_t v) {
  return {static_cast<std::uint8_t>((v >> 7) & 0x7F), static_cast<std::uint8_t>(v & 0x7F)};
}

// Computed modulo 2^32; the copies of the sign in the top group fall away.
constexpr std::uint32_t UnpackValue(const std::uint8_t* b) {
  return (static_cast<std::uint32_t>(b[0]) << 28) + (static_cast<std::uint32_t>(b[1]) << 21) +
         (static_cast<std::uint32_t>(b[2]) << 14) + (static_cast<std::uint32_t>(b[3]) << 7) +
         static_cast<std::uint32_t>(b[4]);
}

// Both bytes joined as 16 bits, without sign (register addresses, counts).
// No packing gives a data byte with its top bit set: a reply holding one in a place of
// packed numbers was corrupted on the way.
constexpr bool AreDataBytes(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes)
    if (b >= 0x80) return false;
  return true;
}

constexpr std::uint16_t Unpack14(std::uint8_t hi, std::uint8_t lo) {
  return static_cast<std::uint16_t>((static_cast<unsigned>(hi) << 7) | lo);
}

// Sign-extended from 14 to 16 bits.
constexpr std::int16_t UnpackSigned14(std::uint8_t hi, std::uint8_t lo) {
  unsigned v = (static_cast<unsigned>(hi) << 7) | lo;
  if (hi & 0x40) v |= 0xC000;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

}  // namespace kx::wire
