// Raw firmware image files (".BIN", ".UPD", ".HEX") and the stored form KX_SaveUPDFile
// writes from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kx::update {

// KX_IsUpdateFileValid: 0 acceptable; 1 wrong extension, size class or ".HEX" content;
// 2 cannot be opened or read, or a ".BIN"/".UPD" file above the size limit.
std::uint16_t IsUpdateFileValid(const std::string& path, std::uint16_t sizeClass);

// KX_SaveUPDFile: 0 written; 1 any failure (nothing is left at `target` then).
std::uint16_t SaveUpdFile(std::uint16_t sizeClass, const std::string& rawPath, const std::string& target,
                          std::uint32_t word);

// The ".HEX" content rule: 0 when the bytes after the leading 16 hold exactly `limit`
// digit pairs, else 1 (also for a digit at one of the last two positions).
std::uint16_t CheckHexPairs(std::span<const std::uint8_t> file, std::uint32_t limit);

// The text from the last "." on, upper case; empty without a dot.
std::string UpperExtension(const std::string& path);

}  // namespace kx::update
