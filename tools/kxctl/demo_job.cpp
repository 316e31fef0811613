#include "demo_job.h"

#include <cmath>
#include <numbers>

#include "failure.h"
#include "kxlib.h"

namespace kxctl {

namespace {

struct Layer {
  std::uint8_t number;
  std::uint32_t colour;  // 0x00BBGGRR
  double speed;          // mm per time unit
  double minPower, maxPower;
};

constexpr Layer kLayers[] = {{0, 0x000000FF, 100, 20, 60}, {1, 0x00FF0000, 40, 30, 80}};

void Do(const char* function, std::uint32_t status) { Check(function, status, {{1, "refused or not written"}}); }

}  // namespace

DemoJob ComposeDemoJob(const std::string& path) {
  DemoJob job;
  Check("KX_StrtWFile", KX_StrtWFile(path.c_str()), {{1, "the file cannot be created"}});
  Do("KX_wStrtProcess", KX_wStrtProcess());
  Do("KX_wSetProcessTopLeft", KX_wSetProcessTopLeft(0, 0));
  Do("KX_wSetProcessBottomRight", KX_wSetProcessBottomRight(120, 80));
  Do("KX_wPListMaxLayer", KX_wPListMaxLayer(static_cast<std::uint8_t>(std::size(kLayers))));
  for (const auto& l : kLayers) {
    Do("KX_wPListVel", KX_wPListVel(l.number, l.speed));
    Do("KX_wPListMinP", KX_wPListMinP(l.number, 1, l.minPower));
    Do("KX_wPListMaxP", KX_wPListMaxP(l.number, 1, l.maxPower));
    Do("KX_wPListColor", KX_wPListColor(l.number, l.colour));
  }

  // Layer 0: a frame with rounded-off corners cut as straight chamfers.
  Do("KX_wSetLayerNum", KX_wSetLayerNum(kLayers[0].number));
  const double frame[][2] = {{15, 10}, {105, 10}, {110, 15}, {110, 65}, {105, 70}, {15, 70}, {10, 65}, {10, 15}, {15, 10}};
  Do("KX_wMoveTo", KX_wMoveTo(frame[0][0], frame[0][1]));
  for (std::size_t i = 1; i < std::size(frame); ++i, ++job.lines) Do("KX_wLineTo", KX_wLineTo(frame[i][0], frame[i][1]));

  // Layer 1: a five-pointed star in the middle.
  Do("KX_wSetLayerNum", KX_wSetLayerNum(kLayers[1].number));
  constexpr int kPoints = 10;
  for (int i = 0; i <= kPoints; ++i) {
    const double radius = (i % 2 == 0) ? 25 : 10;
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double x = 60 + radius * std::cos(angle), y = 40 + radius * std::sin(angle);
    if (i == 0) {
      Do("KX_wMoveTo", KX_wMoveTo(x, y));
    } else {
      Do("KX_wLineTo", KX_wLineTo(x, y));
      ++job.lines;
    }
  }
  Do("KX_wMoveTo", KX_wMoveTo(0, 0));
  Do("KX_wSetFileEnd", KX_wSetFileEnd());
  job.layers = static_cast<unsigned>(std::size(kLayers));
  return job;
}

}  // namespace kxctl
