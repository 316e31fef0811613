/*
 * Composes the demo's job file and reads the line length back out of a job's bytes. ComposeDemoJob
 * drives the library's KX_w calls in file order: the process area, the layer settings, the array
 * with its two shapes, then the end of the file. Each status goes through Check, so the first
 * refusal throws and ends the composing. LineLengthOfJob works on finished bytes and needs none of
 * that state.
 */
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

// With the byte order above, 0x000000FF is pure red and 0x00FF0000 pure blue.
constexpr Layer kLayers[] = {{0, 0x000000FF, 100, 20, 60}, {1, 0x00FF0000, 40, 30, 80}};

// The array: 3 x 2 copies, 50 mm apart across and 35 mm apart down.
constexpr std::uint16_t kAcross = 3, kDown = 2;
// The rectangle spans 5..45 by 5..30 mm, so these pitches leave 10 mm between neighbouring copies
// both ways.
constexpr double kPitchX = 50, kPitchY = 35;
constexpr int kCircleSegments = 72;

void Do(const char* function, std::uint32_t status) { Check(function, status); }

}  // namespace

DemoJob ComposeDemoJob(const std::string& path) {
  DemoJob job;
  Check("KX_StrtWFile", KX_StrtWFile(path.c_str()));
  Do("KX_wStrtProcess", KX_wStrtProcess());
  Do("KX_wSetProcessTopLeft", KX_wSetProcessTopLeft(0, 0));
  // The area covers the whole array, not one copy: 3 x 50 = 150 mm by 2 x 35 = 70 mm.
  Do("KX_wSetProcessBottomRight", KX_wSetProcessBottomRight(kAcross * kPitchX, kDown * kPitchY));
  Do("KX_wPListMaxLayer", KX_wPListMaxLayer(static_cast<std::uint8_t>(std::size(kLayers))));
  for (const auto& l : kLayers) {
    Do("KX_wPListVel", KX_wPListVel(l.number, l.speed));
    Do("KX_wPListMinP", KX_wPListMinP(l.number, 1, l.minPower));
    Do("KX_wPListMaxP", KX_wPListMaxP(l.number, 1, l.maxPower));
    Do("KX_wPListColor", KX_wPListColor(l.number, l.colour));
  }

  Do("KX_wArrayStrt", KX_wArrayStrt(0));
  Do("KX_wArrayRepeat", KX_wArrayRepeat(kAcross, kDown, kPitchX, kPitchY));

  // Layer 0: a rectangle of 40 x 25 mm.
  Do("KX_wSetLayerNum", KX_wSetLayerNum(kLayers[0].number));
  const double rectangle[][2] = {{5, 5}, {45, 5}, {45, 30}, {5, 30}, {5, 5}};
  Do("KX_wMoveTo", KX_wMoveTo(rectangle[0][0], rectangle[0][1]));
  // Five points give four lines; the last point repeats the first and closes the outline.
  for (std::size_t i = 1; i < std::size(rectangle); ++i, ++job.lines)
    Do("KX_wLineTo", KX_wLineTo(rectangle[i][0], rectangle[i][1]));

  // Layer 1: a circle of 10 mm radius inside it, drawn with 72 lines.
  Do("KX_wSetLayerNum", KX_wSetLayerNum(kLayers[1].number));
  // The bound is inclusive: 73 points make one move and 72 lines, the last ending where the circle
  // began. With the rectangle, `lines` comes to 76.
  for (int i = 0; i <= kCircleSegments; ++i) {
    const double angle = 2 * std::numbers::pi * i / kCircleSegments;
    const double x = 25 + 10 * std::cos(angle), y = 17.5 + 10 * std::sin(angle);
    if (i == 0) {
      Do("KX_wMoveTo", KX_wMoveTo(x, y));
    } else {
      Do("KX_wLineTo", KX_wLineTo(x, y));
      ++job.lines;
    }
  }
  Do("KX_wArrayEnd", KX_wArrayEnd());

  Do("KX_wMoveTo", KX_wMoveTo(0, 0));
  Do("KX_wSetFileEnd", KX_wSetFileEnd());
  job.layers = static_cast<unsigned>(std::size(kLayers));
  job.copies = kAcross * kDown;
  return job;
}

long LineLengthOfJob(const Bytes& scrambledJob) {
  // Argument bytes are below 0x80 in clear form, so a 0xDA found there can only start a command.
  // The scan runs from the end and judges only the last such command.
  const Bytes clear = UnscrambleJob(scrambledJob);
  // The composer ends a job with a register write of its line length (DA 01, the
  // register, the value twice) and the end command.
  for (std::size_t i = clear.size(); i-- > 0;) {
    if (clear[i] != 0xDA) continue;
    if (i + 9 > clear.size() || clear[i + 1] != 0x01) return -1;
    // The value is five groups of 7 bits, highest first: 00 00 00 09 05 gives 9 x 128 + 5 = 1157.
    const std::uint32_t value = (static_cast<std::uint32_t>(clear[i + 4]) << 28) +
                                (static_cast<std::uint32_t>(clear[i + 5]) << 21) +
                                (static_cast<std::uint32_t>(clear[i + 6]) << 14) +
                                (static_cast<std::uint32_t>(clear[i + 7]) << 7) + clear[i + 8];
    return static_cast<long>(static_cast<std::int32_t>(value));
  }
  return -1;
}

}  // namespace kxctl
