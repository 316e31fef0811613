/*
 * Gathers the frames of a transfer into one image. Handle opens the transfer and takes its head as
 * the first piece; after that Intercept takes the frames ahead of Handle until Take or the idle
 * check calls Finish, which files the image. Take and Finish expect mutex_ to be held and a
 * transfer to be open.
 */
#include "handlers/update_family.h"

#include "platform/clock.h"
#include "wire/update_formats.h"

namespace kx::sim {
namespace {

bool KnownCode(std::uint8_t code) {
  return code == wire::kFontTransferCode || wire::FindTransferCode(code) != nullptr;
}

}  // namespace

bool UpdateFamily::Intercept(Exchange& exchange) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const std::int64_t now = platform::SystemClock().NowMs();
  // After a piece at 1000 ms, a frame at 1500 still belongs to the transfer. One at 1501 ends it
  // and goes on to the families, so it may open a new one.
  if (now - lastPieceMs_ > kIdleEndMs) {
    // Only the plain form may end by falling quiet; anything else stopped half way.
    Finish(!expected_.has_value());
    return false;
  }
  Take(exchange);
  return true;
}

bool UpdateFamily::Handle(Exchange& exchange) {
  const auto c = exchange.Clear();
  if (c.size() < wire::kTransferHeadSize || c[0] != wire::kTransferCommand || !KnownCode(c[1])) return false;
  std::lock_guard lock(mutex_);
  open_ = ReceivedImage{};
  open_->transferCode = c[1];
  expected_ = wire::TransferImageLength(c[1]);
  Take(exchange);
  return true;
}

void UpdateFamily::Take(Exchange& exchange) {
  const auto c = exchange.Clear();
  open_->image.insert(open_->image.end(), c.begin(), c.end());
  ++open_->pieces;
  lastPieceMs_ = platform::SystemClock().NowMs();
  if (expected_) {
    if (open_->image.size() < *expected_) return;
    // An image that runs past its expected length fails even if its sum would match.
    open_->sumOk = open_->image.size() == *expected_ && wire::TransferSumMatches(open_->image);
    // A bad image is refused at its last piece, so that the host hears of it.
    if (!open_->sumOk) exchange.Refuse();
    Finish(true);
  } else if (c.size() < wire::kTransferPieceSize) {
    Finish(true);
  }
}

void UpdateFamily::Finish(bool complete) {
  open_->complete = complete;
  images_.push_back(std::move(*open_));
  open_.reset();
  expected_.reset();
}

std::vector<ReceivedImage> UpdateFamily::Images() const {
  std::lock_guard lock(mutex_);
  return images_;
}

void UpdateFamily::AbandonOpen() {
  std::lock_guard lock(mutex_);
  if (open_) Finish(false);
}

std::optional<ReceivedImage> UpdateFamily::Open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace kx::sim
