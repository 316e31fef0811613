#include "documents/job_batches.h"

#include <algorithm>

#include "wire/control_commands.h"
#include "wire/document_commands.h"
#include "wire/frame.h"
#include "wire/job_commands.h"
#include "wire/scramble.h"

namespace kx::documents {

std::optional<JobBatches> CutJobFile(std::span<const std::uint8_t> scrambled) {
  JobBatches job;
  job.clear.assign(scrambled.begin(), scrambled.end());
  wire::LinkUnscramble(job.clear);
  const auto& clear = job.clear;
  if (clear.size() < 2 || clear.front() != wire::kProcessFamily) return std::nullopt;
  const auto end = std::find(clear.begin(), clear.end(), wire::kJobEndByte);
  if (end != clear.end() - 1) return std::nullopt;

  // Batches of whole commands, at most one datagram's payload each.
  const std::size_t last = clear.size() - 1;
  std::size_t batchStart = 0;
  std::size_t at = 0;
  while (at < last) {
    std::size_t next = at + 1;
    while (next < last && !wire::IsJobCommandByte(clear[next])) ++next;
    if (next - at > wire::kMaxUdpPayload) return std::nullopt;
    if (next - batchStart > wire::kMaxUdpPayload) {
      job.frames.push_back(scrambled.subspan(batchStart, at - batchStart));
      batchStart = at;
    }
    at = next;
  }
  job.frames.push_back(scrambled.subspan(batchStart, last - batchStart));
  job.frames.push_back(scrambled.subspan(last, 1));
  return job;
}

}  // namespace kx::documents
