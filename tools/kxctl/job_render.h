// Rendering a job file to an SVG file, shared by job render and the demo.
#pragma once

#include <string>

#include "svg_render.h"

namespace kxctl {

Preview RenderJobFile(const std::string& path, const std::string& out);

}  // namespace kxctl
