#include "serve/send_job.h"

#include "failure.h"
#include "kxlib.h"
#include "serve/api_error.h"

namespace kxctl::serve {

namespace {

// Downloads whose stored copy differs from the file are sent again this often in all.
constexpr std::uint32_t kAttempts = 3;

// Clears the card's transfer however the download ends.
class TransferShown {
 public:
  TransferShown(Controller& controller, std::string name) : controller_(controller), name_(std::move(name)) {
    controller_.Transfer(name_, 0, 1);
  }
  ~TransferShown() { controller_.Transfer({}, 0, 0); }
  TransferShown(const TransferShown&) = delete;
  TransferShown& operator=(const TransferShown&) = delete;

  // The library's progress: frames acknowledged of frames in all, from 0 at each attempt.
  static void KX_CALL Report(std::uint32_t sent, std::uint32_t total, void* user) {
    auto* self = static_cast<TransferShown*>(user);
    self->frames_ = total;
    self->controller_.Transfer(self->name_, sent, total == 0 ? 1 : total);
  }
  std::uint32_t Frames() const { return frames_; }

 private:
  Controller& controller_;
  std::string name_;
  std::uint32_t frames_ = 0;
};

// What each of the download's failures answers: the controller declining the name, a
// file it cannot take, or a link or copy that failed.
int HttpFor(std::uint32_t status) {
  switch (status) {
    case KX_DOWNLOAD_REFUSED:
      return 409;
    case KX_DOWNLOAD_NOT_A_JOB:
      return 422;
    case KX_DOWNLOAD_BAD_ARGUMENT:
      return 400;
    case KX_DOWNLOAD_UNREADABLE:
      return 500;
    default:
      return 502;
  }
}

}  // namespace

std::size_t SendJob(Controller& controller, const Job& job) {
  std::size_t frames = 0;
  controller.Use([&] {
    TransferShown shown(controller, job.name);
    try {
      Check("KX_DownloadJobFile", KX_DownloadJobFile(job.path.string().c_str(), job.name.c_str(), kAttempts,
                                                     &TransferShown::Report, &shown));
    } catch (const LibraryFailure& failure) {
      throw Declined(HttpFor(failure.Status()), failure);
    }
    frames = shown.Frames();
  });
  return frames;
}

}  // namespace kxctl::serve
