// A session: everything the library keeps between calls for one controller, and the lock
// that serialises the calls on it. The process has one default session (id 0), which is
// what a host that never selects another uses; hosts that drive several controllers make
// one session each, and calls on different sessions run side by side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "api/reentrant_lock.h"
#include "composer/job_writer.h"
#include "jobfile/job_file_reader.h"
#include "link/link.h"
#include "params/para_records.h"
#include "update/updater.h"

namespace kx::session {

// The subsystems of one session, each a plain object of its own subsystem.
class SessionState {
 public:
  SessionState();
  ~SessionState();
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

  link::Link& Link() { return link_; }
  composer::JobWriter& Writer() { return writer_; }
  update::Updater& Updater() { return updater_; }
  params::ParameterRecords& Parameters() { return parameters_; }
  jobfile::JobFileReader& JobFile() { return jobFile_; }

 private:
  link::Link link_;  // first: the others hold a reference to it
  composer::JobWriter writer_;
  update::Updater updater_;
  params::ParameterRecords parameters_;
  jobfile::JobFileReader jobFile_;
  bool socketsStarted_ = false;  // each session holds a start of the socket library
};

// The record a thread holds while it calls on a session or is bound to it. Its state goes
// at destruction; the record itself (id, lock) lives on until the last thread that holds
// it lets go, so that a late caller finds "destroyed" instead of freed memory.
class Session {
 public:
  explicit Session(std::uint32_t id) : id_(id), state_(std::make_unique<SessionState>()) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::uint32_t Id() const { return id_; }
  api::ReentrantLock& Lock() { return lock_; }
  // Null once the session is destroyed. Read with Lock() held.
  SessionState* State() { return state_.get(); }
  // Takes the state away (with Lock() held); the caller frees it.
  std::unique_ptr<SessionState> TakeState() { return std::move(state_); }

  // Holders: the registry while the id is live, each bound thread, each running call.
  void Retain() { holders_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  ~Session() = default;  // through Release only

  const std::uint32_t id_;
  api::ReentrantLock lock_;
  std::unique_ptr<SessionState> state_;
  std::atomic<std::uint32_t> holders_{1};
};

// The default session: made on first use and never destroyed (see the definition).
Session& DefaultSession();

// The session the calling thread's calls act on: the one it selected, else the default.
Session& BoundSession();

// Runs one exported call on the calling thread's session: holds the session (so that it
// outlives the call) and its lock, and makes its state the one Active() returns. Live()
// is false when the session was destroyed; the call must then touch nothing.
class CallScope {
 public:
  CallScope();
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  bool Live() const { return state_ != nullptr; }
  SessionState* State() const { return state_; }
  Session& OfSession() const { return *session_; }
  // The call on this thread that this one runs inside (an exported function built on
  // another, or a call from a progress callback), or null.
  const CallScope* Outer() const { return outer_; }

 private:
  Session* session_;
  SessionState* state_;
  const CallScope* outer_;
};

// The state of the session whose call runs on this thread. Only inside a CallScope that
// is Live().
SessionState& Active();

// The default session's state, for tests and tools in this repository that reach below
// the C interface from one thread.
inline SessionState& DefaultState() { return *DefaultSession().State(); }

}  // namespace kx::session
