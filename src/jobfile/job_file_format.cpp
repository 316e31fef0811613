/*
 * Tells a job file from other data by unscrambling just its first and last bytes. The path form
 * opens the file and hands it to the open-file form, which, like the in-memory form, ends in one
 * shared two-byte check.
 */
#include "jobfile/job_file_format.h"

#include <array>

#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

// A job begins with a command of the process family (D8) and ends with the end command.
constexpr std::uint8_t kProcessFamily = wire::LayoutOf(wire::JobCommandId::kStartProcess).command;
constexpr std::uint8_t kJobEnd = wire::LayoutOf(wire::JobCommandId::kJobEnd).command;

std::uint16_t Judge(std::uint8_t firstScrambled, std::uint8_t lastScrambled) {
  if (wire::UnscrambleByte(firstScrambled) != kProcessFamily) return kNotJobFile;
  return wire::UnscrambleByte(lastScrambled) == kJobEnd ? kJobFile : kNotJobFile;
}

}  // namespace

std::uint16_t IsValidUFile(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) return kUnreadable;
  return JudgeJobFile(file);
}

std::uint16_t JudgeJobFile(const platform::InputFile& file) {
  std::array<std::uint8_t, 1> first{};
  const auto gotFirst = file.ReadAt(0, first);
  // An empty file has no byte to give here, so it counts as unreadable, not as a non-job file.
  if (!gotFirst || *gotFirst != 1) return kUnreadable;
  // A wrong first byte settles the answer before the size and last byte are read, so trouble
  // reading those cannot turn it into unreadable.
  if (wire::UnscrambleByte(first[0]) != kProcessFamily) return kNotJobFile;
  const auto size = file.Size();
  if (!size || *size == 0) return kUnreadable;
  std::array<std::uint8_t, 1> last{};
  const auto gotLast = file.ReadAt(*size - 1, last);
  if (!gotLast || *gotLast != 1) return kUnreadable;
  return Judge(first[0], last[0]);
}

std::uint16_t IsJobFileImage(std::span<const std::uint8_t> scrambled) {
  if (scrambled.empty()) return kUnreadable;
  return Judge(scrambled.front(), scrambled.back());
}

}  // namespace kx::jobfile
