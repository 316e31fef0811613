// The controller models a host can name, with the codes KX_SetCardType takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kxctl {

std::optional<std::uint32_t> ModelCodeByName(const std::string& name);
// "M1".."M9", or nullopt for a code that names no model.
std::optional<std::string> ModelNameByCode(std::uint32_t code);

}  // namespace kxctl
