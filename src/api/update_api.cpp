// Firmware update files, raw images, font files and their transfer to the controller.
#include <string>

#include "api/guard.h"
#include "kxlib.h"
#include "update/raw_image.h"
#include "update/update_file.h"
#include "update/updater.h"

using kx::session::Active;
using kx::api::Guarded;

namespace {

// A missing path names no file that could be opened.
bool HasPath(const char* path) { return path != nullptr; }

}  // namespace

extern "C" {

// The path is tested inside the guard and before it is passed on, and a null path gives the same 1
// as the guard's failure.
KX_API uint16_t KX_CALL KX_IsValidUPDFile(const char* path) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    if (!HasPath(path)) return 1;
    return kx::update::IsValidUpdFile(path);
  });
}

KX_API uint16_t KX_CALL KX_CheckUPDRight(const char* path) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    if (!HasPath(path)) return 1;
    return Active().Updater().CheckUpdateListsBoard(path);
  });
}

// Failure is 2 here instead of 1, both for a null path and for the guard, so hosts cannot share
// one check with KX_IsValidUPDFile.
KX_API uint16_t KX_CALL KX_IsUpdateFileValid(const char* path, uint16_t size_class) {
  return Guarded<uint16_t>(2, [&]() -> uint16_t {
    if (!HasPath(path)) return 2;
    return kx::update::IsUpdateFileValid(path, size_class);
  });
}

KX_API uint16_t KX_CALL KX_SaveUPDFile(uint16_t size_class, const char* raw_path, const char* target,
                                       uint32_t word) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    // Both paths are tested before the save starts, so a missing source or target never gets as
    // far as opening a file.
    if (!HasPath(raw_path) || !HasPath(target)) return 1;
    return kx::update::SaveUpdFile(size_class, raw_path, target, word);
  });
}

KX_API uint16_t KX_CALL KX_Upgrade(const char* path) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    if (!HasPath(path)) return 1;
    return Active().Updater().Upgrade(path);
  });
}

KX_API uint16_t KX_CALL KX_UpgradFontFile(const char* path) {
  return Guarded<uint16_t>(2, [&]() -> uint16_t {
    if (!HasPath(path)) return 2;
    return Active().Updater().UpgradeFont(path);
  });
}

KX_API uint32_t KX_CALL KX_SetTransferProgress(KX_TransferProgress callback, void* user) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (callback == nullptr) {
      Active().Updater().SetProgress({});
    } else {
      Active().Updater().SetProgress(
          [callback, user](std::uint32_t sent, std::uint32_t total) { callback(sent, total, user); });
    }
    return 0;
  });
}

}  // extern "C"
