#include "kxctl_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kx::test {

namespace {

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
  for (const auto& a : args) command += " " + Quoted(a);
  command += " >" + Quoted(capture.File("out")) + " 2>" + Quoted(capture.File("err")) + " </dev/null";
  const int status = std::system(command.c_str());
  KxctlRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(capture.File("out"));
  run.err = ReadText(capture.File("err"));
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
