#include "wire/scramble.h"

#include <cstring>

namespace kx::wire {
namespace {

// Eight bytes at a time: the per-byte steps (swap bits 7 and 0, exclusive-or, add or
// subtract one without carry between bytes) have word-wide forms, which scrambling a
// large job file or firmware image needs to keep pace with copying it.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kMiddle = 0x7E7E7E7E7E7E7E7EULL;

constexpr std::uint64_t SwapWord(std::uint64_t x) {
  return (x & kMiddle) | ((x >> 7) & kOnes) | ((x & kOnes) << 7);
}

constexpr std::uint64_t AddOneEach(std::uint64_t x) { return ((x & kLow7) + kOnes) ^ (x & kHigh); }

constexpr std::uint64_t SubOneEach(std::uint64_t x) { return ((x | kHigh) - kOnes) ^ (~x & kHigh); }

// A block of whole words with a fixed count: g++ -O2 vectorises a loop whose trip count it
// knows and that needs no remainder loop, which the open-ended word loop is not.
constexpr std::size_t kBlockWords = 8;

// One word at `p`, in place.
template <bool kForward>
inline void ApplyWordAt(std::uint8_t* p, std::uint64_t keyWord) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  w = kForward ? AddOneEach(SwapWord(w) ^ keyWord) : SwapWord(SubOneEach(w) ^ keyWord);
  std::memcpy(p, &w, 8);
}

template <bool kForward>
void Apply(std::uint8_t key, std::span<std::uint8_t> bytes) {
  const std::uint64_t keyWord = kOnes * key;
  std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= kBlockWords * 8; p += kBlockWords * 8, n -= kBlockWords * 8)
    for (std::size_t i = 0; i < kBlockWords; ++i) ApplyWordAt<kForward>(p + 8 * i, keyWord);
  for (; n >= 8; p += 8, n -= 8) ApplyWordAt<kForward>(p, keyWord);
  for (; n > 0; ++p, --n) *p = kForward ? ScrambleWith(key, *p) : UnscrambleWith(key, *p);
}

}  // namespace

void LinkScramble(std::span<std::uint8_t> bytes) { Apply<true>(kLinkScrambleKey, bytes); }
void LinkUnscramble(std::span<std::uint8_t> bytes) { Apply<false>(kLinkScrambleKey, bytes); }
void ScrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes) { Apply<true>(key, bytes); }
void UnscrambleInPlace(std::uint8_t key, std::span<std::uint8_t> bytes) { Apply<false>(key, bytes); }

}  // namespace kx::wire
