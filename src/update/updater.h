// Firmware upgrade and font transfer over the link, and the board check of an update file.
#pragma once

#include <cstdint>
#include <string>

#include "link/link.h"
#include "update/piece_sender.h"

namespace kx::update {

class Updater {
 public:
  explicit Updater(link::Link& link, Pauser& pauser = SystemPauser()) : link_(link), pauser_(pauser) {}

  // KX_Upgrade: 0 sent; 1 unreadable file or a piece not sent; 2 no TransferImage possible.
  std::uint16_t Upgrade(const std::string& path);
  // KX_UpgradFontFile: 0 sent; 1 a piece not sent; 2 the font cannot be loaded or imaged.
  std::uint16_t UpgradeFont(const std::string& path);
  // KX_CheckUPDRight against the connected controller's board id.
  std::uint16_t CheckUpdateListsBoard(const std::string& path);

  // Told after each piece of either transfer; an empty sink tells no one.
  void SetProgress(ProgressSink progress) { progress_ = std::move(progress); }

 private:
  std::uint16_t Send(std::span<const std::uint8_t> image, const PieceSchedule& schedule);

  link::Link& link_;
  Pauser& pauser_;
  ProgressSink progress_;
};

}  // namespace kx::update
