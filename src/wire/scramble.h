// The reversible byte scrambler applied to every byte exchanged with the controller and
// to every byte of a job file; update and font files use the same algorithm with their
// own constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::wire {

// Shared by the library, the controller and every job file ever written: a format
// constant, not a secret.
inline constexpr std::uint8_t kLinkScrambleKey = 0x88;

constexpr std::uint8_t SwapBits7And0(std::uint8_t b) {
  return static_cast<std::uint8_t>((b & 0x7E) | ((b & 0x80) >> 7) | ((b & 0x01) << 7));
}

constexpr std::uint8_t ScrambleWith(std::uint8_t key, std::uint8_t b) {
  return static_cast<std::uint8_t>((SwapBits7And0(b) ^ key) + 1);
}

constexpr std::uint8_t UnscrambleWith(std::uint8_t key, std::uint8_t b) {
  return SwapBits7And0(static_cast<std::uint8_t>((b - 1) ^ key));
}

constexpr std::uint8_t ScrambleByte(std::uint8_t b) { return ScrambleWith(kLinkScrambleKey, b); }
constexpr std::uint8_t UnscrambleByte(std::uint8_t b) { return UnscrambleWith(kLinkScrambleKey, b); }

// In place, for whole buffers.
void LinkScramble(std::span<std::uint8_t> bytes);
void LinkUnscramble(std::span<std::uint8_t> bytes);
void ScrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes);
void UnscrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes);

}  // namespace kx::wire
