#include "platform/pseudo_terminal.h"

namespace kx::platform {

// Windows has no pseudo-terminals: serial tests there run against real or mapped COM ports.
std::unique_ptr<PseudoTerminal> OpenPseudoTerminal() { return nullptr; }

}  // namespace kx::platform
