// kxctl serve: the controllers on a web page.
#pragma once

#include "context.h"

namespace kxctl {

void AddServeCommand(CLI::App& app, Context& context);

}  // namespace kxctl
