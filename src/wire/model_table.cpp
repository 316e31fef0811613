/*
 * Looks up a controller model by linear search of kModels, by code, board id or exact,
 * case-sensitive name; results point into that static table, or are null without a match.
 */
#include "wire/model_table.h"

#include <cstring>

namespace kx::wire {

const ModelInfo* FindModelByCode(std::uint32_t code) {
  for (const auto& m : kModels)
    if (m.modelCode == code) return &m;
  return nullptr;
}

const ModelInfo* FindModelByBoardId(std::uint16_t boardId) {
  for (const auto& m : kModels)
    if (m.boardId == boardId) return &m;
  return nullptr;
}

const ModelInfo* FindModelByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto& m : kModels)
    if (std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

}  // namespace kx::wire
