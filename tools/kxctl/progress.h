// A progress bar on standard error, drawn only when it is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace kxctl {

class Progress {
 public:
  explicit Progress(std::string label);
  ~Progress();
  void Update(std::uint64_t done, std::uint64_t total);

 private:
  std::string label_;
  bool shown_;
  bool drawn_ = false;
};

// Follows the library's firmware and font transfers with a bar while it lives.
class TransferProgress {
 public:
  explicit TransferProgress(const std::string& label);
  ~TransferProgress();
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;
  std::uint32_t PiecesSent() const { return sent_; }

 private:
  static void Callback(std::uint32_t sent, std::uint32_t total, void* user);
  Progress bar_;
  std::uint32_t sent_ = 0;
};

}  // namespace kxctl
