// Composing a job into a file through the exported functions and reading back its clear
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kxlib.h"
#include "platform/files.h"
#include "support/byte_builders.h"
#include "support/sim_session.h"
#include "wire/append.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::test {

inline Bytes ReadClear(const std::string& path) {
  auto data = platform::ReadWholeFile(path);
  if (!data) return {};
  wire::LinkUnscramble(*data);
  return *data;
}

// The end every job file gets: the length register (800) with `millimetres` twice, then D7.
inline Bytes JobTail(std::uint32_t millimetres) {
  const auto v = wire::PackValueU(millimetres);
  Bytes tail = {0xDA, 0x01, 0x06, 0x20};
  for (int i = 0; i < 2; ++i) wire::AppendBytes(tail, v);
  tail.push_back(0xD7);
  return tail;
}

struct Composed {
  std::uint32_t status = 0;  // what the calls returned
  Bytes body;                // the clear bytes before the job's tail
  Bytes tail;                // the length register and the end
};

// Starts a job file, runs `calls`, ends the job and cuts its clear bytes into body and
// tail (the last 15 bytes).
inline Composed ComposeFile(const std::function<std::uint32_t()>& calls) {
  TempDir dir;
  const std::string path = dir.File("job.u");
  Composed out;
  EXPECT_EQ(KX_StrtWFile(path.c_str()), 0u);
  out.status = calls();
  EXPECT_EQ(KX_wSetFileEnd(), 0u);
  Bytes clear = ReadClear(path);
  EXPECT_GE(clear.size(), 15u);
  if (clear.size() >= 15) {
    out.tail.assign(clear.end() - 15, clear.end());
    clear.resize(clear.size() - 15);
  }
  out.body = std::move(clear);
  return out;
}

}  // namespace kx::test
