#include "parameters.h"

#include "failure.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// Both ends belong to the range.
struct IdRange {
  const char* record;
  std::int32_t first;
  std::int32_t last;
};

// Where the identifiers of each record lie; the library tells which inside them name a field.
constexpr IdRange kRanges[] = {{"user", 0x1000, 0x15FF}, {"vendor", 0x000, 0x8FF}};


void Upload() {
  CheckTransfer("KX_UploadUserPara", KX_UploadUserPara());
  CheckTransfer("KX_UploadVendorPara", KX_UploadVendorPara());
}

}  // namespace

void CheckTransfer(const char* function, std::uint16_t status) { Check(function, status); }

std::string ParameterIdText(std::int32_t id) { return Format("0x%04X", static_cast<unsigned>(id)); }

std::int32_t ParseParameterId(const std::string& text) {
  try {
    std::size_t used = 0;
    // Base 0 takes the base from the prefix: "0x1501" and "5377" give the same identifier, and a
    // leading 0 means octal, so "010" is 8.
    const long id = std::stol(text, &used, 0);
    // `used` must reach the end of the text, so "12x" is refused. Empty text makes stol throw, and
    // both cases end in the UsageError below.
    if (used == text.size() && id >= 0 && id <= 0xFFFF) return static_cast<std::int32_t>(id);
  } catch (const std::exception&) {
  }
  throw UsageError("a parameter identifier is a number such as 0x1501, not " + text);
}

Json BackupParameters() {
  Upload();
  Json backup = Json::object();
  for (const auto& range : kRanges) {
    Json fields = Json::object();
    for (std::int32_t id = range.first; id <= range.last; ++id) {
      double value = 0;
      // A nonzero status means the identifier gives no value; it is left out of the backup, and
      // the scan goes on.
      if (KX_GetMachinePara(id, &value) == 0) fields[ParameterIdText(id)] = value;
    }
    backup[range.record] = fields;
  }
  return backup;
}

Json RestoreParameters(const Json& backup) {
  if (!backup.is_object()) throw UsageError("a parameter backup is a JSON object");
  Upload();
  Json refused = Json::array();
  std::size_t set = 0, unchanged = 0;
  for (const auto& range : kRanges) {
    if (!backup.contains(range.record)) continue;
    const Json& fields = backup[range.record];
    if (!fields.is_object()) throw UsageError(std::string("\"") + range.record + "\" is not an object");
    for (const auto& [key, value] : fields.items()) {
      if (!value.is_number()) throw UsageError("parameter " + key + " is not a number");
      const std::int32_t id = ParseParameterId(key);
      if (id < range.first || id > range.last) throw UsageError("parameter " + key + " is not a " + range.record + " parameter");
      // A value the record already holds needs no setting: a backup just made restores
      // whole even where the controller holds values the setters would refuse.
      double current = 0;
      if (KX_GetMachinePara(id, &current) == 0 && current == value.get<double>())
        ++unchanged;
      else if (KX_SetMachinePara(id, value.get<double>()) == 0)
        ++set;
      else
        refused.push_back(Json{{"id", key}, {"value", value}, {"kept", current},
                               {"reason", KX_StatusText("KX_SetMachinePara", 3)}});
    }
  }
  CheckTransfer("KX_DownloadUserPara", KX_DownloadUserPara());
  CheckTransfer("KX_DownloadVendorPara", KX_DownloadVendorPara());
  Check("KX_UpdateMachinePara", KX_UpdateMachinePara());
  return Json{{"set", set}, {"unchanged", unchanged}, {"refused", refused}};
}

}  // namespace kxctl
