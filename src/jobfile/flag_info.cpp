#include <array>

#include "jobfile/job_file_edits.h"
#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/job_commands.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

constexpr std::uint8_t kFlagInfoCommand = wire::LayoutOf(wire::JobCommandId::kFlagInfo).command;
constexpr std::uint8_t kFlagInfoSub = wire::LayoutOf(wire::JobCommandId::kFlagInfo).sub;
// A command that starts this close to the end of the window is not looked at.
constexpr std::size_t kSearchMargin = 100;

}  // namespace

std::uint16_t GetFlagInfo(const char* path, std::uint8_t* buffer, std::uint16_t* count) {
  if (path == nullptr || buffer == nullptr || count == nullptr) return kFlagInfoCannotOpen;
  platform::InputFile file;
  if (!file.Open(path)) return kFlagInfoCannotOpen;
  if (JudgeJobFile(file) != kJobFile) return kFlagInfoNotJobFile;
  std::array<std::uint8_t, kFlagInfoWindow> window{};
  const auto got = file.ReadAt(0, window);
  file.Close();
  if (!got) return kFlagInfoCannotOpen;
  const std::size_t n = *got;
  wire::LinkUnscramble(std::span(window.data(), n));

  // In a window shorter than the margin the whole window is searched.
  const std::size_t bound = n >= kSearchMargin ? n - kSearchMargin : n;
  std::size_t at = n;
  for (std::size_t i = 0; i < bound; ++i) {
    if (!IsCommandByte(window[i])) continue;
    if (window[i] == kFlagInfoCommand && i + 1 < n && window[i + 1] == kFlagInfoSub) {
      at = i;
      break;
    }
  }
  if (at + kFlagInfoHeadBytes > n) return kFlagInfoNone;
  // A command byte where the length belongs starts the next command: there is no length.
  if (IsCommandByte(window[at + 2]) || IsCommandByte(window[at + 3])) return kFlagInfoNone;
  const std::size_t length = wire::Unpack14(window[at + 2], window[at + 3]);
  const std::size_t words = length / kFlagInfoBytesPerWord;
  if (length == 0 || length % kFlagInfoBytesPerWord != 0 || words * 4 > kFlagInfoMaxBytes ||
      length > n - at - kFlagInfoHeadBytes)
    return kFlagInfoNone;

  const std::uint8_t* data = window.data() + at + kFlagInfoHeadBytes;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint32_t word = wire::UnpackValue(data + w * kFlagInfoBytesPerWord);
    for (int k = 0; k < 4; ++k) buffer[w * 4 + k] = static_cast<std::uint8_t>(word >> (24 - 8 * k));
  }
  *count = static_cast<std::uint16_t>(words * 4);
  return kFlagInfoFound;
}

}  // namespace kx::jobfile
