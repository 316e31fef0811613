// The page's files, built into the binary: the server answers only with these.
#pragma once

#include <cstddef>
#include <string_view>

namespace kxctl::serve {

struct Asset {
  const char* path;  // "/index.html"
  const char* type;  // the Content-Type
  const unsigned char* data;
  std::size_t size;
};

extern const Asset kAssets[];
extern const std::size_t kAssetCount;

// The asset served at `path` ("/" is the page), or null: paths are looked up in the
// table, never turned into file names.
const Asset* FindAsset(std::string_view path);

}  // namespace kxctl::serve
