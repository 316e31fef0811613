#include "job_bytes.h"

#include <fstream>
#include <iterator>

#include "failure.h"

namespace kxctl {

namespace {

// The job file scrambler: bits 7 and 0 swapped, the key XORed, one added.
constexpr std::uint8_t kJobKey = 0x88;

constexpr std::uint8_t SwapEnds(std::uint8_t b) {
  return static_cast<std::uint8_t>((b & 0x7E) | ((b & 0x80) >> 7) | ((b & 0x01) << 7));
}
constexpr std::uint8_t Scramble(std::uint8_t b) { return static_cast<std::uint8_t>((SwapEnds(b) ^ kJobKey) + 1); }
constexpr std::uint8_t Unscramble(std::uint8_t b) { return SwapEnds(static_cast<std::uint8_t>((b - 1) ^ kJobKey)); }

static_assert(Unscramble(Scramble(0xD8)) == 0xD8 && Unscramble(Scramble(0x00)) == 0x00);

}  // namespace

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ToolFailure("cannot write " + path);
}

Bytes ScrambleJob(const Bytes& clear) {
  Bytes out(clear.size());
  for (std::size_t i = 0; i < clear.size(); ++i) out[i] = Scramble(clear[i]);
  return out;
}

Bytes UnscrambleJob(const Bytes& scrambled) {
  Bytes out(scrambled.size());
  for (std::size_t i = 0; i < scrambled.size(); ++i) out[i] = Unscramble(scrambled[i]);
  return out;
}

std::vector<Bytes> FramesAtCommands(const Bytes& scrambled, std::size_t limit) {
  std::vector<Bytes> frames;
  Bytes frame;
  std::size_t commandStart = 0;  // where the pending command begins within `frame`
  for (std::uint8_t b : scrambled) {
    if (Unscramble(b) >= 0x80) commandStart = frame.size();
    frame.push_back(b);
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
