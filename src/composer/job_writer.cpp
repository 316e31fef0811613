#include "composer/job_writer.h"

#include <cstdlib>

#include "link/link.h"

namespace kx::composer {

using wire::JobCommandId;

JobWriter::JobWriter(link::Link& link, JobFileOpener opener)
    : link_(&link), opener_(std::move(opener)), direct_(link) {}

std::uint32_t JobWriter::Emit(std::span<const std::uint8_t> clear, bool flush) {
  if (sinkIsFile_) return file_.IsOpen() ? file_.Put(clear, flush) : 1;
  return direct_.Put(clear, flush);
}

std::uint32_t JobWriter::StartFile(const char* path) {
  firstMove_ = true;
  file_.DropBuffered();
  direct_.Reset();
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

std::uint32_t JobWriter::Motion(double x, double y, bool line) {
  const std::int32_t xum = wire::MicronsNearest(x);
  const std::int32_t yum = wire::MicronsNearest(y);
  // 64-bit: a 32-bit difference of far-apart positions could wrap into a small step.
  const std::int64_t dx = static_cast<std::int64_t>(xum) - lastXum_;
  const std::int64_t dy = static_cast<std::int64_t>(yum) - lastYum_;
  lastXum_ = xum;
  lastYum_ = yum;
  if (line) lineLengthPending_ += static_cast<double>(std::llabs(dx)) + static_cast<double>(std::llabs(dy));

  if (!line && firstMove_) {
    firstMove_ = false;
    return Write(JobCommandId::kMoveAbs, {xum, yum});
  }
  if (std::llabs(dx) < 8192 && std::llabs(dy) < 8192) {
    if (dx != 0 && dy != 0)
      return Write(line ? JobCommandId::kLineRel : JobCommandId::kMoveRel, {dx, dy});
    if (dx != 0) return Write(line ? JobCommandId::kLineRelX : JobCommandId::kMoveRelX, {dx});
    if (dy != 0) return Write(line ? JobCommandId::kLineRelY : JobCommandId::kMoveRelY, {dy});
    return line ? 0 : Write(JobCommandId::kMoveRel, {0, 0});
  }
  return Write(line ? JobCommandId::kLineAbs : JobCommandId::kMoveAbs, {xum, yum});
}

std::uint32_t JobWriter::MoveTo(double x, double y) { return Motion(x, y, false); }
std::uint32_t JobWriter::LineTo(double x, double y) { return Motion(x, y, true); }

std::uint32_t JobWriter::SetProcessTopLeft(double x, double y) {
  return Write(JobCommandId::kProcessTopLeft, {wire::MicronsTruncated(x), wire::MicronsTruncated(y)});
}

std::uint32_t JobWriter::SetProcessBottomRight(double x, double y) {
  return Write(JobCommandId::kProcessBottomRight, {wire::MicronsTruncated(x), wire::MicronsTruncated(y)});
}

void JobWriter::CloseArray() {
  lineLengthTotal_ += arrayMultiplier_ * lineLengthPending_;
  arrayMultiplier_ = 1.0;
  lineLengthPending_ = 0;
}

std::uint32_t JobWriter::FileEnd() {
  lineLengthTotal_ += lineLengthPending_;
  lineLengthPending_ = 0;
  const std::int32_t millimetres = wire::TruncToInt32(lineLengthTotal_ * 0.001);
  const std::uint32_t lengthStatus =
      Write(JobCommandId::kLengthRegister, {kLengthRegister, millimetres, millimetres});
  if (!sinkIsFile_) {
    // A job whose length write did not get through must not be ended as if it had: the
    // host calls again and the same total is written again.
    if (lengthStatus != 0) return 1;
    return Write(JobCommandId::kJobEnd, {}, 0, true);
  }
  if (!file_.IsOpen()) return 1;
  const std::uint32_t endStatus = Write(JobCommandId::kJobEnd, {}, 0, true);
  const std::uint32_t closeStatus = file_.Close();
  return (lengthStatus | endStatus | closeStatus) != 0 ? 1 : 0;
}

std::uint32_t JobWriter::ModelCode() const { return link_->Context().modelCode; }

}  // namespace kx::composer
