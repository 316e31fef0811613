// The controller's user and vendor parameters, every field by its identifier.
#pragma once

#include <cstdint>
#include <string>

#include "context.h"

namespace kxctl {

// Uploads both records and gives {"user": {"0x1000": value, ...}, "vendor": {...}}.
Json BackupParameters();
// Uploads both records, sets every field of `backup`, downloads both and makes the
// controller take them. Gives the identifiers the library refused.
Json RestoreParameters(const Json& backup);
// "0x1501" or "5377" as an identifier; throws UsageError.
std::int32_t ParseParameterId(const std::string& text);
std::string ParameterIdText(std::int32_t id);
// The record transfers give 0, the failing step's number, or 0xFFFF for the first step;
// the message is the library's text of the status.
void CheckTransfer(const char* function, std::uint16_t status);

}  // namespace kxctl
