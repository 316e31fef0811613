// Font files against arbitrary bytes: loading the records and building the font image.
// Input: a mode byte, then the clear font file (count, 40-byte records). Mode bit 0
// repairs the file (a count of the records present, every record's sum), so that
// mutations reach the image build; the file is scrambled here as every font file is.
#include <cstdint>
#include <vector>

#include "link/link.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_files.h"
#include "support/recording_transport.h"
#include "update/font_file.h"
#include "update/updater.h"
#include "wire/scramble.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace {

using kx::fuzz::Expect;
namespace wire = kx::wire;

void Repair(std::vector<std::uint8_t>& clear) {
  if (clear.size() < wire::kFontCountSize) clear.resize(wire::kFontCountSize, 0);
  const std::size_t present = (clear.size() - wire::kFontCountSize) / wire::kFontRecordSize;
  const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(present, wire::kFontFileMaxRecords));
  wire::WriteLe32(clear.data(), count);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint8_t* record = clear.data() + wire::kFontCountSize + k * wire::kFontRecordSize;
    const std::uint32_t sum =
        wire::ByteSum(std::span<const std::uint8_t>(record + wire::kFontGlyphOffset, wire::kFontGlyphSize));
    wire::WriteLe32(record + wire::kFontSumOffset, sum);
  }
}

// The font transfer over a line that takes everything: sent exactly when the image can
// be built, and then what went out is that image.
void CheckFontTransfer(const std::string& path, const std::optional<std::vector<std::uint8_t>>& image) {
  std::vector<std::uint8_t> sent;
  kx::link::Link link;
  link.AttachTransport(std::make_unique<kx::fuzz::RecordingTransport>(sent));
  kx::fuzz::NoPause noPause;
  kx::update::Updater updater(link, noPause);
  const auto status = updater.UpgradeFont(path);
  kx::fuzz::ExpectStatus("KX_UpgradFontFile", status, {0, 2});
  Expect((status == 0) == image.has_value(), "KX_UpgradFontFile", "sent without an image, or not sent with one",
         status);
  if (status != 0) return;
  wire::LinkUnscramble(sent);
  Expect(sent == *image, "KX_UpgradFontFile", "what went out is not the font image", sent.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool repair = (data[0] & 1) != 0;
  std::vector<std::uint8_t> clear(data + 1, data + size);
  if (repair) Repair(clear);
  std::vector<std::uint8_t> stored = clear;
  wire::FileScramble(stored);
  const std::string path = kx::fuzz::FuzzFolder::Get().File("font.bin");
  kx::fuzz::WriteFileBytes(path, stored);

  const auto records = kx::update::LoadFontRecords(path);
  if (repair) Expect(records.has_value(), "LoadFontRecords", "a repaired font file is refused");
  CheckFontTransfer(path, records ? kx::update::BuildFontImage(*records) : std::nullopt);
  if (!records) return 0;
  Expect(records->bytes.size() == static_cast<std::size_t>(records->count) * wire::kFontRecordSize, "LoadFontRecords",
         "records and count differ", records->count);
  Expect(records->count <= wire::kFontFileMaxRecords, "LoadFontRecords", "too many records", records->count);
  for (std::uint32_t k = 0; k < records->count; ++k)
    Expect(kx::update::CheckFontRecord(records->Record(k)), "LoadFontRecords", "a record with a wrong sum", k);

  const auto image = kx::update::BuildFontImage(*records);
  if (records->count > wire::kFontImageRecords) {
    Expect(!image, "BuildFontImage", "an image for more glyphs than it holds", records->count);
    return 0;
  }
  Expect(image.has_value() && image->size() == wire::kFontImageSize, "BuildFontImage", "no image of its size");
  Expect((*image)[0] == wire::kTransferCommand && (*image)[1] == wire::kFontTransferCode, "BuildFontImage",
         "image without its command");
  Expect(wire::TransferSumMatches(*image), "BuildFontImage", "image sum does not match");
  return 0;
}
