#include "composer/job_output.h"

#include <utility>

namespace kx::composer {

void JobOutput::Start(DrainKind kind, std::unique_ptr<JobDrain> drain) {
  drain_ = std::move(drain);
  kind_ = kind;
  capacity_ = kind == DrainKind::kFile ? kFileCapacity : kLinkCapacity;
  count_ = 0;
  sent_ = 0;
  failed_ = false;
  ready_ = drain_ != nullptr;
}

bool JobOutput::SendBatch() {
  if (drain_->Write(std::span(buffer_.data(), count_))) {
    sent_ += count_;
    count_ = 0;
    return true;
  }
  if (FailuresAreFinal()) {
    failed_ = true;
    ready_ = false;
    count_ = 0;
  }
  return false;
}

std::uint32_t JobOutput::PutSlow(std::span<const std::uint8_t> clear, bool flush) {
  if (!ready_ || clear.size() > capacity_) return 1;
  if (count_ + clear.size() > capacity_ && !SendBatch()) return 1;
  AppendScrambled(buffer_.data() + count_, clear);
  count_ += clear.size();
  if (flush && count_ > 0 && !SendBatch()) {
    // A batch kept for the next call must not carry this command: the host calls again.
    if (!FailuresAreFinal()) count_ -= clear.size();
    return 1;
  }
  return 0;
}

bool JobOutput::TakeBack(std::uint64_t mark) {
  if (mark < sent_) {
    count_ = 0;
    return false;
  }
  if (mark - sent_ < count_) count_ = static_cast<std::size_t>(mark - sent_);
  return true;
}

std::uint32_t JobOutput::FinishJob() { return kind_ == DrainKind::kFile ? Close() : 0; }

std::uint32_t JobOutput::Close() {
  if (!drain_) return 1;
  const bool closed = drain_->Close();
  drain_.reset();
  ready_ = false;
  count_ = 0;
  const bool ok = closed && !failed_;
  failed_ = false;
  return ok ? 0 : 1;
}

}  // namespace kx::composer
