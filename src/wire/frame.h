// The link frame: constants of the framing and acknowledgement on every transport.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Sum of the (already scrambled) payload bytes, modulo 65536.
constexpr std::uint16_t FrameSum(std::span<const std::uint8_t> payload) {
  std::uint32_t sum = 0;
  for (auto b : payload) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace kx::wire
