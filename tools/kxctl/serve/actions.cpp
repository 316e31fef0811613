#include "serve/actions.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "failure.h"
#include "kxlib.h"
#include "serve/api_error.h"

namespace kxctl::serve {

namespace {

constexpr Homing kHomings[] = {
    {"xy", "KX_HomeXY", [] { return KX_HomeXY(); }}, {"z", "KX_HomeZ", [] { return KX_HomeZ(); }},
    {"u", "KX_HomeU", [] { return KX_HomeU(); }},    {"a", "KX_HomeA", [] { return KX_HomeA(); }},
    {"b", "KX_HomeB", [] { return KX_HomeB(); }},    {"focus", "KX_FocusZ", [] { return KX_FocusZ(); }},
};

constexpr std::pair<const char*, std::uint16_t> kAxisNames[] = {{"x", 1}, {"y", 2}, {"z", 3}, {"u", 4}};

// Longer than any jog could be on a machine this library drives.
constexpr double kTravelLimitMm = 100000;

// How long one side of the frame may take, and how often the moving bit is read.
constexpr auto kFrameSideLimit = std::chrono::seconds(120);
constexpr auto kMovingPoll = std::chrono::milliseconds(50);

std::uint16_t AxisOf(const Json& axis) {
  if (axis.is_number_integer()) {
    const auto n = axis.get<std::int64_t>();
    if (n >= 1 && n <= 6) return static_cast<std::uint16_t>(n);
  } else if (axis.is_string()) {
    for (const auto& [name, number] : kAxisNames)
      if (axis.get<std::string>() == name) return number;
  }
  throw ApiError(400, "\"axis\" is x, y, z, u or 1..6");
}

bool StillMoving(Controller& controller) {
  std::uint32_t moving = 0;
  controller.Use([&] { Check("KX_IsMove", KX_IsMove(&moving), {{1, "the read failed"}}); });
  return moving != 0;
}

}  // namespace

const ProcessControl kProcessControls[3] = {
    {"stop", "KX_StopProcess", [] { return KX_StopProcess(); }, [](Controller& c) { c.Stopped(); }},
    {"pause", "KX_PauseProcess", [] { return KX_PauseProcess(); }, [](Controller& c) { c.Paused(); }},
    {"resume", "KX_RestoreProcess", [] { return KX_RestoreProcess(); }, [](Controller& c) { c.Resumed(); }},
};

const Homing& FindHoming(const std::string& axis) {
  for (const auto& h : kHomings)
    if (axis == h.axis) return h;
  throw ApiError(400, "\"axis\" to home is xy, z, u, a, b or focus");
}

Jog ParseJog(const Json& body) {
  Jog jog;
  jog.axis = AxisOf(body.value("axis", Json()));
  const bool byDistance = body.contains("distance"), toPosition = body.contains("position");
  if (byDistance == toPosition) throw ApiError(400, "a jog takes either \"distance\" or \"position\" in mm");
  const Json& value = body[byDistance ? "distance" : "position"];
  if (!value.is_number() || !std::isfinite(value.get<double>()) || std::fabs(value.get<double>()) > kTravelLimitMm)
    throw ApiError(400, "a jog's millimetres must be a number within 100000");
  jog.mm = value.get<double>();
  jog.relative = byDistance;
  return jog;
}

void RunJog(const Jog& jog) {
  Check("KX_AxisMoveEx", KX_AxisMoveEx(jog.axis, jog.mm, jog.relative ? 2 : 0),
        {{1, "axis or mode out of range, or no acknowledgement"}});
}

void SelectDocument(std::uint16_t index) {
  try {
    Check("KX_StrtSelDocumentEx", KX_StrtSelDocumentEx(index),
          {{2, "the controller declined"}, {1, "no or a wrong answer"}, {0xFFFFFFFF, "the send failed"}});
  } catch (const LibraryFailure& failure) {
    if (failure.Status() == 2) throw Declined(409, failure);
    throw;
  }
}

void StartFrame(Controller& controller, const Job& job) {
  const PathPoint corners[] = {
      {job.min.x, job.min.y}, {job.max.x, job.min.y}, {job.max.x, job.max.y}, {job.min.x, job.max.y},
      {job.min.x, job.min.y}};
  std::vector<PathPoint> path(std::begin(corners), std::end(corners));
  const bool started = controller.RunFrame([&controller, path] {
    for (const auto& corner : path) {
      if (!controller.IsFraming()) return;
      // Mode 0, a plain move: the laser stays off.
      controller.Use([&] {
        Check("KX_AxisMoveXY", KX_AxisMoveXY(corner.x, corner.y, 0), {{1, "mode out of range"}});
      });
      const auto deadline = std::chrono::steady_clock::now() + kFrameSideLimit;
      do std::this_thread::sleep_for(kMovingPoll);
      while (controller.IsFraming() && StillMoving(controller) && std::chrono::steady_clock::now() < deadline);
    }
  });
  if (!started) throw ApiError(409, "the head is already framing a job");
}

}  // namespace kxctl::serve
