#include "jobfile/job_file_reader.h"

#include <utility>

#include "jobfile/job_converter.h"
#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

// Unscrambles in place and counts the command bytes: no file gives more items than that,
// so the items are reserved in one allocation. Room reserved for commands that gave no
// item is only address space until it is given back after the load.
std::size_t UnscrambleCountingCommands(std::vector<std::uint8_t>& bytes) {
  std::size_t commands = 0;
  for (auto& b : bytes) {
    b = wire::UnscrambleByte(b);
    commands += b >> 7;
  }
  return commands;
}

}  // namespace

std::uint16_t JobFileReader::Load(const std::string& path) {
  parser_.ResetPosition();
  platform::InputFile file;
  if (!file.Open(path)) return kLoadCannotOpen;
  if (JudgeJobFile(file) != kJobFile) return kLoadNotJobFile;
  list_.Clear();
  auto data = file.ReadRest();
  file.Close();
  if (!data) return kLoadCannotRead;

  list_.Reserve(UnscrambleCountingCommands(*data));
  SplitJobCommands(*data, [this](std::span<const std::uint8_t> command) {
    if (auto item = parser_.ParseJobCommand(command)) list_.Append(*item);
  });
  data.reset();
  list_.TrimReserve();
  return kLoaded;
}

std::uint16_t JobFileReader::Release() {
  list_.Clear();
  return 0;
}

std::uint16_t JobFileReader::GetFirstData(JobDataItem* out) {
  if (out == nullptr) return kNoItem;
  return list_.GetFirst(*out) ? kItemCopied : kNoItem;
}

std::uint16_t JobFileReader::GetNextData(JobDataItem* out) {
  if (out == nullptr) return kNoItem;
  return list_.GetNext(*out) ? kItemCopied : kNoItem;
}

std::uint16_t JobFileReader::OudToOuE(const std::string& source, const std::string& target) {
  parser_.ResetPosition();
  return ConvertJobFile(source, target, [this] { list_.Clear(); });
}

}  // namespace kx::jobfile
