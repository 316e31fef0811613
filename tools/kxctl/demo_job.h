// The demo's job: two layers of outlines in a processed area, composed into a job file.
#pragma once

#include <string>

namespace kxctl {

struct DemoJob {
  unsigned layers = 0;
  unsigned lines = 0;
};

DemoJob ComposeDemoJob(const std::string& path);

}  // namespace kxctl
