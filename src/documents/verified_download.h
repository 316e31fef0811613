// A named download that ends in proof: the job goes down in acknowledged frames, a frame
// whose acknowledgement does not come is sent again, and the stored document is then read
// back page by page and compared with the file byte for byte. A copy that differs is
// deleted and the download starts again. Without sequence numbers a lost acknowledgement
// can make the controller hold a frame twice; only the read-back can tell.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/download_rules.h"
#include "documents/job_batches.h"
#include "documents/stored_copy.h"
#include "link/link.h"

namespace kx::documents {

// The statuses of KX_DownloadJobFile.
inline constexpr std::uint32_t kDownloadStored = 0;
inline constexpr std::uint32_t kDownloadLinkFailed = 1;
inline constexpr std::uint32_t kDownloadRefused = 2;
inline constexpr std::uint32_t kDownloadUnreadable = 3;
inline constexpr std::uint32_t kDownloadNotAJob = 4;
inline constexpr std::uint32_t kDownloadCopyDiffered = 5;
inline constexpr std::uint32_t kDownloadBadArgument = 6;

// Frames acknowledged so far of the job's frames (the end command's included).
using FrameProgress = std::function<void(std::uint32_t sent, std::uint32_t total)>;

class VerifiedDownload {
 public:
  explicit VerifiedDownload(link::Link& link, DownloadRules rules = {});
  VerifiedDownload(const VerifiedDownload&) = delete;
  VerifiedDownload& operator=(const VerifiedDownload&) = delete;

  std::uint32_t DownloadFile(const std::string& path, std::string_view name, std::uint32_t attempts,
                             const FrameProgress& progress);
  // The same for a job file's bytes already read (still scrambled).
  std::uint32_t Download(std::span<const std::uint8_t> scrambled, std::string_view name, std::uint32_t attempts,
                         const FrameProgress& progress);

  // How many attempts the last download began.
  std::uint32_t AttemptsUsed() const { return attemptsUsed_; }

 private:
  // 0 every frame taken; 2 refused; 1 the link failed. `opened`: the name block was taken.
  std::uint32_t SendJob(const JobBatches& job, const FrameProgress& progress, bool& opened);
  // One frame, sent again while its acknowledgement does not come. 0, 1 or 2.
  std::uint32_t SendFrame(std::span<const std::uint8_t> scrambled);
  // Finds the copy this attempt stored (the one document added, bearing the name) and
  // compares it. `idx` is set when a copy of ours was found.
  CopyVerdict Check(std::uint32_t before, const JobBatches& job, std::uint16_t& idx);
  // 0 gone; 2 refused; 1 the link failed.
  std::uint32_t Delete(std::uint16_t idx);
  // After a refused or unanswered frame: ends the download the controller may hold open,
  // and removes what it stored.
  void Abandon(std::uint32_t before);
  // Lets what a troubled attempt left on the way pass before the next one begins.
  void Settle();

  link::Link& link_;
  DownloadRules rules_;
  StoredCopy copy_;
  std::string name_;
  std::vector<std::uint8_t> nameBlock_;  // scrambled, sent as it is by every attempt
  std::uint32_t attemptsUsed_ = 0;
  bool troubled_ = false;  // something went unanswered since the last settling
};

}  // namespace kx::documents
