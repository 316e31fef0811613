/*
 * Turns a job's items into an SVG preview, with counts and a flat list of the segments drawn. One
 * walk over the items tracks the head's position and current layer, holds back the segments of an
 * open array until its end, and gathers path text per layer and for the moves. The SVG is written
 * only after that walk, because the view box, stroke widths and legend size depend on the final
 * bounds and layer count. Coordinates go into the SVG unchanged, as millimetres.
 */
#include "svg_render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "job_items.h"
#include "table.h"

namespace kxctl {

namespace {

struct Point {
  double x = 0;
  double y = 0;
};

// The first point sets all four edges, so the zero defaults never pull the origin into the box.
struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  void Add(Point p) {
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
};

// Colours for layers the job gives none: distinct, readable on white.
constexpr const char* kPalette[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2"};

// Appends a segment, starting a new subpath only where the pen does not already stand.
void AddSegment(std::string& path, std::optional<Point>& end, Point from, Point to) {
  // Exact comparison is enough here: consecutive segments carry the same stored point, and within
  // an array copy both ends get the same offset.
  if (!end || end->x != from.x || end->y != from.y) path += Format("M%.3f %.3f", from.x, from.y);
  path += Format("L%.3f %.3f", to.x, to.y);
  end = to;
}

// Layer colours are 0x00BBGGRR, red in the low byte.
std::string ColourText(std::uint32_t colour) {
  // For example 0x00FF8000 gives #0080ff.
  return Format("#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A round length near a fifth of the drawing's width for the scale bar.
double ScaleLength(double width) {
  // The lower limit keeps log10 away from zero. A width of 120 gives a target of 24 and a decade
  // of 10; 50 is too long, so the bar is 20.
  const double target = std::max(width / 5, 1e-3);
  const double decade = std::pow(10.0, std::floor(std::log10(target)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * decade <= target) return step * decade;
  // Reached only if rounding in log10 or pow puts the decade just above the target.
  return decade;
}

// A segment inside an array, drawn once per copy when the array ends.
struct Segment {
  bool line;
  int layer;
  Point from, to;
};

// The array being read: its segments, and the copies its repetition asks for (the first
// count along X at the first spacing, the second along Y at the second).
struct Array {
  bool open = false;
  int across = 1, down = 1;
  double stepX = 0, stepY = 0;
  std::vector<Segment> segments;
};

}  // namespace

Preview RenderSvg(const std::vector<KX_JobDataItem>& items) {
  Preview preview;
  // Keyed by layer number, so layers are written in ascending order. An entry appears only when a
  // line is drawn, so a layer with nothing but moves gets no path and no legend row.
  std::map<int, std::string> layerPaths;
  // Each path has its own pen position, since segments of other layers or moves may come between
  // two of its lines.
  std::map<int, std::optional<Point>> layerEnds;
  std::optional<Point> movesEnd;
  std::map<int, std::uint32_t> layerColours;
  std::string moves;
  Bounds bounds;
  // The head is taken to start at the origin, so the first segment runs from 0,0 and brings that
  // point into the bounds.
  Point at;
  int layer = 0;
  std::optional<Point> topLeft, bottomRight;
  Array array;
  std::size_t arrays = 0;
  // All drawing passes through here, which keeps the path text, counts, bounds and segment list in
  // step.
  auto draw = [&](const Segment& seg) {
    if (seg.line) {
      AddSegment(layerPaths[seg.layer], layerEnds[seg.layer], seg.from, seg.to);
      ++preview.lines;
    } else {
      AddSegment(moves, movesEnd, seg.from, seg.to);
      ++preview.moves;
    }
    bounds.Add(seg.from);
    bounds.Add(seg.to);
    preview.path.push_back({seg.from.x, seg.from.y, seg.to.x, seg.to.y, seg.line});
  };
  auto segment = [&](const Segment& seg) {
    if (array.open)
      array.segments.push_back(seg);
    else
      draw(seg);
  };
  for (const auto& item : items) {
    const Point p{item.values[0], item.values[1]};
    switch (item.kind) {
      case KX_ITEM_ARRAY_START:
        // Resets the repetition to 1 by 1, so an array without a repeat item is drawn once.
        array = Array{};
        array.open = true;
        break;
      case KX_ITEM_ARRAY_REPEAT:
        // Fractions are cut off, and a count of zero or less still gives one copy.
        array.across = std::max(1, static_cast<int>(item.values[0]));
        array.down = std::max(1, static_cast<int>(item.values[1]));
        array.stepX = item.values[2];
        array.stepY = item.values[3];
        break;
      case KX_ITEM_ARRAY_END:
        if (!array.open) break;
        array.open = false;
        ++arrays;
        preview.copies += static_cast<std::size_t>(array.across * array.down);
        // Y runs fastest: 2 across at 10 and 3 down at 5 gives offsets (0,0), (0,5), (0,10),
        // (10,0), (10,5), (10,10). This order is also the order of preview.path.
        for (int i = 0; i < array.across; ++i)
          for (int j = 0; j < array.down; ++j)
            for (Segment seg : array.segments) {
              const double dx = i * array.stepX, dy = j * array.stepY;
              seg.from = {seg.from.x + dx, seg.from.y + dy};
              seg.to = {seg.to.x + dx, seg.to.y + dy};
              draw(seg);
            }
        break;
      case KX_ITEM_LAYER_NUMBER:
        layer = static_cast<int>(item.values[0]);
        break;
      case KX_ITEM_LAYER_COLOUR:
        // Names its own layer rather than the current one. Colours are looked up after the walk,
        // so one may follow the lines it applies to, and the last one given wins.
        layerColours[static_cast<int>(item.values[0])] = static_cast<std::uint32_t>(item.values[1]);
        break;
      case KX_ITEM_PROCESS_TOP_LEFT:
        topLeft = p;
        // Keeps the outline in view even where no segment reaches the corners.
        bounds.Add(p);
        break;
      case KX_ITEM_PROCESS_BOTTOM_RIGHT:
        bottomRight = p;
        bounds.Add(p);
        break;
      case KX_ITEM_MOVE:
        segment({false, layer, at, p});
        at = p;
        break;
      case KX_ITEM_LINE:
        segment({true, layer, at, p});
        at = p;
        break;
      default:
        break;
    }
  }
  // An array the job never ended: its segments once, as they stand.
  if (array.open)
    for (const Segment& seg : array.segments) draw(seg);
  // A job that draws nothing still needs a box to build the page on.
  if (!bounds.any) bounds.Add({0, 0});

  // A single straight line has no extent in one direction; the minimum of 1 keeps the sizes
  // derived from it above zero.
  const double width = std::max(bounds.maxX - bounds.minX, 1.0);
  const double height = std::max(bounds.maxY - bounds.minY, 1.0);
  // A drawing of 100 by 50 gets a margin of 10 and a stroke of 0.25.
  const double margin = std::max(width, height) * 0.08 + 2;
  const double stroke = std::max(width, height) / 400;
  const double scale = ScaleLength(width);
  // The legend: a row per layer, one for the moves, one for the arrays.
  const double row = margin * 0.5;
  // Must match the rows written below, as it sets the page height; the moves row is there even
  // without moves.
  const std::size_t legendRows = layerPaths.size() + 1 + (arrays ? 1 : 0);
  const double viewX = bounds.minX - margin, viewY = bounds.minY - margin;
  // One margin above the drawing and two below, plus the rows: 100 by 50 with one layer and no
  // arrays gives 120 by 90.
  const double viewW = width + 2 * margin, viewH = height + 3 * margin + static_cast<double>(legendRows) * row;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The page size in mm equals the view box size, so one unit is one millimetre.
  svg += Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
                "viewBox=\"%.3f %.3f %.3f %.3f\">\n",
                viewW, viewH, viewX, viewY, viewW, viewH);
  svg += "<rect x=\"" + Format("%.3f", viewX) + "\" y=\"" + Format("%.3f", viewY) + "\" width=\"" +
         Format("%.3f", viewW) + "\" height=\"" + Format("%.3f", viewH) + "\" fill=\"white\"/>\n";
  // The corners may come in either order, so the smaller coordinate and the absolute difference
  // are used; an SVG rect cannot have a negative size.
  if (topLeft && bottomRight) {
    svg += Format("<rect class=\"area\" x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\" fill=\"none\" "
                  "stroke=\"#999999\" stroke-width=\"%.3f\"/>\n",
                  std::min(topLeft->x, bottomRight->x), std::min(topLeft->y, bottomRight->y),
                  std::fabs(bottomRight->x - topLeft->x), std::fabs(bottomRight->y - topLeft->y), stroke);
  }
  // Written before the layers, so cut lines are painted over the moves.
  if (!moves.empty())
    svg += Format("<path class=\"moves\" fill=\"none\" stroke=\"#888888\" stroke-width=\"%.3f\" "
                  "stroke-dasharray=\"%.3f %.3f\" d=\"",
                  stroke, stroke * 6, stroke * 4) +
           moves + "\"/>\n";
  // Advances only for layers without a colour of their own, and starts over after the last palette
  // entry.
  std::size_t paletteIndex = 0;
  std::vector<std::pair<int, std::string>> legend;
  for (const auto& [number, path] : layerPaths) {
    const auto colour = layerColours.find(number);
    const std::string stroke_colour = colour != layerColours.end()
                                          ? ColourText(colour->second)
                                          : kPalette[paletteIndex++ % std::size(kPalette)];
    svg += Format("<path class=\"layer\" data-layer=\"%d\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.3f\" d=\"",
                  number, stroke_colour.c_str(), stroke * 2) +
           path + "\"/>\n";
    legend.emplace_back(number, stroke_colour);
  }
  // Y grows downwards in SVG, so adding to maxY puts the bar, and the legend after it, below the
  // drawing.
  const double barY = bounds.maxY + margin * 1.5;
  svg += Format("<g class=\"scale\"><line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"black\" "
                "stroke-width=\"%.3f\"/>",
                bounds.minX, barY, bounds.minX + scale, barY, stroke * 2);
  svg += Format("<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\" font-family=\"sans-serif\">%g mm</text></g>\n",
                bounds.minX + scale + margin * 0.2, barY + margin * 0.15, margin * 0.4, scale);
  const double font = margin * 0.35;
  const double key = margin * 0.8;
  double y = barY + margin * 0.6;
  svg += "<g class=\"legend\" font-family=\"sans-serif\">";
  for (const auto& [number, colour] : legend) {
    svg += Format("<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"%s\" stroke-width=\"%.3f\"/>",
                  bounds.minX, y, bounds.minX + key, y, colour.c_str(), stroke * 2);
    svg += Format("<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\">layer %d</text>", bounds.minX + key * 1.3,
                  y + font * 0.35, font, number);
    y += row;
  }
  svg += Format("<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"#888888\" stroke-width=\"%.3f\" "
                "stroke-dasharray=\"%.3f %.3f\"/>",
                bounds.minX, y, bounds.minX + key, y, stroke, stroke * 6, stroke * 4);
  svg += Format("<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\">moves (laser off)</text>", bounds.minX + key * 1.3,
                y + font * 0.35, font);
  if (arrays) {
    y += row;
    svg += Format("<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\">%zu array%s drawn as cut: %zu copies</text>",
                  bounds.minX, y + font * 0.35, font, arrays, arrays == 1 ? "" : "s", preview.copies);
  }
  svg += "</g>\n";
  svg += "</svg>\n";
  preview.svg = std::move(svg);
  preview.layers = layerPaths.size();
  return preview;
}

}  // namespace kxctl
