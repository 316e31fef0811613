#include "documents/verified_download.h"

#include <new>
#include <optional>

#include "platform/files.h"
#include "wire/document_messages.h"
#include "wire/frame.h"
#include "wire/scramble.h"

namespace kx::documents {

VerifiedDownload::VerifiedDownload(link::Link& link, DownloadRules rules)
    : link_(link), rules_(rules), copy_(link, rules, [this] { troubled_ = true; }) {}

std::uint32_t VerifiedDownload::DownloadFile(const std::string& path, std::string_view name, std::uint32_t attempts,
                                             const FrameProgress& progress) {
  attemptsUsed_ = 0;
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const std::bad_alloc&) {
    return kDownloadUnreadable;  // a file too large to hold cannot be read either
  }
  if (!bytes) return kDownloadUnreadable;
  return Download(*bytes, name, attempts, progress);
}

std::uint32_t VerifiedDownload::Download(std::span<const std::uint8_t> scrambled, std::string_view name,
                                         std::uint32_t attempts, const FrameProgress& progress) {
  attemptsUsed_ = 0;
  troubled_ = false;
  // As KX_StrtDownFile: the name block must fit one datagram.
  const bool udp = link_.IsOpen() && !link_.IsByteStream();
  if (name.empty() || name.find('\0') != std::string_view::npos || attempts == 0 ||
      (udp && name.size() + wire::kNameBlockExtra > wire::kMaxUdpPayload))
    return kDownloadBadArgument;
  const auto job = CutJobFile(scrambled);
  if (!job) return kDownloadNotAJob;
  if (!link_.IsOpen()) return kDownloadLinkFailed;
  name_ = name;
  nameBlock_ = wire::BuildNameBlock(name);
  wire::LinkScramble(nameBlock_);

  for (std::uint32_t attempt = 1; attempt <= attempts; ++attempt) {
    attemptsUsed_ = attempt;
    std::uint32_t before = 0;
    if (!copy_.Count(before)) return kDownloadLinkFailed;
    bool opened = false;
    const std::uint32_t sent = SendJob(*job, progress, opened);
    if (sent != wire::kSendOk) {
      // A name the controller refused opened nothing; after anything else it may be left
      // in a download that takes every later command as job data, a stop included.
      const bool refused = sent == wire::kSendRefused;
      if (opened || !refused) Abandon(before);
      return refused ? kDownloadRefused : kDownloadLinkFailed;
    }

    std::uint16_t idx = 0;
    switch (Check(before, *job, idx)) {
      case CopyVerdict::kEqual:
        return kDownloadStored;
      case CopyVerdict::kUnreadable:
        return kDownloadLinkFailed;
      case CopyVerdict::kDiffers:
        break;
    }
    if (idx != 0) {
      const std::uint32_t deleted = Delete(idx);
      if (deleted == wire::kSendRefused) return kDownloadRefused;
      if (deleted != wire::kSendOk) return kDownloadLinkFailed;
    }
    Settle();
  }
  return kDownloadCopyDiffered;
}

std::uint32_t VerifiedDownload::SendJob(const JobBatches& job, const FrameProgress& progress, bool& opened) {
  const auto total = static_cast<std::uint32_t>(job.frames.size());
  if (progress) progress(0, total);
  std::uint32_t status = SendFrame(nameBlock_);
  if (status != wire::kSendOk) return status;
  opened = true;
  for (std::uint32_t i = 0; i < total; ++i) {
    status = SendFrame(job.frames[i]);
    if (status != wire::kSendOk) return status;
    if (progress) progress(i + 1, total);
  }
  return wire::kSendOk;
}

std::uint32_t VerifiedDownload::SendFrame(std::span<const std::uint8_t> scrambled) {
  for (std::uint32_t sent = 0; sent < rules_.tries; ++sent) {
    std::uint32_t status = link_.SendFrame(scrambled);
    if (status == wire::kSendOk || status == wire::kSendRefused) return status;
    troubled_ = true;
    // The frame may have arrived and only its acknowledgement be late: sending it again
    // then would store it twice.
    status = link_.AwaitLateAck(rules_.graceMs);
    if (status == wire::kSendOk || status == wire::kSendRefused) return status;
  }
  return wire::kSendFailed;
}

CopyVerdict VerifiedDownload::Check(std::uint32_t before, const JobBatches& job, std::uint16_t& idx) {
  idx = 0;
  std::uint32_t after = 0;
  if (!copy_.Count(after)) return CopyVerdict::kUnreadable;
  // New documents are added at the end of the catalogue; without one there is no copy.
  if (after <= before || after > 0xFFFF) return CopyVerdict::kDiffers;
  const auto last = static_cast<std::uint16_t>(after);
  const CopyVerdict named = copy_.IsNamed(last, name_);
  // A document of another name is not ours to judge, nor to delete.
  if (named != CopyVerdict::kEqual) return named;
  idx = last;
  return copy_.Compare(last, job.clear);
}

std::uint32_t VerifiedDownload::Delete(std::uint16_t idx) {
  DocumentCatalogue catalogue(link_);
  for (std::uint32_t sent = 0; sent < rules_.tries; ++sent) {
    std::uint32_t status = catalogue.DeleteDocument(wire::DocumentSub::kDelete, idx);
    if (status != wire::kSendOk && status != wire::kSendRefused) {
      troubled_ = true;
      status = link_.AwaitLateAck(rules_.graceMs);
    }
    if (status == wire::kSendRefused) return status;
    // Sent again only while the copy is still listed: a delete that arrived twice would
    // take whatever document came to stand at that index.
    std::uint32_t count = 0;
    if (!copy_.Count(count)) return wire::kSendFailed;
    if (count < idx) return wire::kSendOk;
  }
  return wire::kSendFailed;
}

void VerifiedDownload::Abandon(std::uint32_t before) {
  const std::uint8_t end = wire::ScrambleByte(wire::kJobEndByte);
  if (SendFrame(std::span(&end, 1)) != wire::kSendOk) return;
  std::uint32_t after = 0;
  if (!copy_.Count(after) || after != before + 1 || after > 0xFFFF) return;
  const auto last = static_cast<std::uint16_t>(after);
  if (copy_.IsNamed(last, name_) == CopyVerdict::kEqual) Delete(last);
}

void VerifiedDownload::Settle() {
  if (!troubled_) return;
  link_.Drain(rules_.graceMs);
  troubled_ = false;
}

}  // namespace kx::documents
