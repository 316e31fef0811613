// Where the file sink's blocks go: the job file on disk, or a stand-in in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kx::composer {

class JobFileOutput {
 public:
  virtual ~JobFileOutput() = default;
  // Writes every byte or returns false.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Flushes to the device and closes; false when anything failed.
  virtual bool Close() = 0;
};

// Creates (or empties) the file at `path`; null when it cannot be created.
std::unique_ptr<JobFileOutput> CreateJobFile(const std::string& path);

}  // namespace kx::composer
