// A job file stored as a named document and proved by the library's read-back.
#pragma once

#include <cstdint>
#include <string>

namespace kxctl {

struct VerifiedSend {
  std::uint32_t frames = 0;    // the job's frames, the end command's included
  std::uint32_t attempts = 0;  // attempts begun; the last one stored the proven copy
};

// KX_DownloadJobFile with a progress bar; throws LibraryFailure with the status's meaning.
VerifiedSend SendJobFileVerified(const std::string& path, const std::string& name, std::uint32_t attempts);

}  // namespace kxctl
