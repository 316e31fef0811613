/*
 * Loads a font file into clear, checked records and lays their glyphs out as the image to
 * transmit. LoadFontRecords reads and bounds the count first, then reads and unscrambles the
 * records in a second step. BuildFontImage relies on the record checks made there and does not
 * repeat them.
 */
#include "update/font_file.h"

#include <algorithm>

#include "platform/files.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace kx::update {

std::span<const std::uint8_t> FontRecords::Record(std::uint32_t k) const {
  // k must be below count, since subspan does not check its range; record 2 covers bytes 80 to
  // 119.
  return std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(k) * wire::kFontRecordSize,
                                                      wire::kFontRecordSize);
}

bool CheckFontRecord(std::span<const std::uint8_t> record) {
  if (record.size() < wire::kFontRecordSize) return false;
  const std::uint32_t sum = wire::ByteSum(record.subspan(wire::kFontGlyphOffset, wire::kFontGlyphSize));
  return sum == wire::ReadLe32(record.data() + wire::kFontSumOffset);
}

std::optional<FontRecords> LoadFontRecords(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) return std::nullopt;
  const auto length = file.Size();
  if (!length) return std::nullopt;

  std::uint8_t head[wire::kFontCountSize];
  const auto got = file.ReadAt(0, head);
  if (!got || *got != sizeof head) return std::nullopt;
  wire::FileUnscramble(head);
  const std::uint32_t count = wire::ReadLe32(head);
  if (count > wire::kFontFileMaxRecords) return std::nullopt;
  const std::size_t recordBytes = static_cast<std::size_t>(count) * wire::kFontRecordSize;
  // Stops a false count from causing an allocation larger than the file. The length here includes
  // the count field, so a file short by just that much passes and is refused by the read-length
  // test below.
  if (recordBytes > *length) return std::nullopt;

  FontRecords records;
  records.count = count;
  records.bytes.assign(recordBytes, 0);
  const auto read = file.ReadAt(wire::kFontCountSize, records.bytes);
  if (!read || *read != recordBytes) return std::nullopt;
  wire::FileUnscramble(records.bytes);
  for (std::uint32_t k = 0; k < count; ++k)
    if (!CheckFontRecord(records.Record(k))) return std::nullopt;
  return records;
}

std::optional<std::vector<std::uint8_t>> BuildFontImage(const FontRecords& records) {
  // The image has room for 7040 glyphs although a file may list up to 8000.
  if (records.count > wire::kFontImageRecords) return std::nullopt;
  std::vector<std::uint8_t> image(wire::kFontImageSize, 0);
  image[0] = wire::kTransferCommand;
  image[1] = wire::kFontTransferCode;
  std::uint32_t total = 0;
  for (std::uint32_t k = 0; k < records.count; ++k) {
    const auto record = records.Record(k);
    const auto glyph = record.subspan(wire::kFontGlyphOffset, wire::kFontGlyphSize);
    std::copy(glyph.begin(), glyph.end(), image.data() + wire::kTransferHeadSize + k * wire::kFontGlyphSize);
    // Adds the stored sums, which LoadFontRecords has matched to the glyph bytes, so the total
    // equals the byte sum of the glyph area; unused slots are zero and add nothing.
    total += wire::ReadLe32(record.data() + wire::kFontSumOffset);
  }
  wire::WriteLe32(image.data() + wire::kFontImageSumOffset, total);
  return image;
}

}  // namespace kx::update
