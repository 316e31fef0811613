#include "serve/send_job.h"

#include "failure.h"
#include "job_bytes.h"
#include "kxlib.h"
#include "serve/api_error.h"

namespace kxctl::serve {

namespace {

// The composer's batch size: whole commands, acknowledged frame by frame.
constexpr std::size_t kFrameLimit = 1000;

// Clears the card's transfer however the download ends.
class TransferShown {
 public:
  TransferShown(Controller& controller, const std::string& name, std::uint64_t total) : controller_(controller) {
    controller_.Transfer(name, 0, total);
  }
  ~TransferShown() { controller_.Transfer({}, 0, 0); }
  TransferShown(const TransferShown&) = delete;
  TransferShown& operator=(const TransferShown&) = delete;

 private:
  Controller& controller_;
};

}  // namespace

std::size_t SendJob(Controller& controller, const Job& job) {
  const Bytes bytes = ReadWholeFile(job.path.string());
  const auto frames = FramesAtCommands(bytes, kFrameLimit);
  std::size_t count = 0;
  controller.Use([&] {
    TransferShown shown(controller, job.name, bytes.size());
    Check("KX_StrtDownFile", KX_StrtDownFile(job.name.c_str()), {{1, "bad name, no link or no acknowledgement"}});
    std::uint64_t sent = 0;
    for (const auto& frame : frames) {
      Check("KX_WritePort", KX_WritePort(frame.data(), static_cast<std::uint32_t>(frame.size())));
      sent += frame.size();
      controller.Transfer(job.name, sent, bytes.size());
    }
    count = frames.size();
  });
  return count;
}

}  // namespace kxctl::serve
