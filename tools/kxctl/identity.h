// Reading the controller's identity and status, shared by info, status and the demo.
#pragma once

#include "context.h"

namespace kxctl {

Json ReadInfo(const Session& session);
Json ReadStatus();
void PrintInfo(const Json& info);
void PrintStatus(const Json& status);

}  // namespace kxctl
