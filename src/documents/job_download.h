// The start of a download (the name block) and the related-file command. The job's own
// bytes follow through the composer or KX_WritePort; the library keeps no download state.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/link.h"

namespace kx::documents {

class JobDownload {
 public:
  explicit JobDownload(link::Link& link) : link_(link) {}

  // 1 for an empty name, or one too long for one UDP frame (nothing sent); else the send
  // status (0, 1, 2, 4).
  std::uint32_t StrtDownFile(std::string_view name);
  // Send status of D8 70.
  std::uint32_t DownRelateFile();

 private:
  link::Link& link_;
};

}  // namespace kx::documents
