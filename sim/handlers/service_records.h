// The controller's service records as a test (or the kxsim program) presets them: log
// entries in their wide registers, and the start and finish times of stored documents
// in the registers the simulator's model keeps them in.
#pragma once

#include <cstdint>

#include "simulator.h"
#include "wire/param_records.h"

namespace kx::sim {

// Log entry 0..255 (a larger index is ignored).
void SetLogRecord(Simulator& sim, std::uint16_t index, const wire::LogRecord& record);
void SetLogEntry(Simulator& sim, std::uint16_t index, const wire::DateTime6& dateTime, std::int32_t event);

// The time record of document `index` (limited as the model limits it) as a TimeStamp32.
void SetDocumentTime(Simulator& sim, wire::DocumentTime which, std::uint16_t index, const wire::DateTime6& dateTime);

}  // namespace kx::sim
