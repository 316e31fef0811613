#include "job_items.h"

#include <string>

#include "failure.h"
#include "table.h"

namespace kxctl {

namespace {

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

// How each value of an item reads, one letter per value: m millimetres, p percent,
// s a speed (mm per the controller's time unit), c a colour word, L a layer, l a laser,
// n a whole number, g a number in the controller's unit (delays, the interval).
struct KindValues {
  std::uint16_t kind;
  const char* letters;
};
constexpr KindValues kKindValues[] = {
    {0, "n"},     {3, "nm"},    {4, "mm"},    {5, "mm"},    {7, "n"},     {8, "n"},     {9, "mm"},
    {10, "mm"},   {11, "mm"},   {12, "mm"},   {13, "n"},    {256, "Ls"},  {257, "Llp"}, {258, "Llp"},
    {259, "Lc"},  {260, "n"},   {261, "Lmm"}, {262, "Lmm"}, {512, "n"},   {513, "mm"},  {514, "mm"},
    {515, "mm"},  {516, "nnnn"}, {517, "nnmm"}, {768, "n"},  {769, "n"},   {770, "n"},   {771, "n"},
    {772, "g"},   {773, "g"},   {774, "lp"},  {775, "g"},   {776, "g"},   {777, "nn"},  {778, "nnnn"},
    {780, "lp"},  {781, "lp"},  {1024, "mm"}, {1025, "mm"}, {1026, "g"},  {1027, "nmmn"}, {1028, "s"},
    {1029, "s"},  {1030, "g"},  {1031, "lp"}, {1032, "lp"},
};

std::string ValueText(char letter, double v) {
  switch (letter) {
    case 'm': return Format("%.3f mm", v);
    // Powers travel truncated to 14 bits: 30 % reads back as 29.9945.
    case 'p': return Format("%.1f %%", v);
    case 's': return Format("%.3f mm/time unit", v);
    case 'c': return Format("0x%06X", static_cast<unsigned>(v));
    case 'L': return Format("layer %.0f", v);
    case 'l': return Format("laser %.0f", v);
    case 'n': return Format("%.0f", v);
    default: return Format("%g", v);
  }
}

}  // namespace

std::string ItemValuesText(const KX_JobDataItem& item) {
  const char* letters = "";
  for (const auto& k : kKindValues)
    if (k.kind == item.kind) letters = k.letters;
  std::string text;
  for (std::uint16_t i = 0; i < item.valueCount && i < KX_JOB_ITEM_VALUES; ++i) {
    const char letter = i < std::char_traits<char>::length(letters) ? letters[i] : 'g';
    if (i) text += ", ";
    text += ValueText(letter, item.values[i]);
  }
  return text;
}

std::vector<KX_JobDataItem> LoadJobItems(const std::string& path) {
  CheckFile("KX_UFile_Load", KX_UFile_Load(path.c_str()), path);
  std::vector<KX_JobDataItem> items;
  KX_JobDataItem item{};
  if (KX_UFile_GetFirstData(&item) == 0) {
    items.push_back(item);
    while (KX_UFile_GetNextData(&item) == 0) items.push_back(item);
  }
  KX_UFile_Release();
  return items;
}

std::string ItemKindName(std::uint16_t kind) {
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "kind " + std::to_string(kind);
}

Json ItemToJson(const KX_JobDataItem& item) {
  Json values = Json::array();
  for (std::uint16_t i = 0; i < item.valueCount && i < 4; ++i) values.push_back(item.values[i]);
  return Json{{"kind", item.kind}, {"name", ItemKindName(item.kind)}, {"values", values}, {"text", ItemValuesText(item)}};
}

}  // namespace kxctl
