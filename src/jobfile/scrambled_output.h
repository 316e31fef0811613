// Clear job bytes scrambled into a file through a buffer: the file receives exactly the
// bytes that writing each command at once would give, in few system calls, and appears
// only once it is complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kx::jobfile {

// Where converted commands go, in clear bytes.
class ClearByteSink {
 public:
  virtual ~ClearByteSink() = default;
  virtual void Put(std::span<const std::uint8_t> clear) = 0;
};

class ScrambledFileOutput final : public ClearByteSink {
 public:
  static constexpr std::size_t kBufferSize = 1 << 16;

  // The file appears at `path` only when Close succeeds; until then an existing file there
  // keeps its contents.
  bool Create(const std::string& path);
  void Put(std::span<const std::uint8_t> clear) override;
  // Writes what is buffered and puts the file in place; false (no file put in place) when
  // any write failed on the way.
  bool Close();
  // Drops the file (also done at destruction unless Close succeeded).
  void Abandon();

 private:
  void Drain();

  platform::ReplacementFile file_;
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};

}  // namespace kx::jobfile
