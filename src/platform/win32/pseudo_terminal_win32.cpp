#include "platform/pseudo_terminal.h"

namespace kx::platform {

// Windows has no pseudo-terminals: its serial tests use COM ports mapped by the test command.
bool PseudoTerminalsExist() { return false; }

std::unique_ptr<PseudoTerminal> OpenPseudoTerminal() { return nullptr; }

}  // namespace kx::platform
