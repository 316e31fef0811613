// The demo's job: a rectangle and a circle on two layers, repeated as an array, composed
// into a job file.
#pragma once

#include <cstdint>
#include <string>

#include "job_bytes.h"

namespace kxctl {

struct DemoJob {
  unsigned layers = 0;
  unsigned lines = 0;   // lines of one copy
  unsigned copies = 0;  // copies of the array
};

DemoJob ComposeDemoJob(const std::string& path);

// The line length the composer wrote into a job (its length register, whole millimetres),
// read from the job file's bytes; -1 when the job carries none.
long LineLengthOfJob(const Bytes& scrambledJob);

}  // namespace kxctl
