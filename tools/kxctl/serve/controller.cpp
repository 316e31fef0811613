/*
 * Keeps one controller's link open and its state current from a poller thread, while request
 * threads borrow the same link through Use. Two locks divide the work: linkMutex_ covers the
 * library session and link_, stateMutex_ covers the fields that Snapshot and Trail copy out. Where
 * both are held, the link lock is taken first, and code that needs the link never waits for it
 * with the state lock held. Started, Paused, Resumed and Stopped record what the requests did, and
 * the poller compares that record with what it reads to follow progress and notice the end of a
 * job.
 */
#include "serve/controller.h"

#include <algorithm>
#include <cmath>

#include "failure.h"
#include "identity.h"
#include "kxlib.h"
#include "serve/api_error.h"
#include "table.h"

namespace kxctl::serve {

namespace {

using Clock = std::chrono::steady_clock;

// A started job counts as done once the head has stood still this long (or, when it
// never moved, this long after the start).
constexpr auto kStillAfterJob = std::chrono::seconds(3);
// The trail keeps a point once the head is this far from the last one.
constexpr double kTrailStepMm = 0.05;
// At this many points the older half goes, so a long job keeps between 10000 and 20000 of its
// latest points.
constexpr std::size_t kTrailLimit = 20000;
// How long a request waits for the link while the poller (re)opens it.
constexpr auto kLinkWait = std::chrono::seconds(5);

}  // namespace

// The address set here is a placeholder for the card until Open replaces it with the link's own
// peer name. When several kinds of link are set, the last test wins: simulator over USB over
// serial port over host.
Controller::Controller(int id, ConnectionOptions options, std::chrono::milliseconds pollInterval)
    : id_(id), options_(std::move(options)), interval_(pollInterval), address_(options_.host) {
  if (options_.serial) address_ = "serial port " + std::to_string(options_.serialPort);
  if (options_.usb) address_ = "USB";
  if (options_.sim) address_ = "simulator";
  if (KX_SessionCreate(&session_) != 0) throw ToolFailure("the library has no session left for another controller");
}

// Stop has to come first: it joins both threads, so nothing uses the session when it is destroyed.
// Session 0 is chosen in between because Stop leaves this thread on the session about to go.
Controller::~Controller() {
  Stop();
  KX_SessionUse(0);
  KX_SessionDestroy(session_);
}

// The first attempt is made on the calling thread, so when this returns the snapshot holds either
// the identity or the error. Its result is ignored because the poller tries again.
void Controller::Start() {
  {
    std::lock_guard link(linkMutex_);
    Open();
  }
  poller_ = std::thread([this] { Poll(); });
}

// May run more than once: the joins are guarded and resetting an empty link does nothing. The
// flags change under the state lock so the poller cannot miss the wake-up between its test and its
// wait. Both threads are joined before the link closes, and a running frame is waited for, not cut
// off.
void Controller::Stop() {
  {
    std::lock_guard lock(stateMutex_);
    stopping_ = true;
    framing_ = false;
  }
  wake_.notify_all();
  if (poller_.joinable()) poller_.join();
  if (framer_.joinable()) framer_.join();
  std::lock_guard link(linkMutex_);
  Select();
  link_.reset();
}

void Controller::Select() { KX_SessionUse(session_); }

// Returns at once when a link exists, so each poll can call it. The identity is read before the
// state lock is taken, which keeps snapshots from waiting on the controller. If that read fails
// the new link is dropped too, and the next poll starts afresh.
bool Controller::Open() {
  if (link_) return true;
  try {
    Select();
    link_ = std::make_unique<Session>(options_);
    Json identity = ReadInfo(*link_);
    std::lock_guard lock(stateMutex_);
    address_ = link_->Peer();
    identity_ = std::move(identity);
    connected_ = true;
    lastError_.clear();
    return true;
  } catch (const std::exception& e) {
    link_.reset();
    std::lock_guard lock(stateMutex_);
    connected_ = false;
    lastError_ = e.what();
    return false;
  }
}

// The wait ends early only for a stop. With a 250 ms interval, a poll due at 0 that takes 900 ms
// is followed by one at 900 and then one due at 1150; those due at 500 and 750 are dropped.
void Controller::Poll() {
  auto next = Clock::now();
  for (;;) {
    {
      std::unique_lock lock(stateMutex_);
      if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
    }
    next += interval_;
    // A late poll does not try to catch up with the ones it missed.
    if (next < Clock::now()) next = Clock::now() + interval_;
    PollOnce();
  }
}

void Controller::PollOnce() {
  std::unique_lock link(linkMutex_, std::try_to_lock);
  if (!link.owns_lock()) return;  // a download or a request holds the link
  if (!Open()) return;
  Json status;
  std::uint32_t warning = 0;
  try {
    Select();
    status = ReadStatus();
    Check("KX_GetCardWarning", KX_GetCardWarning(&warning), {{1, "the read failed"}});
  } catch (const std::exception& e) {
    std::lock_guard lock(stateMutex_);
    connected_ = false;
    lastError_ = e.what();
    return;
  }
  // What follows works on copied values only, so a waiting request can have the link already.
  link.unlock();

  const auto now = Clock::now();
  const bool moving = status["flags"]["moving"].get<std::uint32_t>() != 0;
  // Status bits 1 and 2: a job running, and paused, on boards that report them.
  const bool jobBit = status["flags"]["bit1"].get<std::uint32_t>() != 0;
  const bool pausedBit = status["flags"]["bit2"].get<std::uint32_t>() != 0;
  const PathPoint at{status["axes_mm"][0].get<double>(), status["axes_mm"][1].get<double>()};
  std::lock_guard lock(stateMutex_);
  connected_ = true;
  lastError_.clear();
  live_ = Json{{"position", status["axes_mm"]},
               {"moving", moving},
               {"warning", Format("0x%08X", warning)},
               {"flags", status["flags"]},
               {"run", status["run"]},
               {"job_bit", jobBit},
               {"paused_bit", pausedBit}};
  if (!running_) return;
  if (moving) {
    movedSinceStart_ = true;
    stillSince_ = now;
  }
  // Remembered for the whole job: a clear bit means the end only after it has been seen set, so
  // the moments before the board raises it do not end the job.
  jobBitSeen_ = jobBitSeen_ || jobBit;
  // A board that reports its job ends it by clearing the bit; for one that does not, the
  // head standing still for a while ends it.
  const bool ended = jobBitSeen_ ? !jobBit
                                 : !moving && !paused_ &&
                                       now - (movedSinceStart_ ? stillSince_ : startedAt_) > kStillAfterJob;
  if (ended) {
    running_ = false;
    paused_ = false;
    if (movedSinceStart_ && job_) progress_ = 100;
    return;
  }
  // The last kept point is compared, not the last poll, so slow creeping still adds up to a new
  // point.
  if (trail_.empty() || std::hypot(at.x - trail_.back().x, at.y - trail_.back().y) >= kTrailStepMm) {
    if (trail_.size() >= kTrailLimit) trail_.erase(trail_.begin(), trail_.begin() + kTrailLimit / 2);
    trail_.push_back(at);
  }
  // The highest value so far is kept, so the figure on the card never runs backwards within a job.
  // The index goes in by value and comes back as the segment found, where the next search begins.
  if (job_ && movedSinceStart_) progress_ = std::max(progress_, job_->ProgressAt(at, progressIndex_, progressIndex_));
}

Json Controller::Snapshot() const {
  std::lock_guard lock(stateMutex_);
  Json s{{"id", id_}, {"address", address_}, {"connected", connected_}};
  s["error"] = lastError_.empty() ? Json(nullptr) : Json(lastError_);
  s["model"] = identity_.value("model", "");
  s["board_id"] = identity_.value("board_id", "");
  s["version"] = identity_.value("mainboard_version", "");
  s["position"] = live_.value("position", Json::array());
  s["moving"] = live_.value("moving", false);
  // The board's own bit counts as well, so a job this server did not start still shows as running.
  s["running"] = running_ || live_.value("job_bit", false);
  s["paused"] = paused_ || live_.value("paused_bit", false);
  s["framing"] = framing_;
  s["warning"] = live_.value("warning", "");
  s["flags"] = live_.value("flags", Json::object());
  s["run"] = live_.value("run", Json::object());
  if (!document_.empty()) {
    Json job{{"document", document_}, {"trail_points", trail_.size()}};
    job["job_id"] = job_ ? Json(job_->id) : Json(nullptr);
    job["progress"] = job_ ? Json(std::round(progress_ * 10) / 10) : Json(nullptr);
    s["job"] = job;
  } else {
    s["job"] = nullptr;
  }
  s["transfer"] = transferTotal_ == 0 ? Json(nullptr)
                                      : Json{{"name", transferName_}, {"sent", transferSent_}, {"total", transferTotal_}};
  return s;
}

Json Controller::Trail() const {
  std::lock_guard lock(stateMutex_);
  Json points = Json::array();
  for (const auto& p : trail_) points.push_back({p.x, p.y});
  return points;
}

// A download can outlast the link wait, so a known one is refused at once. The state lock is
// released before the link is waited for.
void Controller::Use(const std::function<void()>& body) {
  {
    std::lock_guard lock(stateMutex_);
    if (transferTotal_ != 0) throw ApiError(409, "busy: sending " + transferName_);
  }
  UseWaiting(body);
}

// The body must not call Use again: the link lock is not recursive.
void Controller::UseWaiting(const std::function<void()>& body) {
  std::unique_lock link(linkMutex_, std::defer_lock);
  if (!link.try_lock_for(kLinkWait))
    throw ApiError(503, "controller " + std::to_string(id_) + " is busy or not answering");
  if (!link_) {
    std::lock_guard lock(stateMutex_);
    throw ApiError(503, "controller " + std::to_string(id_) + " is not connected: " + lastError_);
  }
  Select();
  body();
}

// The job may be null, when no stored file matches the document; the trail is then kept but no
// progress is worked out.
void Controller::Started(const std::string& document, std::shared_ptr<const Job> job) {
  std::lock_guard lock(stateMutex_);
  document_ = document;
  job_ = std::move(job);
  running_ = true;
  paused_ = false;
  movedSinceStart_ = false;
  jobBitSeen_ = false;
  startedAt_ = stillSince_ = Clock::now();
  progress_ = 0;
  progressIndex_ = 1;
  trail_.clear();
}

void Controller::Paused() {
  std::lock_guard lock(stateMutex_);
  if (running_) paused_ = true;
}

// The still time restarts here; otherwise a 60 second pause would exceed the 3 second limit and
// end the job at the next poll.
void Controller::Resumed() {
  std::lock_guard lock(stateMutex_);
  paused_ = false;
  stillSince_ = Clock::now();
}

void Controller::Stopped() {
  std::lock_guard lock(stateMutex_);
  running_ = false;
  paused_ = false;
  framing_ = false;
}

void Controller::Transfer(const std::string& name, std::uint64_t sent, std::uint64_t total) {
  std::lock_guard lock(stateMutex_);
  transferName_ = name;
  transferSent_ = sent;
  transferTotal_ = total;
}

bool Controller::RunFrame(std::function<void()> frame) {
  {
    std::lock_guard lock(stateMutex_);
    if (framing_ || stopping_) return false;
    framing_ = true;
  }
  if (framer_.joinable()) framer_.join();  // the last frame, already over
  // An exception leaving a thread would end the whole program, so it becomes the card's error
  // instead. The inner lock is gone before the outer one is taken, and framing_ is cleared on both
  // paths.
  framer_ = std::thread([this, frame = std::move(frame)] {
    try {
      frame();
    } catch (const std::exception& e) {
      std::lock_guard lock(stateMutex_);
      lastError_ = std::string("framing: ") + e.what();
    }
    std::lock_guard lock(stateMutex_);
    framing_ = false;
  });
  return true;
}

bool Controller::IsFraming() const {
  std::lock_guard lock(stateMutex_);
  return framing_;
}

}  // namespace kxctl::serve
