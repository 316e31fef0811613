#include "handlers/job_stream.h"

#include "wire/job_commands.h"

namespace kx::sim {

bool JobStream::IsJobFrame(std::span<const std::uint8_t> clear) {
  if (clear.empty() || !wire::IsJobCommandByte(clear[0])) return false;
  std::size_t at = 0;
  while (at < clear.size()) {
    std::size_t end = at + 1;
    while (end < clear.size() && !wire::IsJobCommandByte(clear[end])) ++end;
    if (wire::FindJobCommand(clear.subspan(at, end - at)) == nullptr) return false;
    at = end;
  }
  return true;
}

bool JobStream::Handle(Exchange& exchange) {
  (void)exchange;
  return false;
}

bool JobStream::Intercept(Exchange& exchange) {
  if (IsJobFrame(exchange.Clear())) {
    std::lock_guard lock(mutex_);
    stream_.insert(stream_.end(), exchange.Clear().begin(), exchange.Clear().end());
  }
  return false;
}

Bytes JobStream::Stream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

void JobStream::Clear() {
  std::lock_guard lock(mutex_);
  stream_.clear();
}

}  // namespace kx::sim
