/*
 * Reads the controller's usage counters and event log through the KX calls into JSON, and prints
 * that JSON as text. Each Read function builds the JSON its Print partner takes, so the two are
 * joined only by key names and value types: change both sides together. Every KX result goes
 * through Check under the name of the call that gave it.
 */
#include "service.h"

#include <algorithm>
#include <cstdio>

#include "failure.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// The JSON key, the name handed to Check and the call itself. A counter fits only if its call
// takes a single output pointer, which is why the per-axis work length is read separately.
struct Counter {
  const char* name;
  const char* function;
  std::uint16_t (*read)(std::uint32_t*);
};

// In the controller's own units, passed through unchanged.
constexpr Counter kCounters[] = {
    {"power_on_time", "KX_GetTotalOpenTime", KX_GetTotalOpenTime},
    {"work_time", "KX_GetTotalWorkTime", KX_GetTotalWorkTime},
    {"work_runs", "KX_GetTotalWorkNum", KX_GetTotalWorkNum},
    {"previous_run_time", "KX_GetPreWorkTime", KX_GetPreWorkTime},
    {"laser_time", "KX_GetTotalLaserWorkTime", KX_GetTotalLaserWorkTime},
    {"laser2_time", "KX_GetTotalLaserWorkTime2", KX_GetTotalLaserWorkTime2},
    {"both_lasers_time", "KX_GetWorkTime_BothLaser", KX_GetWorkTime_BothLaser},
    {"laser1_work_time", "KX_GetWorkTime_Laser1", KX_GetWorkTime_Laser1},
    {"laser2_work_time", "KX_GetWorkTime_Laser2", KX_GetWorkTime_Laser2},
    {"errors", "KX_GetErrCounter", KX_GetErrCounter},
    {"pdc_count", "KX_GetTotalPDCNum", KX_GetTotalPDCNum},
};

constexpr unsigned kLogEntries = 256;

}  // namespace

Json ReadCounters() {
  Json counters = Json::object();
  for (const auto& c : kCounters) {
    std::uint32_t value = 0;
    Check(c.function, c.read(&value));
    counters[c.name] = value;
  }
  Json lengths = Json::array();
  // Axes count from 1, so element 0 of work_length belongs to axis 1.
  for (std::uint16_t axis = 1; axis <= 4; ++axis) {
    std::uint32_t value = 0;
    Check("KX_GetTotalWorkLength", KX_GetTotalWorkLength(axis, &value));
    lengths.push_back(value);
  }
  counters["work_length"] = lengths;
  return counters;
}

// The layout follows each value's type, not its key: an array becomes one line with its numbers
// separated by spaces, and anything else must read as an unsigned number.
void PrintCounters(const Json& counters) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [name, value] : counters.items()) {
    if (value.is_array()) {
      std::string text;
      for (const auto& v : value) text += std::to_string(v.get<std::uint32_t>()) + " ";
      fields.emplace_back(name + " (axes 1-4)", text);
    } else {
      fields.emplace_back(name, std::to_string(value.get<std::uint32_t>()));
    }
  }
  PrintFields(fields);
}

Json ReadLogEntries(unsigned last) {
  std::uint16_t high = 0, low = 0;
  Check("KX_GetLogIndex", KX_GetLogIndex(&high, &low));
  Json entries = Json::array();
  // Asking for more than the ring holds would read slots twice, so 1000 becomes 256.
  const unsigned count = std::min(last, kLogEntries);
  for (unsigned n = 1; n <= count; ++n) {
    // The position names the next entry to be written: the newest lies just before it.
    const auto index = static_cast<std::uint16_t>((low + kLogEntries - n) % kLogEntries);
    std::uint16_t when[6] = {};
    std::int32_t value = 0;
    Check("KX_ReadLog", KX_ReadLog(index, when, &value));
    // A slot never written reads as zeros (year 0, month and day 1, event 0): not an entry.
    const bool blank = when[0] == 0 && when[1] == 1 && when[2] == 1 && when[3] == 0 && when[4] == 0 &&
                       when[5] == 0 && value == 0;
    // Blank slots still use up a turn, so fewer entries than asked may come back.
    if (blank) continue;
    entries.push_back(Json{{"index", index},
                           {"time", Format("20%02u-%02u-%02u %02u:%02u:%02u", when[0], when[1], when[2], when[3],
                                           when[4], when[5])},
                           {"event", value}});
  }
  // "asked" is the count after the cap, and that is the number PrintLog reports when nothing was
  // found.
  return Json{{"position", {high, low}}, {"asked", count}, {"entries", entries}};
}

void PrintLog(const Json& log) {
  std::printf("log position %u/%u\n", log["position"][0].get<unsigned>(), log["position"][1].get<unsigned>());
  std::vector<Row> rows;
  for (const auto& e : log["entries"])
    rows.push_back({std::to_string(e["index"].get<int>()), e["time"].get<std::string>(),
                    std::to_string(e["event"].get<std::int32_t>())});
  if (rows.empty())
    std::printf("no entries among the last %u\n", log["asked"].get<unsigned>());
  else
    PrintTable({"entry", "time", "event"}, rows);
}

}  // namespace kxctl
