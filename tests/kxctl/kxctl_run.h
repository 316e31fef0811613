// Runs the built kxctl program and hands back its exit code and output.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/sim_session.h"

namespace kx::test {

struct KxctlRun {
  int code = -1;
  std::string out;
  std::string err;
};

KxctlRun RunKxctl(const std::vector<std::string>& args);
// As RunKxctl with standard error on a pseudo-terminal (stdout still captured apart).
KxctlRun RunKxctlOnTerminal(const std::vector<std::string>& args);
// stdout parsed as JSON; a parse failure fails the test and gives null.
nlohmann::json JsonOf(const KxctlRun& run);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// A simulator in the test process that kxctl, in its own process, talks to with --host.
class KxctlTest : public SimSession {
 protected:
  // The connection options that reach this test's simulator.
  std::vector<std::string> Connect() const { return {"--host", Address(), "--local-port", "0"}; }
  // RunKxctl with Connect() in front of `args`.
  KxctlRun Run(const std::vector<std::string>& args) const;
  TempDir temp_;
};

}  // namespace kx::test
