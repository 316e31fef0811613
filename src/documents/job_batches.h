// A job file cut into the frames of a download: whole commands, as many as one datagram
// carries, and the end command in a frame of its own. Every frame whose acknowledgement is
// lost may be held twice once it is sent again, so the fewer frames, the likelier a copy is
// right; and a lone end command sent again never repeats job commands after the end, where
// the controller would no longer take them as part of the document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kx::documents {

struct JobBatches {
  std::vector<std::uint8_t> clear;                    // the whole job, as the document must hold it
  std::vector<std::span<const std::uint8_t>> frames;  // into the scrambled bytes; the last is the end
};

// None when the bytes cannot be downloaded as one document: the first clear byte is not
// the process command D8, the first end command D7 is not the last byte (the controller
// ends the document there), or a command is longer than one frame can carry.
std::optional<JobBatches> CutJobFile(std::span<const std::uint8_t> scrambled);

}  // namespace kx::documents
