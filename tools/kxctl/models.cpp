/*
 * Translates between model names and library codes by searching one table in both directions, so
 * the two lookups cannot disagree.
 */
#include "models.h"

#include "kxlib.h"

namespace kxctl {

namespace {

struct Model {
  const char* name;
  std::uint32_t code;
};

constexpr Model kModels[] = {
    {"M1", KX_MODEL_M1}, {"M2", KX_MODEL_M2}, {"M3", KX_MODEL_M3}, {"M4", KX_MODEL_M4}, {"M5", KX_MODEL_M5},
    {"M6", KX_MODEL_M6}, {"M7", KX_MODEL_M7}, {"M8", KX_MODEL_M8}, {"M9", KX_MODEL_M9},
};

}  // namespace

// The match is exact and minds the case: "M3" is found, while "m3" gives nullopt.
std::optional<std::uint32_t> ModelCodeByName(const std::string& name) {
  for (const auto& m : kModels)
    if (name == m.name) return m.code;
  return std::nullopt;
}

std::optional<std::string> ModelNameByCode(std::uint32_t code) {
  for (const auto& m : kModels)
    if (code == m.code) return std::string(m.name);
  return std::nullopt;
}

}  // namespace kxctl
