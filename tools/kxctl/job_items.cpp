/*
 * Walks a job file through the library's reader and turns its items into a vector, names and JSON.
 * The reader holds one loaded file at a time between KX_UFile_Load and KX_UFile_Release, so
 * LoadJobItems copies the items out before releasing it. The naming and JSON functions work on
 * those copies and need no loaded file.
 */
#include "job_items.h"

#include "failure.h"

namespace kxctl {

namespace {

// Pairs a kind number with its words. The numbers come in blocks that start at 0, 256, 512, 768
// and 1024, so 259 lies in the layer block and 1025 in the block of moves and lines.
struct KindName {
  std::uint16_t kind;
  const char* name;
};

// The reader's item kinds.
constexpr KindName kKindNames[] = {
    {0, "reference point mode"},      {1, "absolute processing"},
    {2, "start of processing"},       {3, "feed repeat"},
    {4, "process area top left"},     {5, "process area bottom right"},
    {6, "end of job"},                {7, "Z axis mapping"},
    {8, "U axis mapping"},            {9, "document minimum point"},
    {10, "document maximum point"},   {11, "pen offset"},
    {12, "laser offset"},             {13, "second-laser offset"},
    {256, "layer speed"},             {257, "layer minimum power"},
    {258, "layer maximum power"},     {259, "layer colour"},
    {260, "number of layers"},        {261, "layer minimum point"},
    {262, "layer maximum point"},     {512, "array start"},
    {513, "array minimum point"},     {514, "array maximum point"},
    {515, "array step"},              {516, "array mirroring"},
    {517, "array repetition"},        {518, "array end"},
    {768, "work mode"},               {769, "layer number"},
    {770, "layer device"},            {771, "blower"},
    {772, "laser 1 on delay"},        {773, "laser 1 off delay"},
    {774, "through power"},           {775, "laser 2 on delay"},
    {776, "laser 2 off delay"},       {777, "laser tube enables"},
    {778, "extension I/O enables"},   {779, "block end"},
    {780, "minimum power"},           {781, "maximum power"},
    {1024, "move"},                   {1025, "line"},
    {1026, "laser interval"},         {1027, "auxiliary axis move"},
    {1028, "axis speed"},             {1029, "forced engraving speed"},
    {1030, "delay"},                  {1031, "immediate power"},
    {1032, "end power"},              {1033, "temporary end"},
};

}  // namespace

std::vector<KX_JobDataItem> LoadJobItems(const std::string& path) {
  Check("KX_UFile_Load", KX_UFile_Load(path.c_str()),
        {{1, "the file cannot be opened"}, {2, "not a job file"}, {3, "the file could not be read"}});
  std::vector<KX_JobDataItem> items;
  // One item is reused for each call, and push_back stores a copy of it. When the first call gives
  // a nonzero status the vector stays empty; later, the first nonzero status ends the walk.
  KX_JobDataItem item{};
  if (KX_UFile_GetFirstData(&item) == 0) {
    items.push_back(item);
    while (KX_UFile_GetNextData(&item) == 0) items.push_back(item);
  }
  KX_UFile_Release();
  return items;
}

std::string ItemKindName(std::uint16_t kind) {
  // A linear search; a number outside the table is not an error but comes back as text, such as
  // "kind 2000".
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "kind " + std::to_string(kind);
}

Json ItemToJson(const KX_JobDataItem& item) {
  Json values = Json::array();
  // Stops at valueCount or at 4, whichever is smaller, so a larger count does not index past the
  // values read here. An item with no values gives an empty array, not null.
  for (std::uint16_t i = 0; i < item.valueCount && i < 4; ++i) values.push_back(item.values[i]);
  return Json{{"kind", item.kind}, {"name", ItemKindName(item.kind)}, {"values", values}};
}

}  // namespace kxctl
