#include "composer/job_writer.h"

#include "link/link.h"

namespace kx::composer {

using wire::JobCommandId;

JobWriter::JobWriter(link::Link& link, JobFileOpener opener)
    : link_(&link), opener_(std::move(opener)), direct_(link) {}

std::uint32_t JobWriter::StartFile(const char* path) {
  firstMove_ = true;
  file_.DropBuffered();
  direct_.Reset();
  endLengthSent_ = false;
  if (file_.IsOpen()) file_.Close();  // an unfinished job file is left as it is
  if (path != nullptr && path[0] != '\0') {
    sinkIsFile_ = true;
    auto file = opener_ ? opener_(path) : nullptr;
    if (!file) return 1;  // file mode without a file: every composing call fails
    file_.Attach(std::move(file));
  } else {
    sinkIsFile_ = false;
  }
  lineLengthTotal_ = 0;
  lineLengthPending_ = 0;
  lastXum_ = 0;
  lastYum_ = 0;
  arrayMultiplier_ = 1.0;
  axisTarget_.fill(0.0);
  axisKnown_.fill(false);
  return 0;
}

std::uint32_t JobWriter::SetProcessTopLeft(double x, double y) {
  return Compose(JobCommandId::kProcessTopLeft, x, y);
}

std::uint32_t JobWriter::SetProcessBottomRight(double x, double y) {
  return Compose(JobCommandId::kProcessBottomRight, x, y);
}

void JobWriter::CloseArray() {
  lineLengthTotal_ += arrayMultiplier_ * static_cast<double>(lineLengthPending_);
  arrayMultiplier_ = 1.0;
  lineLengthPending_ = 0;
}

std::uint32_t JobWriter::FileEnd() {
  lineLengthTotal_ += static_cast<double>(lineLengthPending_);
  lineLengthPending_ = 0;
  // The total is kept in micrometres; the length register takes it by its unit.
  const auto millimetres = static_cast<std::int32_t>(
      wire::ToCarried<wire::UnitOf(JobCommandId::kLengthRegister, 1)>(lineLengthTotal_ * 0.001));
  if (!sinkIsFile_) return DirectEnd(millimetres);
  const std::uint32_t lengthStatus =
      Write(JobCommandId::kLengthRegister, {kLengthRegister, millimetres, millimetres});
  if (!file_.IsOpen()) return 1;
  const std::uint32_t endStatus = Write(JobCommandId::kJobEnd, {}, 0, true);
  const std::uint32_t closeStatus = file_.Close();
  return (lengthStatus | endStatus | closeStatus) != 0 ? 1 : 0;
}

std::uint32_t JobWriter::DirectEnd(std::int32_t millimetres) {
  const std::uint64_t start = direct_.Mark();
  const bool lengthSent = endLengthSent_;
  if (!lengthSent) {
    // A job whose length write did not get through must not be ended as if it had: the
    // host calls again and the same total is written again.
    if (Write(JobCommandId::kLengthRegister, {kLengthRegister, millimetres, millimetres}) != 0) return 1;
  }
  const std::uint32_t endStatus = Write(JobCommandId::kJobEnd, {}, 0, true);
  // The end did not get through: the length write goes back with it, unless it went out
  // in the batch before the end; then the call again sends the end alone.
  if (endStatus != 0) endLengthSent_ = !direct_.TakeBack(start) || lengthSent;
  return endStatus;
}

std::uint32_t JobWriter::ModelCode() const { return link_->Context().modelCode; }

}  // namespace kx::composer
