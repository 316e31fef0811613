// Writes a firmware update file for the .NET binding's tests, in the library's own format:
//   kx_write_update_file PATH BOARD_ID BODY_BYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "wire/file_scramble.h"
#include "wire/update_formats.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kx_write_update_file PATH BOARD_ID BODY_BYTES\n");
    return 2;
  }
  const auto boardId = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
  std::vector<std::uint8_t> body(std::strtoul(argv[3], nullptr, 0));
  std::uint32_t x = 7;
  for (auto& b : body) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  kx::wire::UpdateHeader header = kx::wire::DefaultUpdateHeader();
  header.fileSize = static_cast<std::uint32_t>(kx::wire::kUpdateHeaderSize + body.size());
  header.bodySum = kx::wire::ByteSum(body);
  header.imageKind = 8;  // a transfer image of the body's own length
  header.boardIds.fill(0);
  header.boardIds[0] = boardId;
  header.boardIdCount = 1;
  std::vector<std::uint8_t> file = kx::wire::EncodeUpdateHeader(header);
  file.insert(file.end(), body.begin(), body.end());
  kx::wire::FileScramble(file);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return out.good() ? 0 : 1;
}
