// The link frame: constants of the framing and acknowledgement on every transport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kx::wire {

inline constexpr std::uint16_t kControllerPort = 50200;
inline constexpr std::uint16_t kDefaultLocalPort = 40200;
inline constexpr const char* kDefaultControllerIp = "192.168.1.100";

inline constexpr std::size_t kFrameBufferSize = 2000;
inline constexpr std::size_t kSumSize = 2;
inline constexpr std::size_t kMaxUdpPayload = kFrameBufferSize - kSumSize;  // 1998
inline constexpr std::size_t kReplyBufferSize = 100;
inline constexpr std::size_t kChunkPiece = 1472;  // one datagram of a long reply

// Acknowledgement values, before scrambling.
inline constexpr std::uint8_t kAckAccepted = 0xCC;
inline constexpr std::uint8_t kAckRefused = 0xCD;

// Send-path statuses shared by the whole library.
inline constexpr std::uint32_t kSendOk = 0;
inline constexpr std::uint32_t kSendFailed = 1;
inline constexpr std::uint32_t kSendRefused = 2;
inline constexpr std::uint32_t kSendShort = 4;

// Sum of the (already scrambled) payload bytes, modulo 65536. Eight bytes at a time, in
// four 16-bit lanes of byte pairs: every frame of a streamed job is summed on both ends.
inline std::uint16_t FrameSum(std::span<const std::uint8_t> payload) {
  constexpr std::uint64_t kAlternate = 0x00FF00FF00FF00FFULL;
  // 128 words add at most 128 * 2 * 255 = 65280 to a lane: folded before it can overflow.
  constexpr std::size_t kWordsPerFold = 128;
  const std::uint8_t* p = payload.data();
  std::size_t n = payload.size();
  std::uint32_t sum = 0;
  while (n >= 8) {
    std::uint64_t lanes = 0;
    for (std::size_t k = 0; k < kWordsPerFold && n >= 8; ++k, p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      lanes += (w & kAlternate) + ((w >> 8) & kAlternate);
    }
    for (int shift = 0; shift < 64; shift += 16) sum += static_cast<std::uint32_t>((lanes >> shift) & 0xFFFF);
  }
  for (; n > 0; ++p, --n) sum += *p;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace kx::wire
