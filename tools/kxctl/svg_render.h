// A job preview as SVG: moves dashed, lines solid in their layer's colour, the processed
// area outlined, and a scale bar.
#pragma once

#include <string>
#include <vector>

#include "kxlib.h"

namespace kxctl {

struct Preview {
  std::string svg;
  std::size_t layers = 0;  // layers that hold at least one line
  std::size_t lines = 0;
  std::size_t moves = 0;
};

Preview RenderSvg(const std::vector<KX_JobDataItem>& items);

}  // namespace kxctl
