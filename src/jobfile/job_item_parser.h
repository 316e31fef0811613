// Turns job commands into items, keeping the position that moves and lines reach.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "jobfile/job_data_item.h"

namespace kx::jobfile {

class JobItemParser {
 public:
  // The item that `command` gives, if any; moves and lines update the position first.
  // Nothing is read past the command's end.
  std::optional<JobDataItem> ParseJobCommand(std::span<const std::uint8_t> command);

  void ResetPosition() {
    readerX_ = 0;
    readerY_ = 0;
    pendingOffsetKind_ = 0;
  }
  double ReaderX() const { return readerX_; }
  double ReaderY() const { return readerY_; }

 private:
  double readerX_ = 0;
  double readerY_ = 0;
  // The composer writes a pen or laser offset as an X command then a Y command; the X
  // value waits here for its Y partner (kind 0: nothing waiting).
  std::uint16_t pendingOffsetKind_ = 0;
  double pendingOffsetX_ = 0;
};

}  // namespace kx::jobfile
