// The library's one composer, for the exported functions (the C interface is process-wide).
#pragma once

#include "composer/job_writer.h"
#include "link/link.h"

namespace kx::composer {

// In direct mode with its first-move flag set until the host starts a job.
inline JobWriter& ProcessJobWriter() {
  static JobWriter writer(link::ProcessLink());
  return writer;
}

}  // namespace kx::composer
