// Builders for the files these tests feed the library: update files, font files and
// raw images, all written in the scrambled form the library reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace kx::test {

using Bytes = std::vector<std::uint8_t>;

// A header for `body` with a correct size and sum, made for one board.
inline wire::UpdateHeader HeaderFor(const Bytes& body, std::uint32_t imageKind, std::uint32_t boardId = 0x2F31) {
  wire::UpdateHeader h = wire::DefaultUpdateHeader();
  h.fileSize = static_cast<std::uint32_t>(wire::kUpdateHeaderSize + body.size());
  h.bodySum = wire::ByteSum(body);
  h.imageKind = imageKind;
  h.boardIds.fill(0);
  h.boardIds[0] = boardId;
  h.boardIdCount = 1;
  return h;
}

// The clear bytes of an update file.
inline Bytes ClearUpdateFile(const wire::UpdateHeader& header, const Bytes& body) {
  Bytes file = wire::EncodeUpdateHeader(header);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline Bytes FileScrambled(Bytes clear) {
  wire::FileScramble(clear);
  return clear;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  platform::OutputFile out;
  ASSERT_TRUE(out.Create(path)) << path;
  ASSERT_TRUE(out.Write(bytes));
  ASSERT_TRUE(out.Close());
}

inline void WriteUpdateFile(const std::string& path, const wire::UpdateHeader& header, const Bytes& body) {
  WriteBytes(path, FileScrambled(ClearUpdateFile(header, body)));
}

// Bytes that vary from position to position, so that misplaced copies show.
inline Bytes Pattern(std::size_t n, std::uint32_t seed = 7) {
  Bytes out(n);
  std::uint32_t x = seed;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return out;
}

// One clear FontRecord: four leading bytes, 32 glyph bytes, and their sum (or `sum`).
inline Bytes FontRecord(std::uint8_t glyphSeed, std::optional<std::uint32_t> sum = std::nullopt) {
  Bytes r(wire::kFontRecordSize, 0);
  r[0] = 0xAA;
  r[3] = 0x55;
  for (std::size_t i = 0; i < wire::kFontGlyphSize; ++i)
    r[wire::kFontGlyphOffset + i] = static_cast<std::uint8_t>(glyphSeed + 7 * i);
  const std::uint32_t s = wire::ByteSum(std::span(r).subspan(wire::kFontGlyphOffset, wire::kFontGlyphSize));
  wire::WriteLe32(r.data() + wire::kFontSumOffset, sum.value_or(s));
  return r;
}

// A clear font file: the count, then the records.
inline Bytes ClearFontFile(std::uint32_t count, const std::vector<Bytes>& records) {
  Bytes file(wire::kFontCountSize);
  wire::WriteLe32(file.data(), count);
  for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
  return file;
}

inline std::vector<Bytes> FontRecords(std::uint32_t count) {
  std::vector<Bytes> records;
  for (std::uint32_t k = 0; k < count; ++k) records.push_back(FontRecord(static_cast<std::uint8_t>(k * 13 + 1)));
  return records;
}

}  // namespace kx::test
