#include "update/raw_image.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace kx::update {
namespace {

constexpr bool IsHexDigit(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}

// KX_SaveUPDFile takes any class number; those it does not know mean 512 KiB.
constexpr std::uint32_t SaveLimit(std::uint16_t sizeClass) {
  return sizeClass == 0 ? wire::kImageSizeLimits[0]
         : sizeClass == 2 ? wire::kImageSizeLimits[2]
                          : wire::kImageSizeLimits[1];
}

}  // namespace

std::string UpperExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot);
  // Folds a to z by hand, so the result does not depend on the locale.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return ext;
}

std::uint16_t CheckHexPairs(std::span<const std::uint8_t> file, std::uint32_t limit) {
  std::uint64_t pairs = 0;
  const std::size_t n = file.size();
  std::size_t i = wire::kHexImageLeadBytes;
  while (i < n) {
    if (!IsHexDigit(file[i])) {
      ++i;
      continue;
    }
    // A digit needs two more bytes after it, so at least one byte must follow the last pair.
    if (i + 2 >= n) return 1;
    if (IsHexDigit(file[i + 1])) ++pairs;
    // Both bytes are passed even when the second is no digit: "1G" counts nothing, and "A1 B2"
    // followed by a newline counts two pairs.
    i += 2;
  }
  return pairs == limit ? 0 : 1;
}

std::uint16_t IsUpdateFileValid(const std::string& path, std::uint16_t sizeClass) {
  const std::string ext = UpperExtension(path);
  const bool hex = ext == ".HEX";
  if (!hex && ext != ".BIN" && ext != ".UPD") return 1;
  // Must come before the lookup below, which uses sizeClass as an index.
  if (sizeClass >= std::size(wire::kImageSizeLimits)) return 1;
  const std::uint32_t limit = wire::kImageSizeLimits[sizeClass];
  if (!hex) {
    platform::InputFile file;
    if (!file.Open(path)) return 2;
    const auto size = file.Size();
    if (!size) return 2;
    return *size > limit ? 2 : 0;
  }
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return 2;
  return CheckHexPairs(*bytes, limit);
}

std::uint16_t SaveUpdFile(std::uint16_t sizeClass, const std::string& rawPath, const std::string& target,
                          std::uint32_t word) {
  platform::InputFile input;
  if (!input.Open(rawPath)) return 1;
  const auto size = input.Size();
  const std::uint32_t limit = SaveLimit(sizeClass);
  // Judged before reading, so that no oversized file is ever taken into memory.
  if (!size || *size < wire::kStoredImageMinRaw || *size > limit) return 1;
  auto raw = input.ReadRest(0);
  input.Close();
  if (!raw || raw->size() != *size) return 1;
  if (!std::equal(wire::kRawImageTag.begin(), wire::kRawImageTag.end(), raw->begin())) return 1;

  std::vector<std::uint8_t> stored(wire::kStoredImageWordSize + raw->size());
  wire::WriteLe32(stored.data(), word);
  std::copy(raw->begin(), raw->end(), stored.begin() + wire::kStoredImageWordSize);
  wire::FileScramble(std::span(stored).subspan(wire::kStoredImageWordSize));

  // Beside the target and renamed over it once whole: a half-written image is never
  // taken later for a whole one, and a failed save keeps what was there.
  platform::ReplacementFile out;
  if (!out.Create(target)) return 1;
  if (!out.Write(stored) || !out.Commit()) return 1;
  return 0;
}

}  // namespace kx::update
