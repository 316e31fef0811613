// The drain of direct mode: each batch goes to the controller as one acknowledged frame.
#pragma once

#include <memory>

#include "composer/job_drain.h"

namespace kx::link {
class Link;
}

namespace kx::composer {

std::unique_ptr<JobDrain> CreateLinkDrain(link::Link& link);

}  // namespace kx::composer
