// A job preview as SVG: moves dashed, lines solid in their layer's colour, arrays drawn
// once per copy as they will be cut, the processed area outlined, a scale bar and a
// legend of the layers and moves.
#pragma once

#include <string>
#include <vector>

#include "kxlib.h"

namespace kxctl {

// A stretch of the head's path: a line (laser on) or a move.
struct PreviewSegment {
  double fromX = 0, fromY = 0, toX = 0, toY = 0;
  bool line = false;
};

struct Preview {
  std::string svg;
  std::size_t layers = 0;  // layers that hold at least one line
  std::size_t lines = 0;
  std::size_t moves = 0;
  std::size_t copies = 0;  // array copies drawn (each array's counts multiplied)
  // Every segment drawn, in the order the head takes them (an array copy by copy).
  std::vector<PreviewSegment> path;
};

Preview RenderSvg(const std::vector<KX_JobDataItem>& items);

}  // namespace kxctl
