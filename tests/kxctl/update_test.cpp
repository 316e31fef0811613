// firmware and font: files the library refuses end with its status, before any transfer.
#include <cstdio>

#include "handlers/update_family.h"
#include "kxctl_run.h"
#include "update/update_fixtures.h"

namespace kx::test {
namespace {

class KxctlUpdate : public KxctlTest {};

// Each case pairs a command line with the library function and status that standard error must
// name. The status belongs to the function: a missing file is 1 for the update check but 2 for the
// font upload.
TEST_F(KxctlUpdate, RefusedFilesNameTheCheckThatRefusedThem) {
  StartSimOnly();
  const std::string shortFile = temp_.File("short.upd");
  std::FILE* f = std::fopen(shortFile.c_str(), "wb");
  std::fputs("not an update file", f);
  std::fclose(f);
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"firmware", "check", shortFile}, "KX_IsValidUPDFile failed with status 2"},
      {{"firmware", "check", temp_.File("missing.upd")}, "KX_IsValidUPDFile failed with status 1"},
      {{"firmware", "upgrade", shortFile}, "KX_IsValidUPDFile failed with status 2"},
      {{"font", "upload", temp_.File("missing.fnt")}, "KX_UpgradFontFile failed with status 2"},
  };
  for (const auto& c : cases) {
    // The simulator keeps earlier frames, so they are cleared to leave only those of this run for
    // the size check below.
    Sim().ClearFrames();
    const KxctlRun run = Run(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    for (const auto& frame : Sim().Frames())
      EXPECT_NE(frame.clear.size(), 1024u) << "a piece went out for a refused file";
  }
}

TEST_F(KxctlUpdate, AnUpdateFileForThisBoardIsCheckedAndSent) {
  StartSimOnly();
  // 3000 bytes fill two pieces of 1024 and part of a third, hence the three pieces expected at the
  // end.
  const Bytes body = Pattern(3000);
  const std::string ours = temp_.File("ours.upd");
  const std::string other = temp_.File("other.upd");
  WriteUpdateFile(ours, HeaderFor(body, 8, 0x2F31), body);
  // Both files carry the same body and differ only in the board value of the header. 0x2F31
  // matches the halves of the simulator's default board id register, 0x2F312F31, and 0x4A41 does
  // not.
  WriteUpdateFile(other, HeaderFor(body, 8, 0x4A41), body);

  // This run gets no connection options: the file is valid in itself, and only the check with
  // --board compares it with the controller.
  const KxctlRun offline = RunKxctl({"--json", "firmware", "check", other});
  ASSERT_EQ(offline.code, 0) << offline.err;
  EXPECT_EQ(JsonOf(offline)["valid"], true);
  const KxctlRun wrongBoard = Run({"firmware", "check", other, "--board"});
  EXPECT_EQ(wrongBoard.code, 1);
  EXPECT_NE(wrongBoard.err.find("KX_CheckUPDRight failed with status 2"), std::string::npos) << wrongBoard.err;
  const KxctlRun refused = Run({"firmware", "upgrade", other});
  EXPECT_EQ(refused.code, 1);
  // Nothing may be stored by the refused upgrade, which also lets the count of one image below
  // stand for the good file alone.
  EXPECT_TRUE(Sim().Family<sim::UpdateFamily>().Images().empty());

  const KxctlRun upgrade = Run({"--json", "firmware", "upgrade", ours});
  ASSERT_EQ(upgrade.code, 0) << upgrade.err;
  const auto images = Sim().Family<sim::UpdateFamily>().Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].pieces, 3u);
  EXPECT_EQ(JsonOf(upgrade)["pieces"], 3) << "the progress the library reported";
}

TEST_F(KxctlUpdate, AFontFileGoesOutWhole) {
  StartSimOnly();
  const std::string font = temp_.File("panel.fnt");
  WriteBytes(font, FileScrambled(ClearFontFile(3, FontRecords(3))));
  const KxctlRun run = Run({"--json", "font", "upload", font});
  ASSERT_EQ(run.code, 0) << run.err;
  // The tool's report and the simulator's own count must both be 221, so an upload cut short shows
  // even if the exit code is 0.
  EXPECT_EQ(JsonOf(run)["pieces"], 221);
  const auto images = Sim().Family<sim::UpdateFamily>().Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].pieces, 221u);
}

}  // namespace
}  // namespace kx::test
