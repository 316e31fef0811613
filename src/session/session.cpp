#include "session/session.h"

#include <memory>
#include <utility>

#include "link/serial_opener.h"
#include "platform/socket.h"
#include "session/thread_binding.h"

namespace kx::session {
namespace {

// What the calling thread has selected and the calls it is inside. Plain pointers, so that
// the thread-local storage needs no destructor of its own (see BindThread).
struct ThreadCalls {
  Session* bound = nullptr;  // null: the default session
  const CallScope* innermost = nullptr;
};
thread_local ThreadCalls tCalls;

// Lets the binding go when its thread ends.
struct BindingRelease {
  BindingRelease() = default;
  BindingRelease(const BindingRelease&) = delete;
  BindingRelease& operator=(const BindingRelease&) = delete;
  ~BindingRelease() {
    if (Session* s = std::exchange(tCalls.bound, nullptr)) s->Release();
  }
};

}  // namespace

SessionState::SessionState() : writer_(link_), updater_(link_) {
  socketsStarted_ = platform::StartSocketLibrary() == 0;
  link_.SetSerialOpener(std::make_unique<link::PlatformSerialOpener>());
}

SessionState::~SessionState() {
  link_.CloseLink();
  if (socketsStarted_) platform::StopSocketLibrary();
}

Session& DefaultSession() {
  // Deliberately never destroyed: a host's other threads may still be inside a call when
  // main returns, and exit-time destructors would free the link and the lock under them.
  // The process's end releases the sockets and handles.
  static Session* const session = new Session(0);
  return *session;
}

Session& BoundSession() { return tCalls.bound != nullptr ? *tCalls.bound : DefaultSession(); }

void BindThread(Session* session) {
  // Constructed on the first binding, so that the thread's end lets its binding go.
  thread_local BindingRelease release;
  static_cast<void>(release);
  Session* former = std::exchange(tCalls.bound, session);
  if (former != nullptr) former->Release();
}

bool InCallOn(const Session& session) {
  for (const CallScope* c = tCalls.innermost; c != nullptr; c = c->Outer())
    if (&c->OfSession() == &session) return true;
  return false;
}

CallScope::CallScope() : session_(&BoundSession()), state_(nullptr), outer_(tCalls.innermost) {
  // The default session lives for ever; any other must outlive this call even if the
  // thread selects another one inside it (from a progress callback).
  const bool hold = session_->Id() != 0;
  if (hold) session_->Retain();
  try {
    session_->Lock().lock();
  } catch (...) {
    if (hold) session_->Release();
    throw;
  }
  state_ = session_->State();
  tCalls.innermost = this;
}

CallScope::~CallScope() {
  tCalls.innermost = outer_;
  session_->Lock().unlock();
  if (session_->Id() != 0) session_->Release();
}

SessionState& Active() { return *tCalls.innermost->State(); }

}  // namespace kx::session
