// Downloading a stored job to a controller as a named document, its progress shown on
// the controller's card.
#pragma once

#include "serve/controller.h"
#include "serve/job_store.h"

namespace kxctl::serve {

// Stores the job on the controller and proves the stored copy (KX_DownloadJobFile),
// holding the controller's link throughout; gives the frames sent.
std::size_t SendJob(Controller& controller, const Job& job);

}  // namespace kxctl::serve
