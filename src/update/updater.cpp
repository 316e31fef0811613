#include "update/updater.h"

#include <optional>

#include "link/register_access.h"
#include "platform/files.h"
#include "update/font_file.h"
#include "update/transfer_image.h"
#include "update/update_file.h"
#include "wire/file_scramble.h"
#include "wire/scramble.h"

namespace kx::update {

std::uint16_t Updater::Send(std::span<const std::uint8_t> image, const PieceSchedule& schedule) {
  const PieceSink sink = [this](std::span<const std::uint8_t> piece) { return link_.SendFrame(piece); };
  return static_cast<std::uint16_t>(SendInPieces(image, schedule, sink, pauser_, progress_));
}

std::uint16_t Updater::Upgrade(const std::string& path) {
  auto file = platform::ReadWholeFile(path);
  if (!file) return 1;
  wire::FileUnscramble(*file);
  auto image = BuildTransferImage(*file);
  if (!image) return 2;
  file.reset();  // the image alone may be megabytes already
  // Comes after the image is complete, because its sum is taken over clear bytes.
  wire::LinkScramble(*image);
  return Send(*image, kFirmwareSchedule);
}

std::uint16_t Updater::UpgradeFont(const std::string& path) {
  const auto records = LoadFontRecords(path);
  if (!records) return 2;
  auto image = BuildFontImage(*records);
  if (!image) return 2;
  wire::LinkScramble(*image);
  return Send(*image, kFontSchedule);
}

std::uint16_t Updater::CheckUpdateListsBoard(const std::string& path) {
  std::uint16_t boardId = 0;
  std::optional<std::uint16_t> known;
  if (link::RegisterAccess(link_).ReadBoardId(boardId) == 0) known = boardId;
  return update::CheckUpdateListsBoard(path, known);
}

}  // namespace kx::update
