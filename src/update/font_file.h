// Font files (a record count and FontRecords of 40 bytes) and the FontImage sent to the
// controller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx::update {

// The clear records of a font file, 40 bytes each.
struct FontRecords {
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;

  std::span<const std::uint8_t> Record(std::uint32_t k) const;
};

// True when bytes 36..39 of the record hold the sum of its glyph bytes 4..35.
bool CheckFontRecord(std::span<const std::uint8_t> record);

// The records of a font file; none when it cannot be read, its count is above 8000 or
// runs past the file, or a record fails CheckFontRecord.
std::optional<FontRecords> LoadFontRecords(const std::string& path);

// The FontImage (E9 40, glyph data, sum); none for more records than it has room for.
std::optional<std::vector<std::uint8_t>> BuildFontImage(const FontRecords& records);

}  // namespace kx::update
