// The direct sink: scrambled command bytes sent to the controller in acknowledged
// batches of at most 1000 bytes. A batch that fails stays buffered and is sent again,
// whole, by the next call that sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::link {
class Link;
}

namespace kx::composer {

class DirectSink {
 public:
  static constexpr std::size_t kCapacity = 1000;

  explicit DirectSink(link::Link& link) : link_(&link) {}
  // Takes one whole command (or a few) in clear bytes. 0; 1 when it is larger than a
  // batch, or when the batch that had to go first failed (the command is then not taken),
  // or when the flush requested failed (the command stays buffered).
  std::uint32_t Put(std::span<const std::uint8_t> clear, bool flush);
  // Drops the buffered bytes.
  void Reset() { count_ = 0; }
  std::size_t Buffered() const { return count_; }

 private:
  bool SendBatch();

  link::Link* link_;
  std::array<std::uint8_t, kCapacity> buffer_{};
  std::size_t count_ = 0;
};

}  // namespace kx::composer
