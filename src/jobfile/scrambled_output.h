// Clear job bytes scrambled into a file through the composer's job output: the file receives
// exactly the bytes that writing each command at once would give, in blocks, and appears at
// its path only once it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "composer/job_drain.h"
#include "composer/job_output.h"

namespace kx::jobfile {

// Where converted commands go, in clear bytes.
class ClearByteSink {
 public:
  virtual ~ClearByteSink() = default;
  virtual void Put(std::span<const std::uint8_t> clear) = 0;
};

// A file being written that can also be dropped without a trace.
class JobTargetFile : public composer::JobDrain {
 public:
  virtual void Discard() = 0;
};

// A file written beside `path` and put in its place by Close; null when it cannot be
// created.
std::unique_ptr<JobTargetFile> CreateReplacementJobFile(const std::string& path);

using JobTargetFactory = std::function<std::unique_ptr<JobTargetFile>(const std::string& path)>;

class ScrambledFileOutput final : public ClearByteSink {
 public:
  // Null `file` gives an output on which every Put fails and Close gives false.
  explicit ScrambledFileOutput(std::unique_ptr<JobTargetFile> file);
  ~ScrambledFileOutput() override;
  ScrambledFileOutput(const ScrambledFileOutput&) = delete;
  ScrambledFileOutput& operator=(const ScrambledFileOutput&) = delete;

  void Put(std::span<const std::uint8_t> clear) override;
  // Writes what is buffered and puts the file in place; false (no file put in place) when
  // any write failed on the way.
  bool Close();
  // Drops the file (also done at destruction unless Close was called).
  void Abandon();

 private:
  composer::JobOutput output_;  // in file mode: its first failed write fails the rest
  JobTargetFile* file_ = nullptr;  // owned by output_
};

}  // namespace kx::jobfile
