/*
 * Loads a job file's items through the library's reader and describes them for people and for
 * JSON. LoadJobItems copies the items out, ItemKindName finds a kind's name, and ItemValuesText
 * formats its values by a string of unit letters. ItemToJson joins these for one item. A kind
 * missing from either table still gets a usable description, so the tables need not be complete.
 */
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
    {KX_ITEM_REFERENCE_POINT_MODE, "reference point mode"},
    {KX_ITEM_ABSOLUTE_PROCESSING, "absolute processing"},
    {KX_ITEM_START_PROCESSING, "start of processing"},
    {KX_ITEM_FEED_REPEAT, "feed repeat"},
    {KX_ITEM_PROCESS_TOP_LEFT, "process area top left"},
    {KX_ITEM_PROCESS_BOTTOM_RIGHT, "process area bottom right"},
    {KX_ITEM_END, "end of job"},
    {KX_ITEM_Z_MAPPING, "Z axis mapping"},
    {KX_ITEM_U_MAPPING, "U axis mapping"},
    {KX_ITEM_DOCUMENT_MIN_POINT, "document minimum point"},
    {KX_ITEM_DOCUMENT_MAX_POINT, "document maximum point"},
    {KX_ITEM_PEN_OFFSET, "pen offset"},
    {KX_ITEM_LASER_OFFSET, "laser offset"},
    {KX_ITEM_SECOND_LASER_OFFSET, "second-laser offset"},
    {KX_ITEM_LAYER_SPEED, "layer speed"},
    {KX_ITEM_LAYER_MIN_POWER, "layer minimum power"},
    {KX_ITEM_LAYER_MAX_POWER, "layer maximum power"},
    {KX_ITEM_LAYER_COLOUR, "layer colour"},
    {KX_ITEM_LAYER_COUNT, "number of layers"},
    {KX_ITEM_LAYER_MIN_POINT, "layer minimum point"},
    {KX_ITEM_LAYER_MAX_POINT, "layer maximum point"},
    {KX_ITEM_ARRAY_START, "array start"},
    {KX_ITEM_ARRAY_MIN_POINT, "array minimum point"},
    {KX_ITEM_ARRAY_MAX_POINT, "array maximum point"},
    {KX_ITEM_ARRAY_STEP, "array step"},
    {KX_ITEM_ARRAY_MIRROR, "array mirroring"},
    {KX_ITEM_ARRAY_REPEAT, "array repetition"},
    {KX_ITEM_ARRAY_END, "array end"},
    {KX_ITEM_WORK_MODE, "work mode"},
    {KX_ITEM_LAYER_NUMBER, "layer number"},
    {KX_ITEM_LAYER_DEVICE, "layer device"},
    {KX_ITEM_BLOWER, "blower"},
    {KX_ITEM_LASER_ON_DELAY, "laser 1 on delay"},
    {KX_ITEM_LASER_OFF_DELAY, "laser 1 off delay"},
    {KX_ITEM_THROUGH_POWER, "through power"},
    {KX_ITEM_LASER2_ON_DELAY, "laser 2 on delay"},
    {KX_ITEM_LASER2_OFF_DELAY, "laser 2 off delay"},
    {KX_ITEM_LASER_TUBES, "laser tube enables"},
    {KX_ITEM_EXTENSION_IO, "extension I/O enables"},
    {KX_ITEM_BLOCK_END, "block end"},
    {KX_ITEM_MIN_POWER, "minimum power"},
    {KX_ITEM_MAX_POWER, "maximum power"},
    {KX_ITEM_MOVE, "move"},
    {KX_ITEM_LINE, "line"},
    {KX_ITEM_LASER_INTERVAL, "laser interval"},
    {KX_ITEM_AXIS_MOVE, "auxiliary axis move"},
    {KX_ITEM_AXIS_SPEED, "axis speed"},
    {KX_ITEM_FORCED_ENGRAVING_SPEED, "forced engraving speed"},
    {KX_ITEM_DELAY, "delay"},
    {KX_ITEM_IMMEDIATE_POWER, "immediate power"},
    {KX_ITEM_END_POWER, "end power"},
    {KX_ITEM_TEMPORARY_END, "temporary end"},
};

// How each value of an item reads, one letter per value: m millimetres, p percent,
// s a speed (mm per the controller's time unit), c a colour word, L a layer, l a laser,
// n a whole number, g a number in the controller's unit (delays, the interval).
struct KindValues {
  std::uint16_t kind;
  const char* letters;
};
// Kinds left out here, such as the end of the job or of an array, have no letters; any values they
// did carry would print as plain numbers. The position of a letter matters: it formats the value
// at the same index.
constexpr KindValues kKindValues[] = {
    {KX_ITEM_REFERENCE_POINT_MODE, "n"},
    {KX_ITEM_FEED_REPEAT, "nm"},
    {KX_ITEM_PROCESS_TOP_LEFT, "mm"},
    {KX_ITEM_PROCESS_BOTTOM_RIGHT, "mm"},
    {KX_ITEM_Z_MAPPING, "n"},
    {KX_ITEM_U_MAPPING, "n"},
    {KX_ITEM_DOCUMENT_MIN_POINT, "mm"},
    {KX_ITEM_DOCUMENT_MAX_POINT, "mm"},
    {KX_ITEM_PEN_OFFSET, "mm"},
    {KX_ITEM_LASER_OFFSET, "mm"},
    {KX_ITEM_SECOND_LASER_OFFSET, "n"},
    {KX_ITEM_LAYER_SPEED, "Ls"},
    {KX_ITEM_LAYER_MIN_POWER, "Llp"},
    {KX_ITEM_LAYER_MAX_POWER, "Llp"},
    {KX_ITEM_LAYER_COLOUR, "Lc"},
    {KX_ITEM_LAYER_COUNT, "n"},
    {KX_ITEM_LAYER_MIN_POINT, "Lmm"},
    {KX_ITEM_LAYER_MAX_POINT, "Lmm"},
    {KX_ITEM_ARRAY_START, "n"},
    {KX_ITEM_ARRAY_MIN_POINT, "mm"},
    {KX_ITEM_ARRAY_MAX_POINT, "mm"},
    {KX_ITEM_ARRAY_STEP, "mm"},
    {KX_ITEM_ARRAY_MIRROR, "nnnn"},
    {KX_ITEM_ARRAY_REPEAT, "nnmm"},
    {KX_ITEM_WORK_MODE, "n"},
    {KX_ITEM_LAYER_NUMBER, "n"},
    {KX_ITEM_LAYER_DEVICE, "n"},
    {KX_ITEM_BLOWER, "n"},
    {KX_ITEM_LASER_ON_DELAY, "g"},
    {KX_ITEM_LASER_OFF_DELAY, "g"},
    {KX_ITEM_THROUGH_POWER, "lp"},
    {KX_ITEM_LASER2_ON_DELAY, "g"},
    {KX_ITEM_LASER2_OFF_DELAY, "g"},
    {KX_ITEM_LASER_TUBES, "nn"},
    {KX_ITEM_EXTENSION_IO, "nnnn"},
    {KX_ITEM_MIN_POWER, "lp"},
    {KX_ITEM_MAX_POWER, "lp"},
    {KX_ITEM_MOVE, "mm"},
    {KX_ITEM_LINE, "mm"},
    {KX_ITEM_LASER_INTERVAL, "g"},
    {KX_ITEM_AXIS_MOVE, "nmmn"},
    {KX_ITEM_AXIS_SPEED, "s"},
    {KX_ITEM_FORCED_ENGRAVING_SPEED, "s"},
    {KX_ITEM_DELAY, "g"},
    {KX_ITEM_IMMEDIATE_POWER, "lp"},
    {KX_ITEM_END_POWER, "lp"},
};

// One decimal hides the truncation of powers, so 29.9945 shows as "30.0 %".
std::string ValueText(char letter, double v) {
  switch (letter) {
    case 'm': return Format("%.3f mm", v);
    // Powers travel truncated to 14 bits: 30 % reads back as 29.9945.
    case 'p': return Format("%.1f %%", v);
    case 's': return Format("%.3f mm/time unit", v);
    // Values arrive as doubles, but %X needs an unsigned integer: 16711680 becomes 0xFF0000.
    case 'c': return Format("0x%06X", static_cast<unsigned>(v));
    case 'L': return Format("layer %.0f", v);
    case 'l': return Format("laser %.0f", v);
    case 'n': return Format("%.0f", v);
    default: return Format("%g", v);
  }
}

}  // namespace

// A layer minimum power has the letters "Llp", so the values 0, 1 and 20 read "layer 0, laser 1,
// 20.0 %". An item without values gives an empty text.
std::string ItemValuesText(const KX_JobDataItem& item) {
  const char* letters = "";
  // The loop does not stop at a match, so a kind entered twice would take its last entry, whereas
  // ItemKindName takes the first.
  for (const auto& k : kKindValues)
    if (k.kind == item.kind) letters = k.letters;
  std::string text;
  // Bounded by the library's limit as well as the item's own count, so an oversized count is cut
  // off there.
  for (std::uint16_t i = 0; i < item.valueCount && i < KX_JOB_ITEM_VALUES; ++i) {
    // Values beyond the letters fall back to 'g': a second value of a kind with the letters "n"
    // prints through %g.
    const char letter = i < std::char_traits<char>::length(letters) ? letters[i] : 'g';
    if (i) text += ", ";
    text += ValueText(letter, item.values[i]);
  }
  return text;
}

// The library holds the loaded file between KX_UFile_Load and KX_UFile_Release, and the reader
// steps through it with a first call and then next calls. Only a failed load throws, with the path
// leading the message.
std::vector<KX_JobDataItem> LoadJobItems(const std::string& path) {
  CheckFile("KX_UFile_Load", KX_UFile_Load(path.c_str()), path);
  std::vector<KX_JobDataItem> items;
  KX_JobDataItem item{};
  // A nonzero status from the reader ends the list, so a job without items gives an empty vector.
  if (KX_UFile_GetFirstData(&item) == 0) {
    items.push_back(item);
    while (KX_UFile_GetNextData(&item) == 0) items.push_back(item);
  }
  // The vector holds copies of the items, which is why it can be returned after the release.
  KX_UFile_Release();
  return items;
}

std::string ItemKindName(std::uint16_t kind) {
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  // An unlisted kind keeps its number in the name, so it can still be identified in the output.
  return "kind " + std::to_string(kind);
}

// Gives each item twice over: "kind" and "values" hold the raw numbers for programs, at most four
// values, while "name" and "text" hold the wording for people.
Json ItemToJson(const KX_JobDataItem& item) {
  Json values = Json::array();
  for (std::uint16_t i = 0; i < item.valueCount && i < 4; ++i) values.push_back(item.values[i]);
  return Json{{"kind", item.kind}, {"name", ItemKindName(item.kind)}, {"values", values}, {"text", ItemValuesText(item)}};
}

}  // namespace kxctl
