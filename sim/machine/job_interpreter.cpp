/*
 * Turns buffered job bytes into machine steps, one command at a time. Next pulls a command through
 * ReadCommand, from a repeating array body if there is one and else from the fed bytes, and passes
 * it to Execute. Execute either changes a setting kept in the object or queues steps in a small
 * ring, which Next empties before it reads on. commanded_ moves ahead as motions are queued, so
 * relative moves build on the end of the previous motion even if the machine has not got there
 * yet. Reset comes before a new job; Feed and Next may then alternate.
 */
#include "machine/job_interpreter.h"

#include <algorithm>

namespace kx::machine {

namespace {

using wire::JobCommandId;

constexpr std::size_t kX = 0, kY = 1;

// Powers are 14-bit codes with 16383 as full power, so 8192 gives just over 50 percent. The mask
// drops higher bits, which keeps the result within 0 to 100.
double Percent(std::int64_t code) { return static_cast<double>(code & 0x3FFF) * 100.0 / 16383.0; }

// The end of the command that starts at `at`: the next command byte, or the end.
std::size_t CommandEnd(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Starts one past the command byte, which would otherwise end its own command at once.
  std::size_t end = at + 1;
  while (end < bytes.size() && !wire::IsJobCommandByte(bytes[end])) ++end;
  return end;
}

// Where the next command starts, skipping stray data bytes; bytes.size() when none does.
std::size_t NextCommand(std::span<const std::uint8_t> bytes, std::size_t at) {
  while (at < bytes.size() && !wire::IsJobCommandByte(bytes[at])) ++at;
  return at;
}

}  // namespace

void JobInterpreter::Reset(const Position& position, const MachineConfig& config) {
  *this = JobInterpreter();
  config_ = config;
  commanded_ = position;
  // Zero is a real power, so -1 marks a layer that has none of its own; LinePower then falls back
  // to the job's power.
  layerPower_.fill(-1);
}

void JobInterpreter::Feed(std::span<const std::uint8_t> bytes) {
  // Keep the buffer from growing with what has been read.
  if (at_ > 0 && at_ >= input_.size() / 2) {
    // Erasing only once half the buffer has been read keeps the shifting cheap: with 1000 bytes
    // held, nothing moves at at_ = 400, while at 500 the read half goes. at_ must return to 0 with
    // it, as it indexes the same buffer.
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ = 0;
  }
  input_.insert(input_.end(), bytes.begin(), bytes.end());
}

// Steps already queued and a half-read or repeating array go as well. Speeds, powers, the layer
// and ended_ stay as they were.
void JobInterpreter::Drop() {
  input_.clear();
  at_ = 0;
  replay_.reset();
  capture_.reset();
  outHead_ = outCount_ = 0;
}

// A repeating array goes before new input, so the commands after its end wait until the last copy
// is done. The returned view points into the array body or input_, and must be used up before
// either changes.
bool JobInterpreter::ReadCommand(std::span<const std::uint8_t>& command, bool& replayed) {
  while (replay_) {
    ArrayReplay& r = *replay_;
    const std::span<const std::uint8_t> body(*r.body);
    r.at = NextCommand(body, r.at);
    if (r.at < body.size()) {
      const std::size_t end = CommandEnd(body, r.at);
      command = body.subspan(r.at, end - r.at);
      r.at = end;
      replayed = true;
      return true;
    }
    // The next copy, row by row; copy 0 ran as the body was read.
    if (++r.copy >= r.columns * r.rows) {
      replay_.reset();
      // Absolute coordinates after the array are taken as written again.
      offsetX_ = offsetY_ = 0;
      break;
    }
    r.at = 0;
    CopyOffset();
  }
  const std::span<const std::uint8_t> input(input_);
  at_ = NextCommand(input, at_);
  if (at_ >= input.size()) return false;
  // The end of the buffer also ends a command, so one split over two Feed calls would be run
  // short; hence Feed's demand for whole commands.
  const std::size_t end = CommandEnd(input, at_);
  command = input.subspan(at_, end - at_);
  at_ = end;
  replayed = false;
  return true;
}

// Copies run along a row first: with 3 columns, copy 4 is column 1 of row 1. The offsets are added
// to absolute coordinates only; relative moves already start from a shifted position.
void JobInterpreter::CopyOffset() {
  const int column = replay_->copy % replay_->columns;
  const int row = replay_->copy / replay_->columns;
  offsetX_ = column * replay_->spacingX;
  offsetY_ = row * replay_->spacingY;
}

const Step* JobInterpreter::Next() {
  while (outCount_ == 0) {
    // Tested only when the ring is empty, so the end step itself is still handed out before Next
    // starts to return null.
    if (ended_) return nullptr;
    std::span<const std::uint8_t> command;
    bool replayed = false;
    if (!ReadCommand(command, replayed)) return nullptr;
    const bool arrayEnd = command[0] == wire::LayoutOf(JobCommandId::kArrayEnd).command;
    // Recording comes before Execute, which opens the capture, so the array's start command stays
    // out of the body. The end command is left out too, and replayed commands are not recorded
    // again.
    if (capture_ && !replayed && !arrayEnd) capture_->insert(capture_->end(), command.begin(), command.end());
    Execute(command);
  }
  const Step* step = &out_[outHead_];
  outHead_ = (outHead_ + 1) % out_.size();
  --outCount_;
  return step;
}

// Axis codes of 80 and A0: the base codes (0 X, 1 Y, 3 Z, 4 U; 2 with two values for X
// and Y together) until the job shows it uses the extended forms, then axis - 1.
int JobInterpreter::AxisOfCode(unsigned code, bool oneValue) {
  // Neither case fits the base codes: 5 is not among them, and 2 there carries two values. Once
  // seen, the extended reading holds until Reset and changes later codes: 3 meant Z before and
  // means U after.
  if (code == 5 || (code == 2 && oneValue)) extendedAxes_ = true;
  if (extendedAxes_) return code < kAxisCount ? static_cast<int>(code) : -1;
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return -1;
  }
}

// A forced speed wins over the layer's, and the layer's over the configured cutting speed; 0 means
// not set. The mask keeps the index within the 128 entries, so layer 130 shares entry 2.
double JobInterpreter::LineSpeed() const {
  if (forcedSpeed_ > 0) return forcedSpeed_;
  const double layer = layerSpeed_[static_cast<std::size_t>(layer_) & 127];
  return layer > 0 ? layer : config_.cutSpeed;
}

double JobInterpreter::LinePower() const {
  const double layer = layerPower_[static_cast<std::size_t>(layer_) & 127];
  if (layer >= 0) return layer;
  return jobPower_ >= 0 ? jobPower_ : 100.0;
}

// Queues at most two steps: a laser delay at the old position when the laser changes state, then
// the motion. laserOn_ persists between calls, so a run of connected lines pays the on delay once,
// before its first line. The off delay carries the power of the last line.
void JobInterpreter::Motion(const Position& target, bool line) {
  if (target == commanded_) return;  // a move to where the head is takes no time
  if (line && !laserOn_ && onDelay_ > 0)
    Emit(Step{StepKind::kDwell, commanded_, true, 0, LinePower(), onDelay_, layer_});
  if (!line && laserOn_ && offDelay_ > 0)
    Emit(Step{StepKind::kDwell, commanded_, true, 0, lastPower_, offDelay_, layer_});
  laserOn_ = line;
  // A reused slot still holds an older step, so each field must be set here.
  Step& step = Slot();
  step.kind = StepKind::kMotion;
  step.target = target;
  step.line = line;
  step.speed = line ? LineSpeed() : travelSpeed_;
  step.power = line ? LinePower() : 0;
  step.seconds = 0;
  step.layer = layer_;
  if (line) lastPower_ = step.power;
  commanded_ = target;
}

// Moves and lines in X and Y make up most of a job: read them without the table's search.
bool JobInterpreter::ExecuteMotion(std::span<const std::uint8_t> c) {
  const std::uint8_t b = c[0];
  // The mask ignores bit 5, which tells a line from a move, and the low two bits, which choose the
  // form: 0xAA & 0xDC is 0x88, a line along X. A command of unexpected length returns false and
  // goes to the table search in Execute.
  if ((b & 0xDC) != 0x88) return false;  // 88..8B, A8..AB
  const bool line = (b & 0x20) != 0;
  Position target = commanded_;
  switch (b & 0x03) {
    case 0:
      if (c.size() != 11) return false;
      target[kX] = static_cast<std::int32_t>(wire::UnpackValue(&c[1])) + offsetX_;
      target[kY] = static_cast<std::int32_t>(wire::UnpackValue(&c[6])) + offsetY_;
      break;
    case 1:
      if (c.size() != 5) return false;
      target[kX] += wire::UnpackSigned14(c[1], c[2]);
      target[kY] += wire::UnpackSigned14(c[3], c[4]);
      break;
    default:
      if (c.size() != 3) return false;
      target[(b & 0x03) == 2 ? kX : kY] += wire::UnpackSigned14(c[1], c[2]);
      break;
  }
  Motion(target, line);
  return true;
}

// Commands the table does not know are skipped without a step. Settings take effect at once, and
// so apply to motions read later but not to those already queued.
void JobInterpreter::Execute(std::span<const std::uint8_t> command) {
  if (ExecuteMotion(command)) return;
  const wire::JobCommandLayout* row = wire::FindJobCommand(command);
  if (row == nullptr) return;
  const auto a = wire::DecodeJobArgs(*row, command);
  const std::uint8_t sub = row->hasSub ? command[1] : 0;
  Position target = commanded_;
  const auto x = [&](std::int64_t v) { return static_cast<double>(v) + offsetX_; };
  const auto y = [&](std::int64_t v) { return static_cast<double>(v) + offsetY_; };
  const auto offset = [&](int axis) { return axis == 0 ? offsetX_ : axis == 1 ? offsetY_ : 0.0; };
  switch (row->id) {
    case JobCommandId::kMoveAbs:
    case JobCommandId::kLineAbs:
      target[kX] = x(a[0]);
      target[kY] = y(a[1]);
      Motion(target, row->id == JobCommandId::kLineAbs);
      break;
    case JobCommandId::kMoveRel:
    case JobCommandId::kLineRel:
      target[kX] += static_cast<double>(a[0]);
      target[kY] += static_cast<double>(a[1]);
      Motion(target, row->id == JobCommandId::kLineRel);
      break;
    case JobCommandId::kMoveRelX:
    case JobCommandId::kLineRelX:
      target[kX] += static_cast<double>(a[0]);
      Motion(target, row->id == JobCommandId::kLineRelX);
      break;
    case JobCommandId::kMoveRelY:
    case JobCommandId::kLineRelY:
      target[kY] += static_cast<double>(a[0]);
      Motion(target, row->id == JobCommandId::kLineRelY);
      break;
    case JobCommandId::kAxisMove:
    case JobCommandId::kAxisLine: {
      const int axis = AxisOfCode(sub & 0x07u, true);
      if (axis < 0) break;
      const auto i = static_cast<std::size_t>(axis);
      // Bit 3 of the sub-byte selects an absolute target, which takes the array offset; otherwise
      // the value adds to the current target.
      target[i] = (sub & 0x08) ? static_cast<double>(a[0]) + offset(axis) : target[i] + static_cast<double>(a[0]);
      Motion(target, row->id == JobCommandId::kAxisLine);
      break;
    }
    case JobCommandId::kAxisMoveXY:
    case JobCommandId::kAxisLineXY:
      extendedAxes_ = true;
      [[fallthrough]];
    case JobCommandId::kAxisMovePair:
    case JobCommandId::kAxisLinePair: {
      const bool absolute = (sub & 0x08) != 0;
      target[kX] = absolute ? x(a[0]) : target[kX] + static_cast<double>(a[0]);
      target[kY] = absolute ? y(a[1]) : target[kY] + static_cast<double>(a[1]);
      Motion(target, row->id == JobCommandId::kAxisLinePair || row->id == JobCommandId::kAxisLineXY);
      break;
    }
    case JobCommandId::kAxisRelMove:
    case JobCommandId::kAxisRelLine: {
      const unsigned axis = sub & 0x3Fu;  // the axis number, 1..6
      if (axis < 1 || axis > kAxisCount) break;
      target[axis - 1] += static_cast<double>(a[0]);
      Motion(target, row->id == JobCommandId::kAxisRelLine);
      break;
    }
    case JobCommandId::kMaxPower1: jobPower_ = Percent(a[0]); break;
    case JobCommandId::kMaxPowerEx:
      extendedAxes_ = true;
      // Only a zero low nibble sets the power used here; the other values merely show that the job
      // uses extended axis codes.
      if ((sub & 0x0F) == 0) jobPower_ = Percent(a[0]);
      break;
    case JobCommandId::kLayerMaxPower1: layerPower_[static_cast<std::size_t>(a[0] & 127)] = Percent(a[1]); break;
    case JobCommandId::kLayerMaxPowerEx:
      extendedAxes_ = true;
      if ((sub & 0x0F) == 0) layerPower_[static_cast<std::size_t>(a[0] & 127)] = Percent(a[1]);
      break;
    case JobCommandId::kMinPowerEx:
    case JobCommandId::kThroughPowerEx:
    case JobCommandId::kLayerMinPowerEx:
    case JobCommandId::kRefPointExtra:
      extendedAxes_ = true;
      break;
    case JobCommandId::kDelay:  // milliseconds
      if (a[0] > 0) Emit(Step{StepKind::kDwell, commanded_, false, 0, 0, static_cast<double>(a[0]) / 1000.0, layer_});
      break;
    case JobCommandId::kLaserOnDelay: onDelay_ = static_cast<double>(a[0]) / 1e6; break;  // carried in microseconds
    case JobCommandId::kLaserOffDelay: offDelay_ = static_cast<double>(a[0]) / 1e6; break;
    // The value is in thousandths of a mm/s, so 250000 gives 250 mm/s. Negative values become 0,
    // which a travel step passes on as no speed limit of its own.
    case JobCommandId::kAxisSpeed: travelSpeed_ = std::max(0.0, static_cast<double>(a[0]) / 1000.0); break;
    case JobCommandId::kLayerSpeed:
      layerSpeed_[static_cast<std::size_t>(a[0] & 127)] = std::max(0.0, static_cast<double>(a[1]) / 1000.0);
      break;
    case JobCommandId::kForceEngSpeed: forcedSpeed_ = std::max(0.0, static_cast<double>(a[0]) / 1000.0); break;
    case JobCommandId::kLayerNumber: layer_ = static_cast<int>(a[0]); break;
    case JobCommandId::kArrayStart:
      // A start inside an array being read or replayed opens no second capture, so arrays do not
      // nest.
      if (!replay_ && !capture_) capture_.emplace();
      break;
    case JobCommandId::kArrayRepeat:
      arrayColumns_ = std::max<int>(1, static_cast<int>(a[0]));
      arrayRows_ = std::max<int>(1, static_cast<int>(a[1]));
      arraySpacingX_ = static_cast<double>(a[2]);
      arraySpacingY_ = static_cast<double>(a[3]);
      break;
    case JobCommandId::kArrayEnd:
      if (capture_) {
        if (arrayColumns_ * arrayRows_ > 1 && !capture_->empty()) {
          ArrayReplay r;
          r.body = std::make_shared<const std::vector<std::uint8_t>>(std::move(*capture_));
          r.columns = arrayColumns_;
          r.rows = arrayRows_;
          r.spacingX = arraySpacingX_;
          r.spacingY = arraySpacingY_;
          replay_ = std::move(r);
          // Copy 0 ran while the body was read, so the offset of copy 1 must be in place before
          // the next command is read.
          CopyOffset();
        }
        capture_.reset();
      }
      // Each array needs its own repeat command; without one, the next array runs once.
      arrayColumns_ = arrayRows_ = 1;
      arraySpacingX_ = arraySpacingY_ = 0;
      break;
    case JobCommandId::kJobEnd:
      // A laser still on gets its off delay before the end step, so that time counts towards the
      // job.
      if (laserOn_ && offDelay_ > 0)
        Emit(Step{StepKind::kDwell, commanded_, true, 0, lastPower_, offDelay_, layer_});
      laserOn_ = false;
      Emit(Step{StepKind::kEnd, commanded_, false, 0, 0, 0, layer_});
      ended_ = true;
      break;
    default:
      break;
  }
}

}  // namespace kx::machine
