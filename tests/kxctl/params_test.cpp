// params: single values through the controller, and a backup restored into a fresh
// controller leaves it with the registers of the first.
#include <filesystem>

#include "kxctl_run.h"

namespace kx::test {
namespace {

class KxctlParams : public KxctlTest {};

TEST_F(KxctlParams, ASetValueIsWhatTheControllerGivesBack) {
  StartSimOnly();
  const KxctlRun set = Run({"params", "set", "0x1501", "3"});
  ASSERT_EQ(set.code, 0) << set.err;
  const KxctlRun get = Run({"--json", "params", "get", "0x1501"});
  ASSERT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(JsonOf(get)["id"], "0x1501");
  EXPECT_DOUBLE_EQ(JsonOf(get)["value"].get<double>(), 3.0);
  // The value must be the same with and without --live.
  const KxctlRun live = Run({"--json", "params", "get", "0x1501", "--live"});
  ASSERT_EQ(live.code, 0) << live.err;
  EXPECT_DOUBLE_EQ(JsonOf(live)["value"].get<double>(), 3.0);
}

TEST_F(KxctlParams, AnIdentifierThatNamesNoParameterIsTheLibrarysRefusal) {
  StartSimOnly();
  // 0x100B lies just past 0x100A, which the backup test finds in a backup; the same test expects
  // 0x0900 and 0x1600 to be absent.
  for (const char* id : {"0x0900", "0x1600", "0x100B"}) {
    const KxctlRun run = Run({"params", "get", id});
    EXPECT_EQ(run.code, 1) << id;
    EXPECT_NE(run.err.find("KX_GetMachinePara failed with status 3"), std::string::npos) << run.err;
  }
}

TEST_F(KxctlParams, BackupThenRestoreIntoAFreshControllerGivesTheSameRegisters) {
  StartSimOnly();
  // Give the first controller values of its own, through the tool.
  for (const auto& [id, value] : std::vector<std::pair<const char*, const char*>>{
           {"0x1501", "3"}, {"0x0003", "12.5"}, {"0x0103", "7.25"}, {"0x0400", "1"}})
    ASSERT_EQ(Run({"params", "set", id, value}).code, 0) << id;
  // The path belongs to the fixture's own directory, because the file is written from the first
  // simulator and read back against the second.
  const std::string file = temp_.File("params.json");
  const KxctlRun backup = Run({"--json", "params", "backup", "-o", file});
  ASSERT_EQ(backup.code, 0) << backup.err;
  const auto data = nlohmann::json::parse(ReadBytes(file));
  ASSERT_TRUE(data["user"].is_object());
  ASSERT_TRUE(data["vendor"].is_object());
  EXPECT_DOUBLE_EQ(data["user"]["0x1501"].get<double>(), 3.0);
  // The tool's own JSON gives a number for "user", where the file holds an object, so the number
  // is compared with the object's size.
  EXPECT_EQ(JsonOf(backup)["user"], data["user"].size());
  // Every field by identifier: the ends of each block, and nothing past them.
  for (const char* id : {"0x1000", "0x100A", "0x1108", "0x1205", "0x130A", "0x1401", "0x1521"})
    EXPECT_TRUE(data["user"].contains(id)) << id;
  // Some of these pair with the absent identifiers below: 0x0012 is in and 0x0013 out, 0x042C in
  // and 0x042D out. 0x0601 and 0x0643 are in while 0x0602 is out, so a block may have a gap.
  for (const char* id : {"0x0000", "0x0012", "0x0312", "0x0700", "0x0812", "0x042C", "0x0513", "0x0601", "0x0643"})
    EXPECT_TRUE(data["vendor"].contains(id)) << id;
  for (const char* id : {"0x100B", "0x1522", "0x1600"}) EXPECT_FALSE(data["user"].contains(id)) << id;
  for (const char* id : {"0x0013", "0x042D", "0x0602", "0x0900"}) EXPECT_FALSE(data["vendor"].contains(id)) << id;

  std::map<std::uint16_t, std::uint32_t> first;
  // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (std::uint32_t a = 0; a <= 0xFFFF; ++a) first[static_cast<std::uint16_t>(a)] = Sim().GetRegister(static_cast<std::uint16_t>(a));

  StartSimOnly();  // a fresh controller with its defaults
  // Without a difference here the comparison after the restore would pass even if the restore
  // wrote nothing.
  std::size_t changedBySet = 0;
  for (const auto& [address, value] : first) changedBySet += Sim().GetRegister(address) != value ? 1 : 0;
  ASSERT_GT(changedBySet, 0u) << "the values set must leave registers unlike a fresh controller's";
  const KxctlRun restore = Run({"--json", "params", "restore", file});
  ASSERT_EQ(restore.code, 0) << restore.err;
  std::size_t differing = 0;
  for (const auto& [address, value] : first)
    if (Sim().GetRegister(address) != value) {
      ADD_FAILURE() << std::hex << "register 0x" << address << ": 0x" << Sim().GetRegister(address)
                    << " after the restore, 0x" << value << " before the backup";
      // ADD_FAILURE lets the loop go on, so the count stops it after the eleventh differing
      // register and keeps the output readable.
      if (++differing > 10) break;
    }
}

// A backup restored onto the controller it came from goes in whole (the controller holds
// values, such as 0 in 0x1008, that the setters would refuse); a value that is refused
// is named with the value kept, and the exit code says not all went in.
TEST_F(KxctlParams, AFreshBackupRestoresWholeAndARefusedValueIsNamed) {
  StartSimOnly();
  const std::string file = temp_.File("params.json");
  ASSERT_EQ(Run({"params", "backup", "-o", file}).code, 0);
  const KxctlRun same = Run({"params", "restore", file});
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out.find("refused"), std::string::npos) << same.out;

  auto data = nlohmann::json::parse(ReadBytes(file));
  const double kept = data["user"]["0x1008"].get<double>();
  data["user"]["0x1008"] = 500;  // the field takes 1 to 200
  data["user"]["0x1501"] = 3;
  const std::string edited = temp_.File("edited.json");
  std::FILE* f = std::fopen(edited.c_str(), "wb");
  std::fputs(data.dump().c_str(), f);
  std::fclose(f);
  const KxctlRun run = Run({"params", "restore", edited});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "kxctl: 1 of the backup's parameters were not taken\n");
  char line[160];
  std::snprintf(line, sizeof line, "refused: 0x1008 = 500, it keeps %g: ", kept);
  EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  // What was taken went in all the same.
  const KxctlRun get = Run({"--json", "params", "get", "0x1501"});
  ASSERT_EQ(get.code, 0) << get.err;
  EXPECT_DOUBLE_EQ(JsonOf(get)["value"].get<double>(), 3.0);
}

// The three files fail at different depths: text that does not parse, valid JSON that is an array
// instead of an object, and an object with 0x0003 under "user", although a backup keeps its
// neighbours 0x0000 and 0x0012 under "vendor". Each ends with exit code 2, unlike the 1 of a
// library refusal.
TEST_F(KxctlParams, ARestoreRefusesFilesItCannotUse) {
  StartSimOnly();
  const std::string notJson = temp_.File("broken.json");
  const std::string notParams = temp_.File("array.json");
  const std::string wrongRecord = temp_.File("wrong.json");
  for (const auto& [path, text] : std::vector<std::pair<std::string, std::string>>{
           {notJson, "{ not json"}, {notParams, "[1, 2]"}, {wrongRecord, R"({"user": {"0x0003": 1}})"}}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    Sim().ClearFrames();
    const KxctlRun run = Run({"params", "restore", path});
    EXPECT_EQ(run.code, 2) << text << ": " << run.err;
  }
}

}  // namespace
}  // namespace kx::test
