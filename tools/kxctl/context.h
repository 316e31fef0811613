// What every command shares: the connection options, the output form, the chosen action.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "connection.h"

namespace kxctl {

using Json = nlohmann::ordered_json;

struct Context {
  ConnectionOptions connection;
  // Every --host given; two or more make status and info poll them all.
  std::vector<std::string> hosts;
  bool json = false;
  // Set by the subcommand that was chosen; run once the whole command line is parsed.
  std::function<void()> action;
  // The values the parser fills for each command, kept as long as the context.
  std::vector<std::shared_ptr<void>> owned;

  template <typename T>
  T& Own(T initial = T{}) {
    auto value = std::make_shared<T>(std::move(initial));
    owned.push_back(value);
    return *value;
  }
};

// Registers `command` to run `body` once parsing is done.
void OnRun(CLI::App* command, Context& context, std::function<void()> body);

// Prints `data` as JSON with --json, else calls `human`.
void Emit(const Context& context, const Json& data, const std::function<void()>& human);

// Command groups, one file each.
void AddIdentityCommands(CLI::App& app, Context& context);
void AddMotionCommands(CLI::App& app, Context& context);
void AddDocsCommands(CLI::App& app, Context& context);
void AddJobCommands(CLI::App& app, Context& context);
void AddParamsCommands(CLI::App& app, Context& context);
void AddServiceCommands(CLI::App& app, Context& context);
void AddUpdateCommands(CLI::App& app, Context& context);
void AddDemoCommand(CLI::App& app, Context& context);

}  // namespace kxctl
