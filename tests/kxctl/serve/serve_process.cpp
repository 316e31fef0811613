/*
 * Runs kxctl serve as a child process and holds the helpers the tests use to talk to it. The
 * constructor sends the child's stdout into a pipe and its stderr into a temporary file, then
 * waits for the first line, which tells the address. Client and ReadEventStream connect to the
 * host and port taken from that line. StopAndOutput ends the child and collects what it wrote, and
 * the destructor calls it too.
 */
#include "serve/serve_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "kxctl_run.h"

namespace kx::test {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One line from `fd`, waiting at most `limit` in all.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return line;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return line;
    char c = 0;
    // One byte at a time, so nothing behind the newline is taken from the pipe; StopAndOutput
    // reads the rest later. End of file returns what has come so far.
    if (read(fd, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

}  // namespace

ServeProcess::ServeProcess(const std::vector<std::string>& args, const std::vector<std::string>& serveArgs) {
  std::vector<std::string> argv = {KXCTL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("serve");
  argv.insert(argv.end(), serveArgs.begin(), serveArgs.end());
  std::vector<char*> cargs;
  // These pointers lead into the strings of argv, which must not change from here until execv.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  const std::string errPath = temp_.File("err");
  pid_ = fork();
  if (pid_ == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit and not exit, so the child does not run the test program's exit handlers or flush its
    // copied buffers.
    if (err < 0 || dup2(pipeFds[1], STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    close(pipeFds[0]);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  // The parent must give up its write end, or reading the pipe would never reach end of file after
  // the child is gone.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  firstLine_ = ReadLine(out_, std::chrono::seconds(10));
  const std::string prefix = "kxctl serve: http://";
  // On failure the address stays unset, but pid_ and out_ are already stored, so the destructor
  // still ends the child.
  if (firstLine_.compare(0, prefix.size(), prefix) != 0) {
    ADD_FAILURE() << "kxctl serve did not start: " << firstLine_ << ReadText(errPath);
    return;
  }
  url_ = firstLine_.substr(std::string("kxctl serve: ").size());
  const std::string rest = url_.substr(std::string("http://").size());
  const auto colon = rest.rfind(':', rest.find('/'));
  host_ = rest.substr(0, colon);
  port_ = static_cast<std::uint16_t>(std::stoul(rest.substr(colon + 1)));
}

ServeProcess::~ServeProcess() { StopAndOutput(); }

httplib::Client ServeProcess::Client() const {
  httplib::Client client(host_, port_);
  client.set_connection_timeout(5);
  client.set_read_timeout(20);
  return client;
}

// A second call skips both the signal and the pipe, since pid_ and out_ are -1 by then, and
// returns only the first line and stderr.
std::string ServeProcess::StopAndOutput() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::string rest;
  if (out_ >= 0) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out_, buffer, sizeof buffer)) > 0) rest.append(buffer, static_cast<std::size_t>(n));
    close(out_);
    out_ = -1;
  }
  return firstLine_ + "\n" + rest + ReadText(temp_.File("err"));
}

// A plain socket, because the stream has no end of its own and reading must stop after the given
// duration. Only what follows the response headers is returned.
std::string ReadEventStream(const ServeProcess& server, std::chrono::milliseconds duration) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.Port());
  inet_pton(AF_INET, server.Host().c_str(), &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    ADD_FAILURE() << "cannot connect to " << server.Origin();
    return {};
  }
  const std::string request = "GET /api/events HTTP/1.1\r\nHost: " + server.Host() + ":" +
                              std::to_string(server.Port()) + "\r\nAccept: text/event-stream\r\n\r\n";
  if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) ADD_FAILURE() << "send";
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + duration;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[8192];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  const auto body = received.find("\r\n\r\n");
  EXPECT_NE(received.find("Content-Type: text/event-stream"), std::string::npos) << received.substr(0, 300);
  return body == std::string::npos ? std::string() : received.substr(body + 4);
}

std::string DemoJobFile(const TempDir& dir) {
  const KxctlRun run = RunKxctl({"demo", "--out", dir.Path()});
  EXPECT_EQ(run.code, 0) << run.err;
  return dir.File("demo-job.u");
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kx::test
