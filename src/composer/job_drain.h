// Where a job output's batches go: the job file of KX_StrtWFile, the controller over the
// link in direct mode, the target of a job file conversion, or a stand-in in tests.
#pragma once

#include <cstdint>
#include <span>

namespace kx::composer {

class JobDrain {
 public:
  virtual ~JobDrain() = default;
  // Takes the whole batch (scrambled bytes), or returns false.
  virtual bool Write(std::span<const std::uint8_t> batch) = 0;
  // Ends the drain (a file is flushed to the device and closed); false when that failed.
  virtual bool Close() = 0;
};

}  // namespace kx::composer
