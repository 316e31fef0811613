// The TransferImage a firmware update file becomes on its way to the controller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kx::update {

// From the clear bytes of a whole update file: E9, the transferCode of its imageKind,
// then the padded, whole or plain form. None when the kind is unknown, the file is
// shorter than its header, a whole form's file is not of its required length, or a
// padded body with its trailer does not fit the area.
std::optional<std::vector<std::uint8_t>> BuildTransferImage(std::span<const std::uint8_t> clearFile);

}  // namespace kx::update
