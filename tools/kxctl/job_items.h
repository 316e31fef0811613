// A job file's decoded items, as the library's job file reader hands them out.
#pragma once

#include <string>
#include <vector>

#include "context.h"
#include "kxlib.h"

namespace kxctl {

// Item kinds the renderer and the tables look for.
enum ItemKind : std::uint16_t {
  kItemProcessTopLeft = 4,
  kItemProcessBottomRight = 5,
  kItemLayerSpeed = 256,
  kItemLayerColour = 259,
  kItemLayerCount = 260,
  kItemArrayStart = 512,
  kItemArrayRepeat = 517,
  kItemArrayEnd = 518,
  kItemLayerNumber = 769,
  kItemMove = 1024,
  kItemLine = 1025,
};

// Loads `path` with KX_UFile_Load and walks every item; throws on a load failure.
std::vector<KX_JobDataItem> LoadJobItems(const std::string& path);
// What an item kind means, in a few words ("move", "layer colour"), or "kind N".
std::string ItemKindName(std::uint16_t kind);
// The item's values as they read: with their units, powers to one decimal, colours in hex.
std::string ItemValuesText(const KX_JobDataItem& item);
Json ItemToJson(const KX_JobDataItem& item);

}  // namespace kxctl
