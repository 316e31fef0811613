/*
 * Sends a job file with KX_DownloadJobFile, showing progress and returning the attempts and frames
 * seen by the callback.
 */
#include "verified_send.h"

#include "failure.h"
#include "kxlib.h"
#include "progress.h"

namespace kxctl {

namespace {

// Reaches the callback through the user pointer, so it must outlive the download call.
struct Follow {
  Progress bar;
  VerifiedSend seen;

  explicit Follow(const std::string& name) : bar("sending " + name) {}

  // Each attempt starts again at 0.
  static void KX_CALL Callback(std::uint32_t sent, std::uint32_t total, void* user) {
    auto* self = static_cast<Follow*>(user);
    // A report of 0 sent marks a new attempt, so a retry raises the count to 2.
    if (sent == 0) ++self->seen.attempts;
    self->seen.frames = total;
    self->bar.Update(sent, total);
  }
};

}  // namespace

VerifiedSend SendJobFileVerified(const std::string& path, const std::string& name, std::uint32_t attempts) {
  Follow follow(name);
  // Passes advice for two particular result codes along with the result.
  Check("KX_DownloadJobFile", KX_DownloadJobFile(path.c_str(), name.c_str(), attempts, &Follow::Callback, &follow),
        {{KX_DOWNLOAD_LINK_FAILED, "send again once the link is back"},
         {KX_DOWNLOAD_COPY_DIFFERED, "the link loses or doubles datagrams: try --attempts, or the stream link"}});
  return follow.seen;
}

}  // namespace kxctl
