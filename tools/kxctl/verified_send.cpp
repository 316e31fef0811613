#include "verified_send.h"

#include "failure.h"
#include "kxlib.h"
#include "progress.h"

namespace kxctl {

namespace {

struct Follow {
  Progress bar;
  VerifiedSend seen;

  explicit Follow(const std::string& name) : bar("sending " + name) {}

  // Each attempt starts again at 0.
  static void KX_CALL Callback(std::uint32_t sent, std::uint32_t total, void* user) {
    auto* self = static_cast<Follow*>(user);
    if (sent == 0) ++self->seen.attempts;
    self->seen.frames = total;
    self->bar.Update(sent, total);
  }
};

}  // namespace

VerifiedSend SendJobFileVerified(const std::string& path, const std::string& name, std::uint32_t attempts) {
  Follow follow(name);
  Check("KX_DownloadJobFile",
        KX_DownloadJobFile(path.c_str(), name.c_str(), attempts, &Follow::Callback, &follow),
        {{KX_DOWNLOAD_LINK_FAILED,
          "the link failed: a frame or request stayed unanswered (the controller may hold an unfinished "
          "download or a copy that was not proved)"},
         {KX_DOWNLOAD_REFUSED, "the controller refused the name (is its store full?), a frame or a deletion"},
         {KX_DOWNLOAD_UNREADABLE, "the file cannot be opened or read"},
         {KX_DOWNLOAD_NOT_A_JOB, "not a job file, or one with an end command before its last byte"},
         {KX_DOWNLOAD_COPY_DIFFERED, "the stored copy differed from the file on every attempt (each was deleted)"},
         {KX_DOWNLOAD_BAD_ARGUMENT, "a name the controller cannot take"}});
  return follow.seen;
}

}  // namespace kxctl
