#include "jobfile/job_file_reader.h"

#include <array>
#include <utility>

#include "jobfile/job_converter.h"
#include "jobfile/item_table.h"
#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

// Unscrambles in place and counts the commands that may give an item: the file gives no
// more items than that, so they can be reserved in one allocation, and commands that never
// give one (element, flag and register commands) reserve nothing.
std::size_t UnscrambleCountingItemCommands(std::vector<std::uint8_t>& bytes) {
  static const auto mayGiveItem = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) table[b] = MayGiveItem(static_cast<std::uint8_t>(b)) ? 1 : 0;
    return table;
  }();
  std::size_t commands = 0;
  for (auto& b : bytes) {
    b = wire::UnscrambleByte(b);
    commands += mayGiveItem[b];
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

  list_.Reserve(UnscrambleCountingItemCommands(*data));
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

JobFileReader& ProcessJobFileReader() {
  static JobFileReader reader;
  return reader;
}

}  // namespace kx::jobfile
