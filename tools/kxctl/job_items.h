// A job file's decoded items, as the library's job file reader hands them out.
#pragma once

#include <string>
#include <vector>

#include "context.h"
#include "kxlib.h"

namespace kxctl {

// Loads `path` with KX_UFile_Load and walks every item; throws on a load failure.
std::vector<KX_JobDataItem> LoadJobItems(const std::string& path);
// What an item kind means, in a few words ("move", "layer colour"), or "kind N".
std::string ItemKindName(std::uint16_t kind);
// The item's values as they read: with their units, powers to one decimal, colours in hex.
std::string ItemValuesText(const KX_JobDataItem& item);
Json ItemToJson(const KX_JobDataItem& item);

}  // namespace kxctl
