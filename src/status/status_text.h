// The documented meaning of each exported function's statuses, as text.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx::status {

// A static text: the meaning of `status` as `function` ("KX_Open") returns it, "success"
// for a 0 the function gives no meaning of its own, "unknown status" for anything else.
const char* StatusText(std::string_view function, std::uint32_t status);

// Whether the table has a row for `function` (the tests hold it against the header).
bool HasRow(std::string_view function);

}  // namespace kx::status
