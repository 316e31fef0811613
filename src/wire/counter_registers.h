// The controller's counter registers, as the machine keeps them and the host reads them.
#pragma once

#include <cstdint>

namespace kx::wire {

inline constexpr std::uint16_t kRegTotalOpenTime = 0x201;
inline constexpr std::uint16_t kRegTotalWorkTime = 0x202;
inline constexpr std::uint16_t kRegTotalWorkNum = 0x203;
inline constexpr std::uint16_t kRegPreWorkTime = 0x208;
inline constexpr std::uint16_t kRegTotalLaserWorkTime = 0x211;
inline constexpr std::uint16_t kRegWorkTimeLaser1 = 0x215;
// High half: entries written (at most 256); low half: the newest entry's index.
inline constexpr std::uint16_t kRegLogIndex = 0x13C;

}  // namespace kx::wire
