// firmware check|upgrade and font upload: update files and their transfer.
#include <cstdio>

#include "context.h"
#include "failure.h"
#include "kxlib.h"
#include "progress.h"

namespace kxctl {

namespace {

void CheckUpdateFile(const std::string& path) {
  CheckFile("KX_IsValidUPDFile", KX_IsValidUPDFile(path.c_str()), path);
}

void CheckBoardListed(const std::string& path) {
  CheckFile("KX_CheckUPDRight", KX_CheckUPDRight(path.c_str()), path);
}

}  // namespace

void AddUpdateCommands(CLI::App& app, Context& context) {
  auto* firmware = app.add_subcommand("firmware", "firmware update files: check, upgrade");
  firmware->require_subcommand(1);

  struct FirmwareCheck {
    std::string path;
    bool board = false;
  };
  auto& check = context.Own<FirmwareCheck>();
  auto* checkCommand = firmware->add_subcommand("check", "check an update file (and, with --board, the controller)");
  checkCommand->add_option("FILE", check.path, "update file")->required();
  checkCommand->add_flag("--board", check.board, "also ask whether the connected controller is listed");
  OnRun(checkCommand, context, [&context, &check] {
    CheckUpdateFile(check.path);
    if (check.board) {
      Session session(context.connection);
      CheckBoardListed(check.path);
    }
    Emit(context, Json{{"file", check.path}, {"valid", true}, {"board_listed", check.board}}, [&] {
      std::printf("%s is a valid update file%s\n", check.path.c_str(),
                  check.board ? " for this controller" : "");
    });
  });

  auto& upgradePath = context.Own<std::string>();
  auto* upgrade = firmware->add_subcommand("upgrade", "send an update file to the controller");
  upgrade->add_option("FILE", upgradePath, "update file")->required();
  OnRun(upgrade, context, [&context, &upgradePath] {
    CheckUpdateFile(upgradePath);
    Session session(context.connection);
    CheckBoardListed(upgradePath);
    TransferProgress progress("firmware");
    CheckFile("KX_Upgrade", KX_Upgrade(upgradePath.c_str()), upgradePath);
    Emit(context, Json{{"file", upgradePath}, {"pieces", progress.PiecesSent()}},
         [&] { std::printf("%s sent in %u pieces\n", upgradePath.c_str(), progress.PiecesSent()); });
  });

  auto* font = app.add_subcommand("font", "font files");
  font->require_subcommand(1);
  auto& fontPath = context.Own<std::string>();
  auto* fontUpload = font->add_subcommand("upload", "send a font file to the controller");
  fontUpload->add_option("FILE", fontPath, "font file")->required();
  OnRun(fontUpload, context, [&context, &fontPath] {
    Session session(context.connection);
    TransferProgress progress("font");
    CheckFile("KX_UpgradFontFile", KX_UpgradFontFile(fontPath.c_str()), fontPath);
    Emit(context, Json{{"file", fontPath}, {"pieces", progress.PiecesSent()}},
         [&] { std::printf("%s sent in %u pieces\n", fontPath.c_str(), progress.PiecesSent()); });
  });
}

}  // namespace kxctl
