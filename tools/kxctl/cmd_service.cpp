// counters and log: the controller's service records.
#include "context.h"
#include "service.h"

namespace kxctl {

void AddServiceCommands(CLI::App& app, Context& context) {
  OnRun(app.add_subcommand("counters", "service counters: times, runs, errors, travel per axis"), context,
        [&context] {
          // Opens the link that ReadCounters relies on without being handed it, and keeps it open
          // until the handler returns.
          Session session(context.connection);
          const Json counters = ReadCounters();
          Emit(context, counters, [&] { PrintCounters(counters); });
        });

  // The 10 must be in place before capture_default_str() runs, since that call copies the current
  // value into the help text. The range check applies to what the user types.
  auto& last = context.Own<unsigned>(10);
  auto* log = app.add_subcommand("log", "the event log: the entries before its position, newest first");
  log->add_option("--last", last, "how many entries (1..256)")->check(CLI::Range(1, 256))->capture_default_str();
  OnRun(log, context, [&context, &last] {
    Session session(context.connection);
    const Json entries = ReadLogEntries(last);
    Emit(context, entries, [&] { PrintLog(entries); });
  });
}

}  // namespace kxctl
