#include "session/registry.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "session/session.h"
#include "session/thread_binding.h"

namespace kx::session {
namespace {

// Held only to look an id up or to change the table, never across a call or a wait on a
// link, so that sessions never wait on each other.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, Session*> live;  // null: being made
  std::uint32_t next = 1;                            // 0 once every id has been given out
};

Registry& TheRegistry() {
  // Never destroyed, as the default session: threads may still call in at exit.
  static Registry* const registry = new Registry;
  return *registry;
}

// The live session of `id`, or null.
Session* Find(Registry& r, std::uint32_t id) {
  const auto it = r.live.find(id);
  if (it == r.live.end() || it->second == nullptr) return nullptr;
  return it->second;
}

}  // namespace

std::uint32_t Create(std::uint32_t* id) {
  if (id == nullptr) return kSessionRefused;
  Registry& r = TheRegistry();
  std::uint32_t given = 0;
  {
    const std::lock_guard<std::mutex> hold(r.mutex);
    if (r.live.size() >= kSessionLimit || r.next == 0) return kSessionRefused;
    given = r.next++;
    r.live.emplace(given, nullptr);
  }
  // Made outside the registry's lock: another thread's lookups need not wait for it.
  Session* session = nullptr;
  try {
    session = new Session(given);
  } catch (...) {
    session = nullptr;  // out of memory: refused below
  }
  const std::lock_guard<std::mutex> hold(r.mutex);
  if (session == nullptr) {
    r.live.erase(given);
    return kSessionRefused;
  }
  r.live[given] = session;
  *id = given;
  return kSessionOk;
}

std::uint32_t Use(std::uint32_t id) {
  if (id == 0) {
    BindThread(nullptr);
    return kSessionOk;
  }
  Registry& r = TheRegistry();
  Session* session = nullptr;
  {
    const std::lock_guard<std::mutex> hold(r.mutex);
    session = Find(r, id);
    if (session == nullptr) return kSessionRefused;
    session->Retain();
  }
  BindThread(session);
  return kSessionOk;
}

std::uint32_t Current(std::uint32_t* id) {
  if (id == nullptr) return kSessionRefused;
  *id = BoundSession().Id();
  return kSessionOk;
}

std::uint32_t Destroy(std::uint32_t id) {
  if (id == 0) return kSessionRefused;
  Registry& r = TheRegistry();
  Session* session = nullptr;
  {
    const std::lock_guard<std::mutex> hold(r.mutex);
    session = Find(r, id);
    // From inside a call on it (a progress callback) the call could not finish first.
    if (session == nullptr || InCallOn(*session)) return kSessionRefused;
    r.live.erase(id);
  }
  std::unique_ptr<SessionState> state;
  {
    // Waits for the call that runs on it; every later call finds no state.
    const std::lock_guard<ReentrantLock> hold(session->Lock());
    state = session->TakeState();
  }
  state.reset();  // closes the link; no call can reach the state any more
  session->Release();  // the registry's hold
  return kSessionOk;
}

}  // namespace kx::session
