/*
 * Holds the slower path of Put, which sends the waiting batch when room is short, adds the
 * command, and sends again if a flush is asked for.
 */
#include "composer/direct_sink.h"

#include "link/link.h"

namespace kx::composer {

bool DirectSink::SendBatch() {
  if (link_->SendFrame(std::span(buffer_.data(), count_)) != 0) return false;
  sent_ += count_;
  count_ = 0;
  return true;
}

std::uint32_t DirectSink::PutSlow(std::span<const std::uint8_t> clear, bool flush) {
  if (clear.size() > kCapacity) return 1;
  if (count_ + clear.size() > kCapacity && !SendBatch()) return 1;
  // This fits: either there was room, or the batch just sent left count_ at 0.
  AppendScrambled(buffer_.data() + count_, clear);
  count_ += clear.size();
  if (flush && count_ > 0 && !SendBatch()) {
    count_ -= clear.size();  // kept, it would go twice once the host calls again
    return 1;
  }
  return 0;
}

}  // namespace kx::composer
