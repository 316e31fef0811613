// A job file's estimated run time on the simulator's machine model, in all and per layer.
#pragma once

#include <string>

#include "context.h"
#include "machine/job_estimate.h"

namespace kxctl {

// Reads and unscrambles the file; throws UsageError when it cannot be read.
kx::machine::JobEstimate EstimateJobFile(const std::string& path);
Json EstimateToJson(const kx::machine::JobEstimate& estimate);
void PrintEstimate(const kx::machine::JobEstimate& estimate);

}  // namespace kxctl
