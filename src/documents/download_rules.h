// How hard a verified download tries: the rules its frames and its read-back share.
#pragma once

#include <cstdint>

namespace kx::documents {

struct DownloadRules {
  // After the receive limit passed without an acknowledgement: how long to go on listening
  // for a late one, and, after a deleted copy, for stray answers to settle.
  std::int64_t graceMs = 1000;
  // Sends of one frame, or tries of one request, before the link counts as failed.
  std::uint32_t tries = 6;
};

// Calls `request` until it gives a status that `transient` does not call passing, at most
// `tries` times; the last status. `onRetry` hears of every try that failed.
template <typename Request, typename Transient, typename OnRetry>
std::uint32_t Retried(std::uint32_t tries, Request&& request, Transient&& transient, OnRetry&& onRetry) {
  std::uint32_t status = request();
  for (std::uint32_t done = 1; done < tries && transient(status); ++done) {
    onRetry();
    status = request();
  }
  if (transient(status)) onRetry();
  return status;
}

}  // namespace kx::documents
