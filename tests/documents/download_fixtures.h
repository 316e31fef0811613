// Shared pieces of the verified download tests: the 30 KB job of the figures, job files on
// disk, and a record of the progress calls.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document_fixtures.h"

namespace kx::test {

// About 30 KB of job: 16 frames of whole commands and the end command.
inline JobBytes ThirtyKilobyteJob() {
  JobBytes job;
  job.Add(wire::JobCommandId::kStartProcess, {}).Add(wire::JobCommandId::kMoveAbs, {0, 0}).Lines(6140).End();
  return job;
}

inline std::string WriteFile(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir.File(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return path;
  if (!bytes.empty()) {
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
  return path;
}

// Every progress call, in order; `onCall` runs after each is recorded.
struct ProgressLog {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  std::function<void(std::uint32_t sent, std::uint32_t total)> onCall;

  void Record(std::uint32_t sent, std::uint32_t total) {
    calls.emplace_back(sent, total);
    if (onCall) onCall(sent, total);
  }
  // How many attempts began: each starts again at 0.
  std::size_t Starts() const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.first == 0 ? 1 : 0;
    return n;
  }
  static void KX_CALL Callback(std::uint32_t sent, std::uint32_t total, void* user) {
    static_cast<ProgressLog*>(user)->Record(sent, total);
  }
};

}  // namespace kx::test
