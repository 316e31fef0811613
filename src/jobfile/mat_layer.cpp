#include <algorithm>
#include <optional>
#include <vector>

#include "jobfile/job_file_edits.h"
#include "jobfile/job_file_format.h"
#include "platform/files.h"
#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace kx::jobfile {
namespace {

using wire::JobCommandId;
using wire::LayoutOf;

constexpr std::uint8_t kMatLayerCommand = LayoutOf(JobCommandId::kMatLayer).command;
constexpr std::uint8_t kMatLayerSub = LayoutOf(JobCommandId::kMatLayer).sub;

bool IsRefPointCommand(std::uint8_t command, std::uint8_t sub) {
  for (const auto id : {JobCommandId::kRefPointMode10, JobCommandId::kRefPointMode11,
                        JobCommandId::kRefPointMode12})
    if (LayoutOf(id).command == command && LayoutOf(id).sub == sub) return true;
  return false;
}
constexpr std::uint16_t kLowestLayer = 1;
constexpr std::uint16_t kHighestLayer = 50;

struct HeadScan {
  std::optional<std::size_t> layerByte;    // the data byte of the material layer command
  std::optional<std::size_t> afterRefPoint;  // right after the last reference-point command
};

// Works on the scrambled bytes, unscrambling only what it looks at: the rest of the file
// is written back exactly as it was read.
HeadScan ScanHead(std::span<const std::uint8_t> scrambled) {
  const std::size_t h = std::min(scrambled.size(), kMatLayerHead);
  auto clear = [&](std::size_t i) { return wire::UnscrambleByte(scrambled[i]); };
  HeadScan scan;
  for (std::size_t i = 0; i + 1 < h; ++i) {
    const std::uint8_t b = clear(i);
    if (!IsCommandByte(b)) continue;
    const std::uint8_t next = clear(i + 1);
    if (b == kMatLayerCommand && next == kMatLayerSub) {
      // A command whose data byte is missing or lies beyond the head counts as absent.
      if (i + 2 < h && !IsCommandByte(clear(i + 2))) {
        scan.layerByte = i + 2;
        return scan;
      }
    } else if (IsRefPointCommand(b, next)) {
      scan.afterRefPoint = i + 2;
    }
  }
  return scan;
}

// The end of the file's first command: a new command placed there keeps the file starting
// with the byte that marks it as a job file.
std::size_t FirstCommandEnd(std::span<const std::uint8_t> scrambled) {
  std::size_t i = 1;
  while (i < scrambled.size() && !IsCommandByte(wire::UnscrambleByte(scrambled[i]))) ++i;
  return i;
}

}  // namespace

std::uint16_t ModifyMatLayer(const char* path, std::uint16_t layer) {
  return ModifyMatLayer(path, layer, platform::ReplaceFileContents);
}

std::uint16_t ModifyMatLayer(const char* path, std::uint16_t layer, const FileReplacer& replace) {
  if (path == nullptr) return kMatLayerCannotOpen;
  const auto value = static_cast<std::uint8_t>(std::clamp(layer, kLowestLayer, kHighestLayer));
  platform::InputFile file;
  if (!file.Open(path)) return kMatLayerCannotOpen;
  if (JudgeJobFile(file) != kJobFile) return kMatLayerNotJobFile;
  auto data = file.ReadRest();
  file.Close();
  if (!data) return kMatLayerCannotRead;

  const HeadScan scan = ScanHead(*data);
  if (scan.layerByte) {
    (*data)[*scan.layerByte] = wire::ScrambleByte(value);
  } else {
    const std::size_t at = scan.afterRefPoint ? *scan.afterRefPoint : FirstCommandEnd(*data);
    auto command = wire::EncodeJobCommand(JobCommandId::kMatLayer, {value});
    wire::LinkScramble(std::span(command.bytes.data(), command.size));
    data->insert(data->begin() + static_cast<std::ptrdiff_t>(at), command.bytes.begin(),
                 command.bytes.begin() + command.size);
  }
  if (!replace(platform::ResolveLinks(path), *data))
    return kMatLayerCannotWrite;
  return kMatLayerDone;
}

}  // namespace kx::jobfile
