// Job files as bytes: every byte of a job file is scrambled one by one; commands start
// at the clear bytes of 0x80 and above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxctl {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadWholeFile(const std::string& path);    // throws UsageError when it cannot be read
void WriteWholeFile(const std::string& path, const Bytes& bytes);  // throws ToolFailure

Bytes ScrambleJob(const Bytes& clear);
Bytes UnscrambleJob(const Bytes& scrambled);

// Cuts a job file's scrambled bytes into frames of at most `limit` bytes that end on
// command boundaries (a single longer command makes a frame of its own).
std::vector<Bytes> FramesAtCommands(const Bytes& scrambled, std::size_t limit);

}  // namespace kxctl
