// Downloading a stored job to a controller as a named document, its progress shown on
// the controller's card.
#pragma once

#include "serve/controller.h"
#include "serve/job_store.h"

namespace kxctl::serve {

// Holds the controller's link for the whole download; gives the frames sent.
std::size_t SendJob(Controller& controller, const Job& job);

}  // namespace kxctl::serve
