/*
 * Turns the header of an update file into its clear bytes and back, and answers questions about
 * transfer images: which kind a number or code means, how long the image is, and whether its sum
 * agrees. Both header directions take their positions from offsetof on UpdateHeader, so the
 * struct's layout is the file format. The lookups search the one table kTransferKinds, and
 * TransferImageLength builds on them. The functions keep no state between calls, and they work on
 * clear bytes, so unscrambling comes before decoding and scrambling after encoding.
 */
#include "wire/update_formats.h"

#include <algorithm>
#include <cstring>

namespace kx::wire {
namespace {

// "该升级文件用于对KXLC激光切割雕刻控制卡升级使用" in the GBK code page.
constexpr std::uint8_t kDefaultDescriptionGbk[] = {
    0xb8, 0xc3, 0xc9, 0xfd, 0xbc, 0xb6, 0xce, 0xc4, 0xbc, 0xfe, 0xd3, 0xc3, 0xd3, 0xda, 0xb6, 0xd4,
    0x4b, 0x58, 0x4c, 0x43, 0xbc, 0xa4, 0xb9, 0xe2, 0xc7, 0xd0, 0xb8, 0xee, 0xb5, 0xf1, 0xbf, 0xcc,
    0xbf, 0xd8, 0xd6, 0xc6, 0xbf, 0xa8, 0xc9, 0xfd, 0xbc, 0xb6, 0xca, 0xb9, 0xd3, 0xc3};

// N comes from the field, so the length copied cannot drift from the header's declaration; the raw
// side is not checked and must have N bytes.
template <std::size_t N>
void CopyOut(std::uint8_t* out, const std::array<char, N>& field) {
  std::memcpy(out, field.data(), N);
}

template <std::size_t N>
void CopyIn(std::array<char, N>& field, const std::uint8_t* in) {
  std::memcpy(field.data(), in, N);
}

}  // namespace

// Describes a file with no body: fileSize equals the header's size and the sum is 0. Fields not
// set here, the board ids and their count among them, stay zero from the empty braces.
UpdateHeader DefaultUpdateHeader() {
  UpdateHeader h{};
  h.headerSize = kUpdateHeaderSize;
  h.fileSize = kUpdateHeaderSize;
  SetHeaderText(h.versionText, "1.00.01");
  SetHeaderText(h.dateText, "2013-10-26");
  h.bodySum = 0;
  h.imageKind = 1;
  SetHeaderText(h.tagText, "KXLC-V8.00.00");
  SetHeaderText(h.companyText, "KXLC Laser Control");
  SetHeaderText(h.authorText, "KXLC");
  // The length is passed explicitly because the byte table has no terminating zero.
  SetHeaderText(h.descriptionText,
                std::string_view(reinterpret_cast<const char*>(kDefaultDescriptionGbk), sizeof kDefaultDescriptionGbk));
  return h;
}

// Values are taken as found. A boardIdCount above 100 comes through unchanged, so limit it before
// using it to index boardIds, and a text that fills its field has no terminating zero.
UpdateHeader DecodeUpdateHeader(std::span<const std::uint8_t, kUpdateHeaderSize> clear) {
  const std::uint8_t* p = clear.data();
  UpdateHeader h{};
  h.headerSize = ReadLe32(p + offsetof(UpdateHeader, headerSize));
  h.fileSize = ReadLe32(p + offsetof(UpdateHeader, fileSize));
  CopyIn(h.versionText, p + offsetof(UpdateHeader, versionText));
  CopyIn(h.dateText, p + offsetof(UpdateHeader, dateText));
  h.bodySum = ReadLe32(p + offsetof(UpdateHeader, bodySum));
  std::memcpy(h.reserved1.data(), p + offsetof(UpdateHeader, reserved1), h.reserved1.size());
  h.imageKind = ReadLe32(p + offsetof(UpdateHeader, imageKind));
  CopyIn(h.tagText, p + offsetof(UpdateHeader, tagText));
  CopyIn(h.companyText, p + offsetof(UpdateHeader, companyText));
  CopyIn(h.authorText, p + offsetof(UpdateHeader, authorText));
  for (std::size_t i = 0; i < kBoardIdSlots; ++i) h.boardIds[i] = ReadLe32(p + offsetof(UpdateHeader, boardIds) + 4 * i);
  h.boardIdCount = ReadLe32(p + offsetof(UpdateHeader, boardIdCount));
  CopyIn(h.descriptionText, p + offsetof(UpdateHeader, descriptionText));
  std::memcpy(h.reserved2.data(), p + offsetof(UpdateHeader, reserved2), h.reserved2.size());
  return h;
}

// Writes fileSize and bodySum as given, so the caller must set them first. The fields cover all
// 38588 bytes, reserved ones included, so decoding and encoding again gives the same bytes.
std::vector<std::uint8_t> EncodeUpdateHeader(const UpdateHeader& h) {
  std::vector<std::uint8_t> out(kUpdateHeaderSize, 0);
  std::uint8_t* p = out.data();
  WriteLe32(p + offsetof(UpdateHeader, headerSize), h.headerSize);
  WriteLe32(p + offsetof(UpdateHeader, fileSize), h.fileSize);
  CopyOut(p + offsetof(UpdateHeader, versionText), h.versionText);
  CopyOut(p + offsetof(UpdateHeader, dateText), h.dateText);
  WriteLe32(p + offsetof(UpdateHeader, bodySum), h.bodySum);
  std::memcpy(p + offsetof(UpdateHeader, reserved1), h.reserved1.data(), h.reserved1.size());
  WriteLe32(p + offsetof(UpdateHeader, imageKind), h.imageKind);
  CopyOut(p + offsetof(UpdateHeader, tagText), h.tagText);
  CopyOut(p + offsetof(UpdateHeader, companyText), h.companyText);
  CopyOut(p + offsetof(UpdateHeader, authorText), h.authorText);
  for (std::size_t i = 0; i < kBoardIdSlots; ++i) WriteLe32(p + offsetof(UpdateHeader, boardIds) + 4 * i, h.boardIds[i]);
  WriteLe32(p + offsetof(UpdateHeader, boardIdCount), h.boardIdCount);
  CopyOut(p + offsetof(UpdateHeader, descriptionText), h.descriptionText);
  std::memcpy(p + offsetof(UpdateHeader, reserved2), h.reserved2.data(), h.reserved2.size());
  return out;
}

// The result points into the constant table and stays valid; a number without a row, such as 101,
// gives null.
const TransferKind* FindTransferKind(std::uint32_t imageKind) {
  const auto it = std::find_if(std::begin(kTransferKinds), std::end(kTransferKinds),
                               [&](const TransferKind& k) { return k.imageKind == imageKind; });
  return it == std::end(kTransferKinds) ? nullptr : &*it;
}

const TransferKind* FindTransferCode(std::uint8_t transferCode) {
  const auto it = std::find_if(std::begin(kTransferKinds), std::end(kTransferKinds),
                               [&](const TransferKind& k) { return k.transferCode == transferCode; });
  return it == std::end(kTransferKinds) ? nullptr : &*it;
}

// Needs 28 writable bytes at out; a blockCount of 3 puts 03 00 00 00 at bytes 12 to 15.
void ImageTrailer::WriteTo(std::uint8_t* out) const {
  const auto words = Words();
  for (std::size_t i = 0; i < words.size(); ++i) WriteLe32(out + 4 * i, words[i]);
}

// Fonts are handled first because their code has no row in the table. Code 0x20 gives 2 + 262144 +
// 4 = 262150.
std::optional<std::size_t> TransferImageLength(std::uint8_t transferCode) {
  if (transferCode == kFontTransferCode) return kFontImageSize;
  const TransferKind* kind = FindTransferCode(transferCode);
  if (kind == nullptr || kind->form == ImageForm::kPlain) return std::nullopt;
  return kTransferHeadSize + kind->areaSize + kTransferSumSize;
}

bool TransferSumMatches(std::span<const std::uint8_t> image) {
  // Without this check the subtractions below would wrap on a short image. Exactly six bytes pass
  // it, and then the stored sum must be 0.
  if (image.size() < kTransferHeadSize + kTransferSumSize) return false;
  const std::size_t sumAt = image.size() - kTransferSumSize;
  // The two head bytes are left out of the sum: E9 20 01 02 03 matches when 06 00 00 00 follows.
  return ByteSum(image.subspan(kTransferHeadSize, sumAt - kTransferHeadSize)) == ReadLe32(image.data() + sumAt);
}

}  // namespace kx::wire
