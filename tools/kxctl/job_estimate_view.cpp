/*
 * Estimates a job file's run time by unscrambling its bytes for the machine model, and shows the
 * result as JSON or as text.
 */
#include "job_estimate_view.h"

#include <cstdio>

#include "job_bytes.h"

namespace kxctl {

kx::machine::JobEstimate EstimateJobFile(const std::string& path) {
  return kx::machine::EstimateJob(UnscrambleJob(ReadWholeFile(path)));
}

Json EstimateToJson(const kx::machine::JobEstimate& e) {
  Json layers = Json::array();
  for (const auto& l : e.layers) layers.push_back(Json{{"layer", l.layer}, {"seconds", l.seconds}});
  // Carries more than the printed form: the line length and whether the job ended appear only
  // here.
  return Json{{"seconds", e.seconds},      {"laser_seconds", e.laserSeconds}, {"line_length_mm", e.lineLengthMm},
              {"moves", e.moves},          {"lines", e.lines},                {"layers", layers},
              {"has_end", e.ended}};
}

void PrintEstimate(const kx::machine::JobEstimate& e) {
  std::printf("estimated run time: %.3f s (%zu lines, %zu moves, laser on %.3f s)\n", e.seconds, e.lines, e.moves,
              e.laserSeconds);
  // Prints nothing more when the estimate has no layers.
  for (const auto& l : e.layers) std::printf("  layer %d: %.3f s\n", l.layer, l.seconds);
}

}  // namespace kxctl
