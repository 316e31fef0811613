/*
 * Collects scrambled commands in memory and writes a block when the next command would not fit or
 * a flush is asked for.
 */
#include "composer/file_sink.h"

namespace kx::composer {

void FileSink::Attach(std::unique_ptr<JobFileOutput> file) {
  file_ = std::move(file);
  count_ = 0;
  failed_ = false;
  ready_ = file_ != nullptr;
}

bool FileSink::WriteBuffer() {
  if (!file_->Write(std::span(buffer_.data(), count_))) {
    failed_ = true;
    ready_ = false;
  }
  count_ = 0;
  return !failed_;
}

std::uint32_t FileSink::PutSlow(std::span<const std::uint8_t> clear, bool flush) {
  if (!ready_ || clear.size() > kCapacity) return 1;
  // A command is never split between blocks: with 9998 bytes buffered and 4 to add, the 9998 go
  // out first and the 4 begin the next block.
  if (count_ + clear.size() > kCapacity && !WriteBuffer()) return 1;
  AppendScrambled(buffer_.data() + count_, clear);
  count_ += clear.size();
  if (flush && count_ > 0 && !WriteBuffer()) return 1;
  return 0;
}

std::uint32_t FileSink::Close() {
  if (!file_) return 1;
  const bool closed = file_->Close();
  file_.reset();
  ready_ = false;
  count_ = 0;
  const bool ok = closed && !failed_;
  failed_ = false;
  return ok ? 0 : 1;
}

}  // namespace kx::composer
