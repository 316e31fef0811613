/*
 * Draws a bar on standard error and feeds it from the library's transfer callback.
 * TransferProgress registers itself on construction and clears the callback on destruction.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "kxlib.h"

namespace kxctl {

Progress::Progress(std::string label) : label_(std::move(label)), shown_(isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
  // Ends the bar's line, but only if one was drawn.
  if (drawn_) std::fputc('\n', stderr);
}

void Progress::Update(std::uint64_t done, std::uint64_t total) {
  if (!shown_ || total == 0) return;
  constexpr int kWidth = 40;
  // Multiplies before dividing to keep the fraction: 500 of 1000 gives 20 marks and 50%. `done`
  // must not exceed `total`, or the count of blanks would fall below zero.
  const int filled = static_cast<int>(done * kWidth / total);
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(),
               static_cast<int>(done * 100 / total));
  std::fflush(stderr);
  drawn_ = true;
}

TransferProgress::TransferProgress(const std::string& label) : bar_(label) {
  // The library is handed this object's address, which is why the class cannot be copied.
  KX_SetTransferProgress(&TransferProgress::Callback, this);
}

TransferProgress::~TransferProgress() { KX_SetTransferProgress(nullptr, nullptr); }

void TransferProgress::Callback(std::uint32_t sent, std::uint32_t total, void* user) {
  auto* self = static_cast<TransferProgress*>(user);
  self->sent_ = sent;
  self->bar_.Update(sent, total);
}

}  // namespace kxctl
