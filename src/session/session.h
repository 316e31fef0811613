// A session: everything the library keeps between calls for one controller, and the lock
// that serialises the calls on it. The process has one default session (id 0), which is
// what a host that never selects another uses; hosts that drive several controllers make
// one session each, and calls on different sessions run side by side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "session/reentrant_lock.h"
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
  ReentrantLock& Lock() { return lock_; }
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
  ReentrantLock lock_;
  std::unique_ptr<SessionState> state_;
  std::atomic<std::uint32_t> holders_{1};
};

inline Session& DefaultSession() {
  // Deliberately never destroyed: a host's other threads may still be inside a call when
  // main returns, and exit-time destructors would free the link and the lock under them.
  // The process's end releases the sockets and handles.
  static Session* const session = new Session(0);
  return *session;
}

class CallScope;

namespace detail {
// What the calling thread has selected and the calls it is inside: plain pointers, so that
// the thread's storage needs no constructor or destructor and every call reaches it with
// a plain load.
struct ThreadCalls {
  Session* bound = nullptr;  // null: the default session
  const CallScope* innermost = nullptr;
};
extern constinit thread_local ThreadCalls tCalls;
}  // namespace detail

// The session the calling thread's calls act on: the one it selected, else the default.
inline Session& BoundSession() {
  Session* bound = detail::tCalls.bound;
  return bound != nullptr ? *bound : DefaultSession();
}

// Runs one exported call on the calling thread's session: holds the session (so that it
// outlives the call) and its lock, and makes its state the one Active() returns. Live()
// is false when the session was destroyed; the call must then touch nothing.
class CallScope {
 public:
  [[gnu::always_inline]] inline CallScope();
  [[gnu::always_inline]] inline ~CallScope();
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

// Inline: every exported call passes through here, and composing hosts make millions.
inline CallScope::CallScope() : session_(&BoundSession()), state_(nullptr), outer_(detail::tCalls.innermost) {
  // The thread's binding keeps the session alive while it waits for the lock; the call's
  // own hold keeps it alive even if the thread selects another session inside the call
  // (from a progress callback). The default session lives for ever.
  session_->Lock().lock();
  if (session_->Id() != 0) session_->Retain();
  state_ = session_->State();
  detail::tCalls.innermost = this;
}

inline CallScope::~CallScope() {
  detail::tCalls.innermost = outer_;
  session_->Lock().unlock();
  if (session_->Id() != 0) session_->Release();
}

// The state of the session whose call runs on this thread. Only inside a CallScope that
// is Live().
inline SessionState& Active() { return *detail::tCalls.innermost->State(); }

// The default session's state, for tests and tools in this repository that reach below
// the C interface from one thread.
inline SessionState& DefaultState() { return *DefaultSession().State(); }

}  // namespace kx::session
