#include "session/session.h"

#include <memory>
#include <utility>

#include "link/serial_opener.h"
#include "platform/socket.h"
#include "session/thread_binding.h"

namespace kx::session {

using detail::tCalls;

namespace {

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

constinit thread_local detail::ThreadCalls detail::tCalls;

SessionState::SessionState() : writer_(link_), updater_(link_) {
  socketsStarted_ = platform::StartSocketLibrary() == 0;
  link_.SetSerialOpener(std::make_unique<link::PlatformSerialOpener>());
}

SessionState::~SessionState() {
  link_.CloseLink();
  if (socketsStarted_) platform::StopSocketLibrary();
}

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

}  // namespace kx::session
