#include "wire/scramble.h"

#include <array>

namespace kx::wire {
namespace {

// A byte table per direction makes the whole-buffer forms one lookup per byte.
struct Tables {
  std::array<std::uint8_t, 256> forward{};
  std::array<std::uint8_t, 256> backward{};
};

constexpr Tables MakeTables(std::uint8_t key) {
  Tables t;
  for (int i = 0; i < 256; ++i) {
    t.forward[static_cast<std::size_t>(i)] = ScrambleWith(key, static_cast<std::uint8_t>(i));
    t.backward[static_cast<std::size_t>(i)] = UnscrambleWith(key, static_cast<std::uint8_t>(i));
  }
  return t;
}

constexpr Tables kLinkTables = MakeTables(kLinkScrambleKey);

void Apply(const std::array<std::uint8_t, 256>& table, std::span<std::uint8_t> bytes) {
  for (auto& b : bytes) b = table[b];
}

}  // namespace

void LinkScramble(std::span<std::uint8_t> bytes) { Apply(kLinkTables.forward, bytes); }
void LinkUnscramble(std::span<std::uint8_t> bytes) { Apply(kLinkTables.backward, bytes); }

void ScrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes) {
  if (key == kLinkScrambleKey) return LinkScramble(bytes);
  const Tables t = MakeTables(key);
  Apply(t.forward, bytes);
}

void UnscrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes) {
  if (key == kLinkScrambleKey) return LinkUnscramble(bytes);
  const Tables t = MakeTables(key);
  Apply(t.backward, bytes);
}

}  // namespace kx::wire
