// Firmware update files against arbitrary bytes: the file check, the board check and
// the transfer image build. Input: a mode byte, a little-endian 16-bit length L, L bytes
// laid over the start of a default clear header, then the body. Mode bit 0 repairs the
// header (its size, a board count of 1..50, a known image kind, the file size and the
// body sum, and a whole-form body of its required length), so that mutations reach
// the checks behind those; bit 1 leaves the header short of its full size; bits 2..7
// pick the board id the board check is given (0: none could be read).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "kxlib.h"
#include "link/link.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_files.h"
#include "support/recording_transport.h"
#include "update/transfer_image.h"
#include "update/update_file.h"
#include "update/updater.h"
#include "wire/scramble.h"
#include "wire/file_scramble.h"
#include "wire/update_formats.h"

namespace {

using kx::fuzz::Expect;
using kx::fuzz::ExpectStatus;
namespace wire = kx::wire;

constexpr std::size_t kImageKindAt = offsetof(wire::UpdateHeader, imageKind);

void Repair(std::vector<std::uint8_t>& clear) {
  wire::UpdateHeader h = wire::DecodeUpdateHeader(
      std::span<const std::uint8_t, wire::kUpdateHeaderSize>(clear.data(), wire::kUpdateHeaderSize));
  h.headerSize = wire::kUpdateHeaderSize;
  h.boardIdCount = 1 + h.boardIdCount % kx::update::kMaxValidBoardIdCount;
  const wire::TransferKind* kind = wire::FindTransferKind(h.imageKind);
  if (kind == nullptr) {
    kind = &wire::kTransferKinds[h.imageKind % std::size(wire::kTransferKinds)];
    h.imageKind = kind->imageKind;
  }
  if (kind->form == wire::ImageForm::kWhole) clear.resize(wire::kUpdateHeaderSize + kind->areaSize, 0);
  const auto body = std::span<const std::uint8_t>(clear).subspan(wire::kUpdateHeaderSize);
  h.fileSize = static_cast<std::uint32_t>(clear.size());
  h.bodySum = wire::ByteSum(body);
  const auto head = wire::EncodeUpdateHeader(h);
  std::copy(head.begin(), head.end(), clear.begin());
}

// The upgrade over a line that takes everything: sent exactly when an image can be
// built, and then what went out is that image, in pieces of at most 1024 bytes.
void CheckUpgrade(const std::string& path, const std::optional<std::vector<std::uint8_t>>& image) {
  std::vector<std::uint8_t> sent;
  kx::link::Link link;
  auto transport = std::make_unique<kx::fuzz::RecordingTransport>(sent);
  const auto* line = transport.get();
  link.AttachTransport(std::move(transport));
  kx::fuzz::NoPause noPause;
  kx::update::Updater updater(link, noPause);
  const auto status = updater.Upgrade(path);
  ExpectStatus("KX_Upgrade", status, {0, 2});
  Expect((status == 0) == image.has_value(), "KX_Upgrade", "sent without an image, or not sent with one", status);
  if (status != 0) return;
  wire::LinkUnscramble(sent);
  Expect(sent == *image, "KX_Upgrade", "what went out is not the transfer image", sent.size());
  Expect(line->LargestFrame() <= wire::kTransferPieceSize, "KX_Upgrade", "a piece above 1024 bytes",
         line->LargestFrame());
}

void CheckTransferImage(const std::string& path, const std::vector<std::uint8_t>& clear, bool repaired) {
  const auto image = kx::update::BuildTransferImage(clear);
  CheckUpgrade(path, image);
  if (!image) {
    // A repaired plain or whole form always gives an image; only a padded body too
    // large for its area may not.
    if (repaired) {
      const auto* kind = wire::FindTransferKind(wire::ReadLe32(clear.data() + kImageKindAt));
      Expect(kind != nullptr && kind->form == wire::ImageForm::kPadded, "BuildTransferImage",
             "no image for a repaired file");
    }
    return;
  }
  Expect(image->size() >= wire::kTransferHeadSize && (*image)[0] == wire::kTransferCommand, "BuildTransferImage",
         "image without its command");
  const auto* kind = wire::FindTransferCode((*image)[1]);
  Expect(kind != nullptr, "BuildTransferImage", "unknown transfer code", (*image)[1]);
  Expect(kind->imageKind == wire::ReadLe32(clear.data() + kImageKindAt), "BuildTransferImage",
         "transfer code of another kind", (*image)[1]);
  if (const auto length = wire::TransferImageLength((*image)[1])) {
    Expect(image->size() == *length, "BuildTransferImage", "image of the wrong length", image->size());
    Expect(wire::TransferSumMatches(*image), "BuildTransferImage", "image sum does not match");
  } else {
    Expect(image->size() == wire::kTransferHeadSize + clear.size() - wire::kUpdateHeaderSize, "BuildTransferImage",
           "plain image is not the body", image->size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool repair = (data[0] & 1) != 0;
  const bool shortHeader = (data[0] & 2) != 0 && !repair;
  const std::uint8_t boardPick = data[0] >> 2;
  std::size_t overlay = static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8);
  overlay = std::min({overlay, size - 3, wire::kUpdateHeaderSize});

  std::vector<std::uint8_t> clear;
  if (shortHeader) {
    clear.assign(data + 3, data + size);
  } else {
    clear = wire::EncodeUpdateHeader(wire::DefaultUpdateHeader());
    std::copy(data + 3, data + 3 + overlay, clear.begin());
    clear.insert(clear.end(), data + 3 + overlay, data + size);
    if (repair) Repair(clear);
  }

  std::vector<std::uint8_t> stored = clear;
  wire::FileScramble(stored);
  const std::string path = kx::fuzz::FuzzFolder::Get().File("image.upd");
  kx::fuzz::WriteFileBytes(path, stored);

  const auto valid = KX_IsValidUPDFile(path.c_str());
  ExpectStatus("KX_IsValidUPDFile", valid, {0, 1, 2, 3, 4});
  if (repair) Expect(valid == 0, "KX_IsValidUPDFile", "a repaired file is refused", valid);
  if (clear.size() < wire::kUpdateHeaderSize) Expect(valid == 2, "KX_IsValidUPDFile", "a short file passes", valid);

  // Board ids are 16-bit: a first slot above that cannot name the controller.
  const std::uint32_t firstSlot =
      clear.size() >= wire::kUpdateHeaderSize ? wire::ReadLe32(clear.data() + offsetof(wire::UpdateHeader, boardIds))
                                              : 0x10000;
  std::optional<std::uint16_t> boardId;
  if (boardPick == 1)
    boardId = static_cast<std::uint16_t>(firstSlot);
  else if (boardPick > 1)
    boardId = static_cast<std::uint16_t>(boardPick * 0x0101);
  const auto right = kx::update::CheckUpdateListsBoard(path, boardId);
  ExpectStatus("CheckUpdateListsBoard", right, {0, 1, 2, 65535});
  if (!boardId) Expect(right == 65535, "CheckUpdateListsBoard", "no board id yet not 65535", right);
  if (repair && boardPick == 1 && firstSlot <= 0xFFFF && clear.size() > wire::kUpdateHeaderSize)
    Expect(right == 0, "CheckUpdateListsBoard", "the file's own first board id is not listed", right);

  CheckTransferImage(path, clear, repair);
  return 0;
}
