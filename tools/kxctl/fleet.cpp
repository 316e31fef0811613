/*
 * Polls several controllers in parallel and prints one row for each. PollFleet gives every host a
 * thread, PollOne gives that thread a library session and a Session within it, and EmitFleet
 * prints the collected rows. A controller's failure travels as an "error" entry in its row, so one
 * dead host does not spoil the others' results.
 */
#include "fleet.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "failure.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// The controller's row, read on the calling thread through a session of its own.
Json PollOne(ConnectionOptions options, const std::string& host, const std::function<Json(const Session&)>& read) {
  options.host = host;
  // Each session binds a local port of its own: one fixed port cannot serve them all.
  options.localPort = 0;
  std::uint32_t id = 0;
  if (KX_SessionCreate(&id) != 0) return Json{{"peer", host}, {"error", "no session left in the library"}};
  Json row;
  // Failures become a row here because an exception leaving a std::thread's function would
  // terminate the program.
  try {
    Check("KX_SessionUse", KX_SessionUse(id));
    // Built after KX_SessionUse, so its calls act on this library session. Its scope ends with the
    // try block, which closes the link before the session is released and destroyed below.
    const Session session(options);
    row = Json{{"peer", host}};
    row.update(read(session));
  } catch (const std::exception& e) {
    // Replaces the row as a whole, so no half-read values stand beside the error.
    row = Json{{"peer", host}, {"error", e.what()}};
  }
  KX_SessionUse(0);
  KX_SessionDestroy(id);
  return row;
}

}  // namespace

void ValidateFleet(const ConnectionOptions& options, const std::vector<std::string>& hosts) {
  if (hosts.size() < 2) return;
  if (options.sim || options.serial || options.usb)
    throw UsageError("several --host reach controllers on the network; leave out --sim, --serial and --usb");
  if (options.localPort && *options.localPort != 0)
    throw UsageError("--local-port names one port; several controllers need one each (leave it out)");
}

std::vector<Json> PollFleet(const ConnectionOptions& options, const std::vector<std::string>& hosts,
                            const std::function<Json(const Session&)>& read) {
  // Sized before the threads start: each writes only its own element, which needs no lock and
  // keeps the order of the hosts.
  std::vector<Json> rows(hosts.size());
  std::vector<std::thread> threads;
  threads.reserve(hosts.size());
  // `i` is captured by value because the loop changes it; the captured references stay valid since
  // the threads are joined before returning.
  for (std::size_t i = 0; i < hosts.size(); ++i)
    threads.emplace_back([&, i] { rows[i] = PollOne(options, hosts[i], read); });
  for (auto& t : threads) t.join();
  return rows;
}

void EmitFleet(const Context& context, const std::vector<Json>& rows,
               const std::vector<std::pair<std::string, std::function<std::string(const Json&)>>>& columns) {
  std::size_t failed = 0;
  for (const auto& row : rows)
    if (row.contains("error")) ++failed;
  if (context.json) {
    std::printf("%s\n", Json(rows).dump(2).c_str());
  } else {
    Row header{"peer"};
    for (const auto& column : columns) header.push_back(column.first);
    header.emplace_back("error");
    std::vector<Row> table;
    for (const auto& row : rows) {
      Row cells{row["peer"].get<std::string>()};
      const bool ok = !row.contains("error");
      // A failed row lacks the keys that the column functions look up, so they are not called for
      // it.
      for (const auto& column : columns) cells.push_back(ok ? column.second(row) : "-");
      cells.push_back(ok ? "" : row["error"].get<std::string>());
      table.push_back(std::move(cells));
    }
    PrintTable(header, table);
  }
  // Thrown after printing, so the rows that were read are still shown.
  if (failed > 0)
    throw ToolFailure(std::to_string(failed) + " of " + std::to_string(rows.size()) + " controllers failed");
}

}  // namespace kxctl
