// Raw firmware images against arbitrary bytes: the image check and KX_SaveUPDFile.
// Input: an extension byte, a size class byte, a fill byte, a little-endian 24-bit
// length, then the start of the file. With a fill byte of 1 the file is that start
// repeated to the length, with 2 it is padded with the digit pair "00" (for ".HEX"
// images), so that small inputs reach the size limits the checks judge.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kxlib.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_files.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace {

using kx::fuzz::Expect;
using kx::fuzz::ExpectStatus;
namespace wire = kx::wire;

const char* const kExtensions[] = {".BIN", ".bin", ".UPD", ".Upd", ".HEX", ".hex", ".TXT", ""};
constexpr std::size_t kLengthLimit = 1200000;  // a little above the largest size class

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::string extension = kExtensions[data[0] % std::size(kExtensions)];
  const auto sizeClass = static_cast<std::uint16_t>(data[1] % 4);
  const std::uint8_t fill = data[2] % 3;
  const std::size_t length = std::min<std::size_t>(
      kLengthLimit, static_cast<std::size_t>(data[3]) | (static_cast<std::size_t>(data[4]) << 8) |
                        (static_cast<std::size_t>(data[5]) << 16));
  std::vector<std::uint8_t> raw(data + 6, data + size);
  if (fill == 1 && !raw.empty()) {
    const std::size_t start = raw.size();
    raw.resize(std::max(start, length));
    for (std::size_t i = start; i < raw.size(); ++i) raw[i] = raw[i % start];
  } else if (fill == 2) {
    for (std::size_t i = raw.size(); i < length; ++i) raw.push_back('0');
  }

  auto& folder = kx::fuzz::FuzzFolder::Get();
  const std::string path = folder.File("image" + extension);
  const std::string target = folder.File("stored.upd");
  kx::fuzz::WriteFileBytes(path, raw);
  kx::fuzz::RemovePath(target);

  const auto valid = KX_IsUpdateFileValid(path.c_str(), sizeClass);
  ExpectStatus("KX_IsUpdateFileValid", valid, {0, 1, 2});
  if (valid == 0) Expect(sizeClass < 3, "KX_IsUpdateFileValid", "an unknown size class passes", sizeClass);

  const std::uint32_t word = wire::ReadLe32(data + 2);
  const auto saved = KX_SaveUPDFile(sizeClass, path.c_str(), target.c_str(), word);
  ExpectStatus("KX_SaveUPDFile", saved, {0, 1});
  const auto stored = kx::fuzz::ReadFileBytes(target);
  if (saved != 0) {
    Expect(!stored, "KX_SaveUPDFile", "a failed save left a file");
    return 0;
  }
  Expect(raw.size() >= wire::kStoredImageMinRaw &&
             std::equal(wire::kRawImageTag.begin(), wire::kRawImageTag.end(), raw.begin()),
         "KX_SaveUPDFile", "stored an image without its size or tag", raw.size());
  Expect(stored && stored->size() == raw.size() + wire::kStoredImageWordSize, "KX_SaveUPDFile",
         "stored file of the wrong size");
  Expect(wire::ReadLe32(stored->data()) == word, "KX_SaveUPDFile", "stored word differs");
  std::vector<std::uint8_t> image(stored->begin() + wire::kStoredImageWordSize, stored->end());
  wire::FileUnscramble(image);
  Expect(image == raw, "KX_SaveUPDFile", "stored image differs from the raw image");
  return 0;
}
