// Checks on firmware update files (UpdateHeader followed by the image body).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wire/update_formats.h"

namespace kx::update {

// KX_IsValidUPDFile: 0 valid; 1 cannot be opened or read; 2 shorter than a header, a
// wrong headerSize, or boardIdCount outside 1..50; 3 fileSize is not the file's length;
// 4 bodySum differs.
std::uint16_t IsValidUpdFile(const std::string& path);

// The clear header of a file longer than a header; none when it cannot be read.
std::optional<wire::UpdateHeader> ReadUpdateHeader(const std::string& path);

// KX_CheckUPDRight once the board id has been asked for (none: it could not be read):
// 0 listed; 1 header unreadable; 2 a count of 0 or above 100, or not listed; 65535 no id.
std::uint16_t CheckUpdateListsBoard(const std::string& path, std::optional<std::uint16_t> boardId);

inline constexpr std::uint32_t kMaxValidBoardIdCount = 50;
inline constexpr std::uint16_t kBoardIdUnreadable = 0xFFFF;

}  // namespace kx::update
