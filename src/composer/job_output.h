// The one output of scrambled job bytes: whole commands collected in a batch buffer and
// handed to a drain, with a mark to take back the commands of a call that failed part
// way, and the drain's rule for a batch that fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "composer/job_drain.h"
#include "composer/scramble_table.h"

namespace kx::composer {

// What a drain is, and so what its failures mean.
enum class DrainKind : std::uint8_t {
  // A file, in blocks of up to 10000 bytes. A failed write leaves the file incomplete:
  // the error sticks, and every later call fails until the next Start.
  kFile,
  // The link, in acknowledged batches of up to 1000 bytes. A batch that fails stays
  // buffered and goes again, whole, with the next call that sends; a command that fails
  // is never kept, since the host calls again and each command must arrive once.
  kLink,
};

class JobOutput {
 public:
  static constexpr std::size_t kFileCapacity = 10000;
  static constexpr std::size_t kLinkCapacity = 1000;

  // Starts afresh on `drain` with an empty buffer and no error. Without a drain every Put
  // fails until the next Start.
  void Start(DrainKind kind, std::unique_ptr<JobDrain> drain);
  DrainKind Kind() const { return kind_; }
  bool HasDrain() const { return drain_ != nullptr; }
  // The largest command taken whole.
  std::size_t Capacity() const { return capacity_; }
  // A file's failed write ends the job; a link's failure leaves nothing to undo but the
  // caller's own state.
  bool FailuresAreFinal() const { return kind_ == DrainKind::kFile; }

  // Takes one whole command (or a few) in clear bytes; `flush` sends the batch with it.
  // 0; 1 without a drain, after an error that stuck, for more than Capacity(), or when a
  // batch fails. On 1 none of `clear` is kept.
  std::uint32_t Put(std::span<const std::uint8_t> clear, bool flush) {
    if (!flush && ready_ && count_ + clear.size() <= capacity_) {  // the common case, inline
      AppendScrambled(buffer_.data() + count_, clear);
      count_ += clear.size();
      return 0;
    }
    return PutSlow(clear, flush);
  }
  // Ends a job: a file is closed and let go, the link stays for the next job. 0, or 1 when
  // the file had failed, was not there or failed to close.
  std::uint32_t FinishJob();
  // Closes the drain and lets it go; buffered bytes are not sent. 0, or 1 without a drain,
  // after an error that stuck, or when the close failed.
  std::uint32_t Close();
  // Empties the buffer without sending it.
  void DropBuffered() { count_ = 0; }
  std::size_t Buffered() const { return count_; }

  // Where the stream stands: every byte taken since Start, sent or buffered.
  std::uint64_t Mark() const { return sent_ + count_; }
  // Drops the buffered bytes taken since `mark` (a call of several commands whose later
  // one failed). False when some of them have been sent already; the rest is dropped.
  bool TakeBack(std::uint64_t mark);

 private:
  std::uint32_t PutSlow(std::span<const std::uint8_t> clear, bool flush);
  bool SendBatch();

  std::unique_ptr<JobDrain> drain_;
  std::array<std::uint8_t, kFileCapacity> buffer_{};
  std::size_t count_ = 0;
  std::size_t capacity_ = kLinkCapacity;
  std::uint64_t sent_ = 0;  // bytes of every batch the drain took
  DrainKind kind_ = DrainKind::kLink;
  bool ready_ = false;   // a drain is there and no error stuck
  bool failed_ = false;  // an error stuck
};

}  // namespace kx::composer
