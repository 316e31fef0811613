// The calling thread's selection of a session, for the registry.
#pragma once

#include "session/session.h"

namespace kx::session {

// Binds the calling thread to `session` (null: the default session), taking over one
// hold of it, and lets the former binding go.
void BindThread(Session* session);

// True while the calling thread is inside a call on `session`.
bool InCallOn(const Session& session);

}  // namespace kx::session
