// The file sink: scrambled command bytes collected in blocks of up to 10000 bytes and
// written to a job file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "composer/job_file_output.h"
#include "composer/scramble_table.h"

namespace kx::composer {

class FileSink {
 public:
  static constexpr std::size_t kCapacity = 10000;

  // Starts writing to `file` with an empty buffer.
  void Attach(std::unique_ptr<JobFileOutput> file);
  bool IsOpen() const { return file_ != nullptr; }
  // Takes one whole command (or a few) in clear bytes. 0; 1 when it is larger than the
  // buffer, when no file is open, or when a write to the file fails. After a failed write
  // the file is incomplete, so every later call fails too until the next Attach.
  std::uint32_t Put(std::span<const std::uint8_t> clear, bool flush) {
    if (!flush && ready_ && count_ + clear.size() <= kCapacity) {  // the common case
      AppendScrambled(buffer_.data() + count_, clear);
      count_ += clear.size();
      return 0;
    }
    return PutSlow(clear, flush);
  }
  // Closes the file; buffered bytes are not written. 0, or 1 when the file had failed or
  // the close failed.
  std::uint32_t Close();
  // Empties the buffer without writing it.
  void DropBuffered() { count_ = 0; }
  std::size_t Buffered() const { return count_; }

 private:
  std::uint32_t PutSlow(std::span<const std::uint8_t> clear, bool flush);
  bool WriteBuffer();

  std::unique_ptr<JobFileOutput> file_;
  std::array<std::uint8_t, kCapacity> buffer_{};
  std::size_t count_ = 0;
  bool failed_ = false;
  bool ready_ = false;  // a file is open and has not failed
};

}  // namespace kx::composer
