// Small job files built from clear bytes for the reader's tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "kxlib.h"
#include "support/byte_builders.h"
#include "support/sim_session.h"
#include "wire/packing.h"
#include "wire/scramble.h"

namespace kx::test {

inline void WriteRaw(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes Scrambled(Bytes clear) {
  wire::LinkScramble(clear);
  return clear;
}

inline Bytes Unscrambled(Bytes scrambled) {
  wire::LinkUnscramble(scrambled);
  return scrambled;
}

// Writes a job file holding `clear` (scrambled as every job file is).
inline void WriteJob(const std::string& path, const Bytes& clear) { WriteRaw(path, Scrambled(clear)); }

inline Bytes ReadJob(const std::string& path) { return Unscrambled(ReadRaw(path)); }

// Every item of the loaded list, walked from the first.
inline std::vector<KX_JobDataItem> AllItems() {
  std::vector<KX_JobDataItem> items;
  KX_JobDataItem item{};
  if (KX_UFile_GetFirstData(&item) != 0) return items;
  do items.push_back(item);
  while (KX_UFile_GetNextData(&item) == 0);
  return items;
}

inline const Bytes kStart = {0xD8, 0x00};
inline const Bytes kEnd = {0xD7};

}  // namespace kx::test
