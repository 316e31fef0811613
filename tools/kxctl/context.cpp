/*
 * Parks the chosen command's body in the shared context and picks between JSON and readable
 * output.
 */
#include "context.h"

#include <cstdio>

namespace kxctl {

void OnRun(CLI::App* command, Context& context, std::function<void()> body) {
  // Holds the context by reference, so it must outlive the parser.
  command->callback([&context, body = std::move(body)] { context.action = body; });
}

void Emit(const Context& context, const Json& data, const std::function<void()>& human) {
  if (context.json)
    std::printf("%s\n", data.dump(2).c_str());
  else
    human();
}

}  // namespace kxctl
