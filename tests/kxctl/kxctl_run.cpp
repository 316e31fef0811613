#include "kxctl_run.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kx::test {

namespace {

// Inside single quotes the shell expands nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

KxctlRun RunKxctl(const std::vector<std::string>& args) {
  TempDir capture;
  std::string command = Quoted(KXCTL_PATH);
  for (const auto& a : args) {
    command += ' ';
    command += Quoted(a);
  }
  command += " >" + Quoted(capture.File("out")) + " 2>" + Quoted(capture.File("err")) + " </dev/null";
  const int status = std::system(command.c_str());
  KxctlRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(capture.File("out"));
  run.err = ReadText(capture.File("err"));
  return run;
}

KxctlRun RunKxctlOnTerminal(const std::vector<std::string>& args) {
  TempDir capture;
  const std::string outPath = capture.File("out");
  std::vector<std::string> argv = {KXCTL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  // These pointers reach into the strings of argv, which must not change until execv has used
  // them.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) {
    ADD_FAILURE() << "forkpty failed";
    return {};
  }
  if (child == 0) {
    // Standard output to a file, standard error stays on the terminal.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit ends the forked copy without running the test process's exit handlers or flushing its
    // buffers.
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  KxctlRun run;
  char buffer[4096];
  // The terminal is drained before waitpid, since a child blocked on a full terminal would never
  // exit.
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(outPath);
  return run;
}

nlohmann::json JsonOf(const KxctlRun& run) {
  auto parsed = nlohmann::json::parse(run.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << run.out;
  return parsed.is_discarded() ? nlohmann::json() : parsed;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

KxctlRun KxctlTest::Run(const std::vector<std::string>& args) const {
  auto all = Connect();
  all.insert(all.end(), args.begin(), args.end());
  return RunKxctl(all);
}

}  // namespace kx::test
