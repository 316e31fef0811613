// The verified download of a job file into the controller's document store.
#include "api/guard.h"
#include "documents/verified_download.h"
#include "kxlib.h"

using kx::api::Guarded;
using kx::session::Active;
using kx::documents::FrameProgress;
using kx::documents::VerifiedDownload;

// The header's names and the library's statuses are one list.
static_assert(KX_DOWNLOAD_STORED == kx::documents::kDownloadStored);
static_assert(KX_DOWNLOAD_LINK_FAILED == kx::documents::kDownloadLinkFailed);
static_assert(KX_DOWNLOAD_REFUSED == kx::documents::kDownloadRefused);
static_assert(KX_DOWNLOAD_UNREADABLE == kx::documents::kDownloadUnreadable);
static_assert(KX_DOWNLOAD_NOT_A_JOB == kx::documents::kDownloadNotAJob);
static_assert(KX_DOWNLOAD_COPY_DIFFERED == kx::documents::kDownloadCopyDiffered);
static_assert(KX_DOWNLOAD_BAD_ARGUMENT == kx::documents::kDownloadBadArgument);

extern "C" {

KX_API uint32_t KX_CALL KX_DownloadJobFile(const char* path, const char* name, uint32_t attempts,
                                           KX_TransferProgress progress, void* user) {
  // A session destroyed under the caller has no link.
  return Guarded<uint32_t>(KX_DOWNLOAD_LINK_FAILED, [&]() -> uint32_t {
    if (path == nullptr || name == nullptr) return KX_DOWNLOAD_BAD_ARGUMENT;
    FrameProgress report;
    if (progress != nullptr) report = [progress, user](uint32_t sent, uint32_t total) { progress(sent, total, user); };
    return VerifiedDownload(Active().Link()).DownloadFile(path, name, attempts, report);
  });
}

}  // extern "C"
