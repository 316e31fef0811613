// The composer's state and its core: where a job goes, the last position, the line
// length, the axis memory; the start and end of a job, the structural commands and the
// X/Y motion with its choice between absolute and relative forms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "composer/job_file_output.h"
#include "composer/job_output.h"
#include "wire/job_commands.h"

namespace kx::link {
class Link;
}

namespace kx::composer {

// Opens the job file of KX_StrtWFile; null when it cannot be created.
using JobFileOpener = std::function<std::unique_ptr<JobDrain>(const std::string& path)>;

inline constexpr std::uint16_t kLengthRegister = 800;
inline constexpr int kAxisSlots = 8;

class JobWriter {
 public:
  explicit JobWriter(link::Link& link, JobFileOpener opener = CreateJobFile);

  // ---- Output ----------------------------------------------------------------------
  // Hands one whole command in clear bytes to the output of the job being composed.
  // 0; 1 in file mode without a file, for a command larger than the output takes, or when
  // the output fails.
  std::uint32_t Emit(std::span<const std::uint8_t> clear, bool flush = false) {
    endLengthSent_ = false;  // something follows the length write now
    return output_.Put(clear, flush);
  }
  std::uint32_t Emit(const wire::JobCommandBytes& command, bool flush = false) {
    return Emit(command.View(), flush);
  }
  // Builds a command of the table from argument values already carried as integers and
  // emits it.
  std::uint32_t Write(wire::JobCommandId id, std::initializer_list<std::int64_t> values = {},
                      std::uint8_t subBits = 0, bool flush = false) {
    return Emit(wire::EncodeJobCommand(id, values, subBits), flush);
  }
  // Builds a command of the table from the host's numbers, each converted by the unit of
  // its argument, and emits it.
  template <typename... Host>
  std::uint32_t Compose(wire::JobCommandId id, Host... host) {
    return Emit(wire::ComposeJobCommand(id, 0, host...));
  }
  // As Compose, `subBits` filling the variable bits of the sub-command.
  template <typename... Host>
  std::uint32_t ComposeWithSub(wire::JobCommandId id, std::uint8_t subBits, Host... host) {
    return Emit(wire::ComposeJobCommand(id, subBits, host...));
  }
  // As Compose, for a command known at compile time (the hot paths).
  template <wire::JobCommandId Id, typename... Host>
  std::uint32_t Put(Host... host) {
    return Emit(wire::ComposeJob<Id>(0, host...));
  }
  // As Put, for values the caller has already converted by the command's units.
  template <wire::JobCommandId Id, typename... Carried>
  std::uint32_t PutCarried(Carried... carried) {
    return Emit(wire::EncodeJob<Id>(0, carried...));
  }
  // The largest command the current output takes whole.
  std::size_t SinkCapacity() const { return output_.Capacity(); }

  struct AxisMemory {
    std::array<double, kAxisSlots> target;
    std::array<bool, kAxisSlots> known;
  };

 private:
  // What a host call may change, as it was when the call began.
  struct CallState {
    std::uint64_t mark;
    std::int32_t lastXum;
    std::int32_t lastYum;
    std::int64_t lineLengthPending;
    bool firstMove;
  };
  CallState SaveCall() const { return {output_.Mark(), lastXum_, lastYum_, lineLengthPending_, firstMove_}; }
  // Undoes a failed call (see BasicCall); false when part of it went out already.
  bool UndoCall(const CallState& saved, const AxisMemory* axes);

 public:
  // One host call as one piece for the link. In direct mode a call the link did not take
  // keeps nothing: its commands still buffered are taken back, and the last position, the
  // first-move flag, the pending line length (and with WithAxes the axis memory) go back
  // to what they were, so that the host's call again composes and sends each command
  // once. In file mode a failed write ends the job anyway: the state moves on as with
  // any write.
  template <bool WithAxes>
  class BasicCall {
   public:
    explicit BasicCall(JobWriter& w) : w_(w), saved_(w.SaveCall()), axes_(SaveAxes(w)) {}
    BasicCall(const BasicCall&) = delete;
    BasicCall& operator=(const BasicCall&) = delete;
    // The call's status; a failure undoes the call.
    std::uint32_t Result(std::uint32_t status) {
      if (status != 0) Undo();
      return status;
    }
    // False when part of the call had gone out already (that part stays sent).
    bool Undo() {
      if constexpr (WithAxes) {
        return w_.UndoCall(saved_, &axes_);
      } else {
        return w_.UndoCall(saved_, nullptr);
      }
    }

   private:
    struct NoAxes {};
    static auto SaveAxes(const JobWriter& w) {
      if constexpr (WithAxes) {
        return AxisMemory{w.axisTarget_, w.axisKnown_};
      } else {
        return NoAxes{};
      }
    }
    JobWriter& w_;
    const CallState saved_;
    [[no_unique_address]] const std::conditional_t<WithAxes, AxisMemory, NoAxes> axes_;
  };
  using Call = BasicCall<false>;
  // A call that moves the axis memory.
  using AxisCall = BasicCall<true>;

  // ---- Job start and end, structure, motion ------------------------------------------
  // Null or empty `path`: direct mode. 0; 1 when the file cannot be created.
  std::uint32_t StartFile(const char* path);
  // Inline: they are the host's hot path.
  std::uint32_t MoveTo(double x, double y) { return Motion<false>(x, y); }
  std::uint32_t LineTo(double x, double y) { return Motion<true>(x, y); }
  std::uint32_t StartProcess() { return Write(wire::JobCommandId::kStartProcess); }
  std::uint32_t SetAbsProcess() { return Write(wire::JobCommandId::kAbsProcess); }
  std::uint32_t SetBlockEnd() { return Write(wire::JobCommandId::kBlockEnd); }
  std::uint32_t TempEnd() { return Write(wire::JobCommandId::kTempEnd, {}, 0, true); }
  std::uint32_t SetProcessTopLeft(double x, double y);
  std::uint32_t SetProcessBottomRight(double x, double y);
  std::uint32_t FileEnd();

  // ---- State the other composing functions use ---------------------------------------
  void SetFirstMove() { firstMove_ = true; }
  void SetArrayMultiplier(double m) { arrayMultiplier_ = m; }
  // Counts the lines since the last array end once per copy, and starts afresh.
  void CloseArray();
  double& AxisTarget(int axis) { return axisTarget_[static_cast<std::size_t>(axis - 1)]; }
  bool& AxisKnown(int axis) { return axisKnown_[static_cast<std::size_t>(axis - 1)]; }
  // The configured controller model's code.
  std::uint32_t ModelCode() const;

  // ---- Observers ---------------------------------------------------------------------
  bool SinkIsFile() const { return output_.Kind() == DrainKind::kFile; }
  bool HasFile() const { return SinkIsFile() && output_.HasDrain(); }
  bool FirstMove() const { return firstMove_; }
  double LineLengthPending() const { return static_cast<double>(lineLengthPending_); }
  double LineLengthTotal() const { return lineLengthTotal_; }
  double ArrayMultiplier() const { return arrayMultiplier_; }
  std::int32_t LastXum() const { return lastXum_; }
  std::int32_t LastYum() const { return lastYum_; }
  std::size_t Buffered() const { return output_.Buffered(); }

 private:
  template <bool Line>
  std::uint32_t Motion(double x, double y);
  template <bool Line>
  std::uint32_t MotionStep(double x, double y);
  std::uint32_t WriteEnd(std::int32_t millimetres);

  link::Link* link_;
  JobFileOpener opener_;
  JobOutput output_;
  std::int32_t lastXum_ = 0;
  std::int32_t lastYum_ = 0;
  bool firstMove_ = true;
  std::int64_t lineLengthPending_ = 0;  // micrometres: whole steps, so counted exactly
  double lineLengthTotal_ = 0;          // micrometres
  double arrayMultiplier_ = 1.0;
  std::array<double, kAxisSlots> axisTarget_{};
  std::array<bool, kAxisSlots> axisKnown_{};
  // Direct mode: the length write of a job end went out, the end command did not.
  bool endLengthSent_ = false;
};

template <bool Line>
inline std::uint32_t JobWriter::Motion(double x, double y) {
  Call call(*this);
  return call.Result(MotionStep<Line>(x, y));
}

template <bool Line>
inline std::uint32_t JobWriter::MotionStep(double x, double y) {
  using I = wire::JobCommandId;
  // The position converted once, by the unit the absolute forms carry it in (so they take
  // it as it is); the relative forms carry its difference.
  constexpr wire::JobUnit kPosition = wire::UnitOf(I::kMoveAbs, 0);
  static_assert(wire::UnitOf(I::kMoveAbs, 1) == kPosition && wire::UnitOf(I::kLineAbs, 0) == kPosition &&
                wire::UnitOf(I::kLineAbs, 1) == kPosition);
  static_assert(wire::UnitOf(I::kMoveRel, 0) == wire::JobUnit::kMicronDelta);
  const auto xum = static_cast<std::int32_t>(wire::ToCarried<kPosition>(x));
  const auto yum = static_cast<std::int32_t>(wire::ToCarried<kPosition>(y));
  // 64-bit: a 32-bit difference of far-apart positions could wrap into a small step.
  const std::int64_t dx = static_cast<std::int64_t>(xum) - lastXum_;
  const std::int64_t dy = static_cast<std::int64_t>(yum) - lastYum_;
  lastXum_ = xum;
  lastYum_ = yum;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  if constexpr (Line) lineLengthPending_ += adx + ady;

  if constexpr (!Line) {
    if (firstMove_) {
      firstMove_ = false;
      return PutCarried<I::kMoveAbs>(xum, yum);
    }
  }
  if (adx < 8192 && ady < 8192) {
    if (dx != 0 && dy != 0) return Put<Line ? I::kLineRel : I::kMoveRel>(dx, dy);
    if (dx != 0) return Put<Line ? I::kLineRelX : I::kMoveRelX>(dx);
    if (dy != 0) return Put<Line ? I::kLineRelY : I::kMoveRelY>(dy);
    if constexpr (Line) return 0;
    return Put<I::kMoveRel>(0, 0);
  }
  return PutCarried<Line ? I::kLineAbs : I::kMoveAbs>(xum, yum);
}

}  // namespace kx::composer
