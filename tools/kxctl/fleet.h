// Several controllers at once: `--host` given more than once makes status and info read
// every controller in parallel, each on a library session and a thread of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "context.h"

namespace kxctl {

// Refuses what cannot apply to several controllers; throws UsageError.
void ValidateFleet(const ConnectionOptions& options, const std::vector<std::string>& hosts);

// One row per host, in the order given: what `read` returned with "peer" first, or the
// peer and "error" with the failure's text.
std::vector<Json> PollFleet(const ConnectionOptions& options, const std::vector<std::string>& hosts,
                            const std::function<Json(const Session&)>& read);

// Prints the rows as JSON (an array) or as a table of `columns` (keys of a row, shown
// under their names); ends with ToolFailure when any controller failed.
void EmitFleet(const Context& context, const std::vector<Json>& rows,
               const std::vector<std::pair<std::string, std::function<std::string(const Json&)>>>& columns);

}  // namespace kxctl
