// The job file of KX_StrtWFile on disk, as the drain of a job output.
#pragma once

#include <memory>
#include <string>

#include "composer/job_drain.h"

namespace kx::composer {

// Creates (or empties) the file at `path`; null when it cannot be created.
std::unique_ptr<JobDrain> CreateJobFile(const std::string& path);

}  // namespace kx::composer
