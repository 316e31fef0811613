/*
 * Reads and writes whole files, and converts job bytes between their scrambled and clear forms.
 * FramesAtCommands needs both forms at once: the clear bytes show where commands start, while the
 * scrambled ones are what it puts into the frames.
 */
#include "job_bytes.h"

#include <fstream>
#include <iterator>

#include "failure.h"
#include "kxlib.h"

namespace kxctl {


Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolFailure("cannot open " + path);
  // Stream buffer iterators take every byte as it is, whitespace included; an empty file gives an
  // empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ToolFailure("cannot write " + path);
}

Bytes ScrambleJob(const Bytes& clear) {
  Bytes out = clear;
  KX_ScrambleJobBytes(out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

Bytes UnscrambleJob(const Bytes& scrambled) {
  Bytes out = scrambled;
  KX_UnscrambleJobBytes(out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

std::vector<Bytes> FramesAtCommands(const Bytes& scrambled, std::size_t limit) {
  std::vector<Bytes> frames;
  Bytes frame;
  std::size_t commandStart = 0;  // where the pending command begins within `frame`
  const Bytes clear = UnscrambleJob(scrambled);
  for (std::size_t i = 0; i < scrambled.size(); ++i) {
    const std::uint8_t b = scrambled[i];
    if (clear[i] >= 0x80) commandStart = frame.size();
    frame.push_back(b);
    // With a limit of 10 and commands of 4 bytes, the 11th byte triggers a cut at 8, and the 3
    // bytes of the third command move on. When `commandStart` is 0 the frame holds a single
    // command, which grows past the limit until the next one starts.
    if (frame.size() > limit && commandStart > 0) {
      // The pending command does not fit: it opens the next frame.
      Bytes rest(frame.begin() + static_cast<std::ptrdiff_t>(commandStart), frame.end());
      frame.resize(commandStart);
      frames.push_back(std::move(frame));
      frame = std::move(rest);
      commandStart = 0;
    }
  }
  if (!frame.empty()) frames.push_back(std::move(frame));
  return frames;
}

}  // namespace kxctl
