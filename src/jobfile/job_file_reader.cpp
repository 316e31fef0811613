#include "jobfile/job_file_reader.h"

#include <utility>

#include "jobfile/job_converter.h"
#include "jobfile/item_table.h"
#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

// Unscrambles in place and counts the commands that can give an item (by their first two
// bytes and length): no file gives more items than that, so the items are reserved in one
// allocation that follows what the file can give, not its size.
std::size_t UnscrambleCountingItemCommands(std::vector<std::uint8_t>& bytes) {
  const auto& shortest = ShortestItemCommandTable().length;
  const std::size_t n = bytes.size();
  std::size_t count = 0;
  std::size_t start = 0;
  bool pending = false;
  const auto close = [&](std::size_t end) {
    if (!pending) return;
    const std::size_t length = end - start;
    const std::uint8_t second = length > 1 ? bytes[start + 1] : 0;
    const std::uint8_t need = shortest[bytes[start] - 0x80][second];
    count += need != kNoItemCommand && length >= need;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = wire::UnscrambleByte(bytes[i]);
    bytes[i] = b;
    if (b >= 0x80) {
      close(i);
      start = i;
      pending = true;
    }
  }
  close(n);
  return count;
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

std::uint16_t JobFileReader::ConvertToExtendedForms(const std::string& source, const std::string& target) {
  parser_.ResetPosition();
  return ConvertJobFile(source, target, [this] { list_.Clear(); });
}

}  // namespace kx::jobfile
