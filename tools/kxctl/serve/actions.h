// The machine's manual actions as the API takes them: process control, jogging,
// homing, selecting a document and framing a job.
#pragma once

#include <cstdint>
#include <string>

#include "context.h"
#include "serve/controller.h"
#include "serve/job_store.h"

namespace kxctl::serve {

struct ProcessControl {
  const char* action;    // the path's last part
  const char* function;
  std::uint32_t (*call)();
  void (*after)(Controller&);
};

extern const ProcessControl kProcessControls[3];

struct Homing {
  const char* axis;
  const char* function;
  std::uint32_t (*call)();
};

// Throws ApiError 400 for an axis that cannot be homed.
const Homing& FindHoming(const std::string& axis);

struct Jog {
  std::uint16_t axis = 1;  // 1..6
  double mm = 0;
  bool relative = true;
};

// {"axis": "x"|"y"|"z"|"u"|1..6, "distance": mm} moves by a distance,
// {"axis": ..., "position": mm} to a position. Throws ApiError 400.
Jog ParseJog(const Json& body);
void RunJog(const Jog& jog);

// Selects document `index` for work; a controller that declines answers 409.
void SelectDocument(std::uint16_t index);

// Moves the head around the job's bounding box, one corner after another as the last
// move ends, on a thread of the controller's. Throws ApiError 409 while one runs.
void StartFrame(Controller& controller, const Job& job);

}  // namespace kxctl::serve
