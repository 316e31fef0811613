// params get|set|backup|restore: machine parameters by identifier.
#include <cstdio>
#include <fstream>

#include "context.h"
#include "failure.h"
#include "job_bytes.h"
#include "kxlib.h"
#include "parameters.h"
#include "table.h"

namespace kxctl {

namespace {

// The identifier alone decides which record a parameter belongs to: 0x1501 is a user parameter,
// 0x0FFF a vendor one. UploadRecordOf and the set command must split at the same point, so both
// ask here.
bool IsUserParameter(std::int32_t id) { return id >= 0x1000; }

// The library holds its own copy of the records: refresh the one `id` lies in.
void UploadRecordOf(std::int32_t id) {
  if (IsUserParameter(id))
    CheckTransfer("KX_UploadUserPara", KX_UploadUserPara());
  else
    CheckTransfer("KX_UploadVendorPara", KX_UploadVendorPara());
}


}  // namespace

void AddParamsCommands(CLI::App& app, Context& context) {
  auto* params = app.add_subcommand("params", "machine parameters: get, set, backup, restore");
  params->require_subcommand(1);

  struct Access {
    std::string id;
    double value = 0;
    bool live = false;
  };
  auto& get = context.Own<Access>();
  auto* getCommand = params->add_subcommand("get", "one parameter's value from the controller");
  getCommand->add_option("ID", get.id, "identifier, e.g. 0x1501")->required();
  getCommand->add_flag("--live", get.live, "read the register itself (only a few parameters)");
  OnRun(getCommand, context, [&context, &get] {
    const std::int32_t id = ParseParameterId(get.id);
    Session session(context.connection);
    double value = 0;
    if (get.live) {
      Check("KX_GetMachineParaEx", KX_GetMachineParaEx(id, &value));
    } else {
      UploadRecordOf(id);
      Check("KX_GetMachinePara", KX_GetMachinePara(id, &value));
    }
    Emit(context, Json{{"id", ParameterIdText(id)}, {"value", value}},
         [&] { std::printf("%s = %g\n", ParameterIdText(id).c_str(), value); });
  });

  auto& set = context.Own<Access>();
  auto* setCommand = params->add_subcommand("set", "change one parameter on the controller");
  setCommand->add_option("ID", set.id, "identifier, e.g. 0x1501")->required();
  setCommand->add_option("VALUE", set.value, "the new value, in the parameter's unit")->required();
  setCommand->add_flag("--live", set.live, "write the register at once (only a few parameters)");
  OnRun(setCommand, context, [&context, &set] {
    const std::int32_t id = ParseParameterId(set.id);
    Session session(context.connection);
    if (set.live) {
      Check("KX_SetMachineParaEx", KX_SetMachineParaEx(id, set.value));
    } else {
      UploadRecordOf(id);
      Check("KX_SetMachinePara", KX_SetMachinePara(id, set.value));
      if (IsUserParameter(id))
        CheckTransfer("KX_DownloadUserPara", KX_DownloadUserPara());
      else
        CheckTransfer("KX_DownloadVendorPara", KX_DownloadVendorPara());
      Check("KX_UpdateMachinePara", KX_UpdateMachinePara());
    }
    Emit(context, Json{{"id", ParameterIdText(id)}, {"value", set.value}},
         [&] { std::printf("%s set to %g\n", ParameterIdText(id).c_str(), set.value); });
  });

  auto& backupPath = context.Own<std::string>();
  auto* backup = params->add_subcommand("backup", "upload both parameter records into a JSON file");
  backup->add_option("-o,--output", backupPath, "the JSON file to write")->required();
  OnRun(backup, context, [&context, &backupPath] {
    Session session(context.connection);
    const Json data = BackupParameters();
    const std::string text = data.dump(2) + "\n";
    WriteWholeFile(backupPath, Bytes(text.begin(), text.end()));
    const std::size_t user = data["user"].size(), vendor = data["vendor"].size();
    Emit(context, Json{{"file", backupPath}, {"user", user}, {"vendor", vendor}}, [&] {
      std::printf("%zu user and %zu vendor parameters written to %s\n", user, vendor, backupPath.c_str());
    });
  });

  auto& restorePath = context.Own<std::string>();
  auto* restore = params->add_subcommand("restore", "set, download and take the parameters of a JSON backup");
  restore->add_option("FILE", restorePath, "a file written by params backup")->required();
  OnRun(restore, context, [&context, &restorePath] {
    const Bytes bytes = ReadWholeFile(restorePath);
    const Json data = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (data.is_discarded()) throw UsageError(restorePath + " is not JSON");
    Session session(context.connection);
    const Json result = RestoreParameters(data);
    Emit(context, result, [&] {
      std::printf("%zu parameters set and %zu already as in %s\n", result["set"].get<std::size_t>(),
                  result["unchanged"].get<std::size_t>(), restorePath.c_str());
      for (const auto& r : result["refused"])
        std::printf("refused: %s = %g, it keeps %g: %s\n", r["id"].get<std::string>().c_str(),
                    r["value"].get<double>(), r["kept"].get<double>(), r["reason"].get<std::string>().c_str());
    });
    if (!result["refused"].empty())
      throw ToolFailure(std::to_string(result["refused"].size()) + " of the backup's parameters were not taken");
  });
}

}  // namespace kxctl
