// One controller the server watches: a library session of its own with its link, and a
// poller thread that reads its state several times a second into a snapshot the event
// stream hands out. Every use of the link, the poller's and the requests', takes the
// controller's lock and selects its session on the calling thread, so that a job
// download is never cut into by a register read and controllers never share state.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection.h"
#include "context.h"
#include "serve/job_store.h"

namespace kxctl::serve {

class Controller {
 public:
  // Throws ToolFailure when the library has no session left.
  Controller(int id, ConnectionOptions options, std::chrono::milliseconds pollInterval);
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Opens the link and starts polling. A link that does not open is retried by the
  // poller; the card shows the failure meanwhile.
  void Start();
  void Stop();

  int Id() const { return id_; }
  // The latest state: what GET /api/controllers and the event stream give.
  Json Snapshot() const;
  // The head positions seen since the last start, oldest first.
  Json Trail() const;

  // Runs `body` with the link held (and this controller's session chosen). Throws
  // ApiError 409 while a download holds the link, 503 when the link is not open (the
  // poller opens it again) or stays taken too long.
  void Use(const std::function<void()>& body);

  // What the server knows of the work, for the card and the job view.
  void Started(const std::string& document, std::shared_ptr<const Job> job);
  void Paused();
  void Resumed();
  void Stopped();
  // A download in progress: its name, bytes sent and total (0 when none).
  void Transfer(const std::string& name, std::uint64_t sent, std::uint64_t total);
  // Runs `frame` on the controller's frame thread, unless one runs (false). Stopping
  // the controller or its work ends IsFraming, which the frame's steps look at.
  bool RunFrame(std::function<void()> frame);
  bool IsFraming() const;

 private:
  void UseWaiting(const std::function<void()>& body);
  void Poll();
  void PollOnce();
  bool Open();  // with linkMutex_ held
  void Select();

  const int id_;
  const ConnectionOptions options_;
  std::uint32_t session_ = 0;
  const std::chrono::milliseconds interval_;
  std::string address_;

  std::timed_mutex linkMutex_;
  std::unique_ptr<Session> link_;

  mutable std::mutex stateMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  Json identity_ = Json::object();  // model, board id, version: read once per open
  Json live_ = Json::object();      // position, flags, warning: read by every poll
  bool connected_ = false;
  std::string lastError_;
  // The work as far as this server saw it start.
  std::string document_;
  std::shared_ptr<const Job> job_;
  bool running_ = false, paused_ = false, movedSinceStart_ = false, jobBitSeen_ = false;
  std::chrono::steady_clock::time_point startedAt_{}, stillSince_{};
  double progress_ = 0;
  std::size_t progressIndex_ = 1;
  std::vector<PathPoint> trail_;
  std::string transferName_;
  std::uint64_t transferSent_ = 0, transferTotal_ = 0;
  bool framing_ = false;

  std::thread poller_;
  std::thread framer_;
};

}  // namespace kxctl::serve
