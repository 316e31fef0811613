// Stored formats of firmware update files, raw firmware images and font files, and the
// transfer images (E9, transferCode, image) that carry firmware and fonts to the
// controller. Shared by the library and the simulator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kx::wire {

// ---- Little-endian words and byte sums of these formats ----------------------------

constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Unsigned sum of single bytes, modulo 2^32.
constexpr std::uint32_t ByteSum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (auto b : bytes) sum += b;
  return sum;
}

// ---- Update file: UpdateHeader followed by the image body ------------------------------

inline constexpr std::size_t kUpdateHeaderSize = 38588;
inline constexpr std::size_t kBoardIdSlots = 100;

// The header exactly as it lies in the clear file (numbers little-endian there).
struct UpdateHeader {
  std::uint32_t headerSize;
  std::uint32_t fileSize;
  std::array<char, 256> versionText;
  std::array<char, 256> dateText;
  std::uint32_t bodySum;
  std::array<std::uint8_t, 24> reserved1;
  std::uint32_t imageKind;
  std::array<char, 256> tagText;
  std::array<char, 256> companyText;   // GBK
  std::array<char, 256> authorText;    // GBK
  std::array<std::uint32_t, kBoardIdSlots> boardIds;
  std::uint32_t boardIdCount;
  std::array<char, 4096> descriptionText;  // GBK
  std::array<std::uint8_t, 32768> reserved2;
};

static_assert(offsetof(UpdateHeader, headerSize) == 0);
static_assert(offsetof(UpdateHeader, fileSize) == 4);
static_assert(offsetof(UpdateHeader, versionText) == 8);
static_assert(offsetof(UpdateHeader, dateText) == 264);
static_assert(offsetof(UpdateHeader, bodySum) == 520);
static_assert(offsetof(UpdateHeader, reserved1) == 524);
static_assert(offsetof(UpdateHeader, imageKind) == 548);
static_assert(offsetof(UpdateHeader, tagText) == 552);
static_assert(offsetof(UpdateHeader, companyText) == 808);
static_assert(offsetof(UpdateHeader, authorText) == 1064);
static_assert(offsetof(UpdateHeader, boardIds) == 1320);
static_assert(offsetof(UpdateHeader, boardIdCount) == 1720);
static_assert(offsetof(UpdateHeader, descriptionText) == 1724);
static_assert(offsetof(UpdateHeader, reserved2) == 5820);
static_assert(sizeof(UpdateHeader) == kUpdateHeaderSize);

// What a header holds before one is read.
UpdateHeader DefaultUpdateHeader();
// The header from the first 38588 clear bytes of an update file.
UpdateHeader DecodeUpdateHeader(std::span<const std::uint8_t, kUpdateHeaderSize> clear);
// The 38588 clear bytes of a header.
std::vector<std::uint8_t> EncodeUpdateHeader(const UpdateHeader& header);

// Puts text into a header field, cut to the field's size less one; the last byte stays zero.
template <std::size_t N>
void SetHeaderText(std::array<char, N>& field, std::string_view text) {
  static_assert(N > 0);
  field.fill('\0');
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
}

// ---- Raw firmware images -------------------------------------------------------------

// The clear start of every raw image that KX_SaveUPDFile stores.
inline constexpr std::array<std::uint8_t, 8> kRawImageTag = {'T', 'I', 'P', 'A', 0x0D, 'Y', 'S', 'X'};

// Size limit of each image size class (sizeClass 0, 1, 2).
inline constexpr std::uint32_t kImageSizeLimits[] = {262144, 524288, 1048576};

// ".HEX" images hold the image as digit pairs after this many leading bytes.
inline constexpr std::size_t kHexImageLeadBytes = 16;

// KX_SaveUPDFile stores: the caller's word (clear), then the scrambled raw image.
inline constexpr std::size_t kStoredImageWordSize = 4;
inline constexpr std::size_t kStoredImageMinRaw = 102401;

// ---- Font file and FontImage -----------------------------------------------------------

inline constexpr std::size_t kFontCountSize = 4;
inline constexpr std::size_t kFontRecordSize = 40;
inline constexpr std::size_t kFontGlyphOffset = 4;
inline constexpr std::size_t kFontGlyphSize = 32;
inline constexpr std::size_t kFontSumOffset = 36;
inline constexpr std::uint32_t kFontFileMaxRecords = 8000;
inline constexpr std::uint32_t kFontImageRecords = 7040;

// ---- Transfer images -------------------------------------------------------------------

inline constexpr std::uint8_t kTransferCommand = 0xE9;
inline constexpr std::uint8_t kFontTransferCode = 0x40;
inline constexpr std::size_t kTransferHeadSize = 2;   // E9, transferCode
inline constexpr std::size_t kTransferSumSize = 4;
inline constexpr std::size_t kTransferPieceSize = 1024;

inline constexpr std::size_t kFontImageSize =
    kTransferHeadSize + kFontGlyphSize * kFontImageRecords + kTransferSumSize;
inline constexpr std::size_t kFontImageSumOffset = kFontImageSize - kTransferSumSize;
static_assert(kFontImageSize == 225286 && kFontImageSumOffset == 225282);

enum class ImageForm : std::uint8_t {
  kPadded,  // body, zeros to whole blocks, ImageTrailer, FF to the end of the area, sum
  kWhole,   // exactly the area's bytes, sum
  kPlain,   // the body alone, no sum
};

struct TransferKind {
  std::uint32_t imageKind;
  ImageForm form;
  std::uint32_t areaSize;  // S; the plain form's area is the body itself
  std::uint8_t transferCode;
};

inline constexpr TransferKind kTransferKinds[] = {
    {0, ImageForm::kPadded, 262144, 0x20},   {1, ImageForm::kPadded, 524288, 0x21},
    {2, ImageForm::kPadded, 1048576, 0x22},  {3, ImageForm::kWhole, 2097152, 0x23},
    {4, ImageForm::kWhole, 1572864, 0x24},   {5, ImageForm::kPadded, 1048576, 0x25},
    {6, ImageForm::kWhole, 4194304, 0x26},   {7, ImageForm::kPadded, 1048576, 0x2B},
    {8, ImageForm::kPlain, 0, 0x57},         {100, ImageForm::kPadded, 524288, 0x31},
    {102, ImageForm::kPadded, 1048576, 0x32}, {103, ImageForm::kWhole, 2097152, 0x33},
    {104, ImageForm::kWhole, 1572864, 0x34}, {105, ImageForm::kPadded, 1048576, 0x35},
};

const TransferKind* FindTransferKind(std::uint32_t imageKind);
const TransferKind* FindTransferCode(std::uint8_t transferCode);

// The padded form's blocks and the trailer that follows the last of them.
inline constexpr std::size_t kImageBlockSize = 2048;
inline constexpr std::size_t kImageTrailerSize = 28;
inline constexpr std::uint8_t kImageAreaFill = 0xFF;

struct ImageTrailer {
  std::uint32_t blockCount;
  // Seven little-endian words.
  std::array<std::uint32_t, 7> Words() const { return {0, 0xA1ACED00, 0x800066C0, blockCount, 1, 1, 0}; }
  void WriteTo(std::uint8_t* out) const;
};

constexpr std::size_t BlocksFor(std::size_t bodySize) { return (bodySize + kImageBlockSize - 1) / kImageBlockSize; }

// The whole length of a transfer image that starts with this code when the code fixes
// it; none for the plain form (its length is the body's) and for unknown codes.
std::optional<std::size_t> TransferImageLength(std::uint8_t transferCode);
// True when the last four bytes hold the sum of the bytes between the head and them.
bool TransferSumMatches(std::span<const std::uint8_t> image);

}  // namespace kx::wire
