#include "composer/job_writer.h"

#include "composer/link_drain.h"
#include "link/link.h"

namespace kx::composer {

using wire::JobCommandId;

JobWriter::JobWriter(link::Link& link, JobFileOpener opener)
    : link_(&link), opener_(std::move(opener)) {
  output_.Start(DrainKind::kLink, CreateLinkDrain(link));
}

std::uint32_t JobWriter::StartFile(const char* path) {
  firstMove_ = true;
  output_.DropBuffered();
  endLengthSent_ = false;
  output_.Close();  // an unfinished job file is left as it is
  if (path != nullptr && path[0] != '\0') {
    auto file = opener_ ? opener_(path) : nullptr;
    const bool created = file != nullptr;
    output_.Start(DrainKind::kFile, std::move(file));
    if (!created) return 1;  // file mode without a file: every composing call fails
  } else {
    output_.Start(DrainKind::kLink, CreateLinkDrain(*link_));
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
  const std::uint32_t endStatus = WriteEnd(millimetres);
  const std::uint32_t finishStatus = output_.FinishJob();
  return (endStatus | finishStatus) != 0 ? 1 : 0;
}

std::uint32_t JobWriter::WriteEnd(std::int32_t millimetres) {
  const bool lengthSent = endLengthSent_;
  Call call(*this);
  // A job whose length write did not get through must not be ended as if it had: the
  // host calls again and the same total is written again.
  std::uint32_t status =
      lengthSent ? 0 : Write(JobCommandId::kLengthRegister, {kLengthRegister, millimetres, millimetres});
  if (status == 0) status = Write(JobCommandId::kJobEnd, {}, 0, true);
  // The end did not get through: the length write goes back with it, unless it went out
  // in the batch before the end; then the call again sends the end alone.
  if (status != 0) endLengthSent_ = !call.Undo() || lengthSent;
  return status;
}

bool JobWriter::UndoCall(const CallState& saved, const AxisMemory* axes) {
  if (output_.FailuresAreFinal()) return true;
  lastXum_ = saved.lastXum;
  lastYum_ = saved.lastYum;
  lineLengthPending_ = saved.lineLengthPending;
  firstMove_ = saved.firstMove;
  if (axes != nullptr) {
    axisTarget_ = axes->target;
    axisKnown_ = axes->known;
  }
  return output_.TakeBack(saved.mark);
}

std::uint32_t JobWriter::ModelCode() const { return link_->Context().modelCode; }

}  // namespace kx::composer
