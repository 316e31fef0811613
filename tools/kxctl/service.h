// Service counters and the event log, shared by the counters and log commands and the demo.
#pragma once

#include "context.h"

namespace kxctl {

Json ReadCounters();
void PrintCounters(const Json& counters);
// The log position and the `last` entries before it, newest first.
Json ReadLogEntries(unsigned last);
void PrintLog(const Json& log);

}  // namespace kxctl
