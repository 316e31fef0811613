// The scrambler of stored update, firmware and font files: the link scrambler's steps
// with a constant of its own.
#pragma once

#include <cstdint>
#include <span>

#include "wire/scramble.h"

namespace kx::wire {

// Every update and font file ever written carries this constant: a format constant
// shared with the tools that make such files, not a secret. It must differ from the
// link's, so that a stored file is never mistaken for link traffic.
inline constexpr std::uint8_t kFileScrambleKey = 0x5A;
static_assert(kFileScrambleKey != kLinkScrambleKey);

// Storing form.
inline void FileScramble(std::span<std::uint8_t> bytes) { ScrambleInPlace(kFileScrambleKey, bytes); }
// Reading form.
inline void FileUnscramble(std::span<std::uint8_t> bytes) { UnscrambleInPlace(kFileScrambleKey, bytes); }

constexpr std::uint8_t FileScrambleByte(std::uint8_t b) { return ScrambleWith(kFileScrambleKey, b); }
constexpr std::uint8_t FileUnscrambleByte(std::uint8_t b) { return UnscrambleWith(kFileScrambleKey, b); }

}  // namespace kx::wire
