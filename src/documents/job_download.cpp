#include "documents/job_download.h"

#include "wire/document_messages.h"
#include "wire/frame.h"

namespace kx::documents {

std::uint32_t JobDownload::StrtDownFile(std::string_view name) {
  if (name.empty()) return 1;
  // The block must fit one datagram: a longer one would overrun the frame.
  const bool udp = link_.IsOpen() && !link_.IsByteStream();
  if (udp && name.size() + wire::kNameBlockExtra > wire::kMaxUdpPayload) return 1;
  return link_.SendClear(wire::BuildNameBlock(name));
}

std::uint32_t JobDownload::DownRelateFile() { return link_.SendClear(wire::kRelateFileCommand); }

}  // namespace kx::documents
