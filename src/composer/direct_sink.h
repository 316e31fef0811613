// The direct sink: scrambled command bytes sent to the controller in acknowledged
// batches of at most 1000 bytes. A batch that fails stays buffered and is sent again,
// whole, by the next call that sends. A command that fails is never kept: the host calls
// again, and each command must reach the controller once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "composer/scramble_table.h"

namespace kx::link {
class Link;
}

namespace kx::composer {

class DirectSink {
 public:
  static constexpr std::size_t kCapacity = 1000;

  explicit DirectSink(link::Link& link) : link_(&link) {}
  // Takes one whole command (or a few) in clear bytes. 0; 1 when it is larger than a
  // batch, when the batch that had to go first failed, or when the flush requested
  // failed. On 1 none of `clear` is buffered; the bytes before it are.
  std::uint32_t Put(std::span<const std::uint8_t> clear, bool flush) {
    if (!flush && count_ + clear.size() <= kCapacity) {  // the common case, inline
      AppendScrambled(buffer_.data() + count_, clear);
      count_ += clear.size();
      return 0;
    }
    return PutSlow(clear, flush);
  }
  // Drops the buffered bytes.
  void Reset() { count_ = 0; }
  std::size_t Buffered() const { return count_; }

  // Where the stream stands: every byte ever taken, sent or buffered.
  std::uint64_t Mark() const { return sent_ + count_; }
  // Drops the buffered bytes taken since `mark` (a call of several commands whose later
  // one failed). False when some of them have been sent already; the rest is dropped.
  bool TakeBack(std::uint64_t mark) {
    if (mark < sent_) {
      count_ = 0;
      return false;
    }
    if (mark - sent_ < count_) count_ = static_cast<std::size_t>(mark - sent_);
    return true;
  }

 private:
  std::uint32_t PutSlow(std::span<const std::uint8_t> clear, bool flush);
  bool SendBatch();

  link::Link* link_;
  std::array<std::uint8_t, kCapacity> buffer_{};
  std::size_t count_ = 0;
  std::uint64_t sent_ = 0;  // bytes of every batch that went through
};

}  // namespace kx::composer
