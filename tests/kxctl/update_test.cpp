// firmware and font: files the library refuses end with its status, before any transfer.
#include <cstdio>

#include "kxctl_run.h"

namespace kx::test {
namespace {

class KxctlUpdate : public KxctlTest {};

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
    Sim().ClearFrames();
    const KxctlRun run = Run(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    for (const auto& frame : Sim().Frames())
      EXPECT_NE(frame.clear.size(), 1024u) << "a piece went out for a refused file";
  }
}

}  // namespace
}  // namespace kx::test
