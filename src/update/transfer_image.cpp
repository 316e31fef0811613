/*
 * Builds the image to send from a clear update file: the kind in the header selects the transfer
 * code, area size and one of three layouts. The plain form has no sum, while the whole and padded
 * forms end in a byte sum over the area without its two leading bytes. The result is still clear;
 * scrambling is left to the caller.
 */
#include "update/transfer_image.h"

#include <algorithm>

#include "wire/update_formats.h"

namespace kx::update {
namespace {

using wire::kTransferHeadSize;

// The area must be complete before this call. The position is kept as an index because resize may
// move the storage.
void AppendSum(std::vector<std::uint8_t>& image, std::size_t areaSize) {
  const std::uint32_t sum = wire::ByteSum(std::span(image).subspan(kTransferHeadSize, areaSize));
  const std::size_t at = image.size();
  image.resize(at + wire::kTransferSumSize);
  wire::WriteLe32(image.data() + at, sum);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildTransferImage(std::span<const std::uint8_t> clearFile) {
  // The kind lies inside the header: without a whole header there is nothing to build.
  if (clearFile.size() < wire::kUpdateHeaderSize) return std::nullopt;
  // Just the kind is taken from the header here; its sizes, sum and board ids are judged in
  // update_file.cpp.
  const std::uint32_t imageKind = wire::ReadLe32(clearFile.data() + offsetof(wire::UpdateHeader, imageKind));
  const wire::TransferKind* kind = wire::FindTransferKind(imageKind);
  if (kind == nullptr) return std::nullopt;
  const auto body = clearFile.subspan(wire::kUpdateHeaderSize);
  const std::size_t area = kind->areaSize;

  std::vector<std::uint8_t> image;
  switch (kind->form) {
    case wire::ImageForm::kPlain:
      // This form accepts a body of any length, even none, and does not use the area size.
      image.reserve(kTransferHeadSize + body.size());
      image = {wire::kTransferCommand, kind->transferCode};
      image.insert(image.end(), body.begin(), body.end());
      return image;

    case wire::ImageForm::kWhole:
      if (body.size() != area) return std::nullopt;
      image.reserve(kTransferHeadSize + area + wire::kTransferSumSize);
      image = {wire::kTransferCommand, kind->transferCode};
      image.insert(image.end(), body.begin(), body.end());
      AppendSum(image, area);
      return image;

    case wire::ImageForm::kPadded: {
      // BlocksFor must round up, since a trailerAt below the body size would reverse the range of
      // the zero fill below.
      const std::size_t blocks = wire::BlocksFor(body.size());
      const std::size_t trailerAt = blocks * wire::kImageBlockSize;
      // Body, blocks and trailer must all lie inside the area the controller reserves.
      if (trailerAt + wire::kImageTrailerSize > area) return std::nullopt;
      image.reserve(kTransferHeadSize + area + wire::kTransferSumSize);
      // The whole area starts as fill and is then overwritten by body, zeros up to the block
      // boundary and trailer. What lies past the trailer keeps the fill value and counts in the
      // sum.
      image.assign(kTransferHeadSize + area, wire::kImageAreaFill);
      image[0] = wire::kTransferCommand;
      image[1] = kind->transferCode;
      auto areaStart = image.begin() + kTransferHeadSize;
      std::copy(body.begin(), body.end(), areaStart);
      std::fill(areaStart + static_cast<std::ptrdiff_t>(body.size()), areaStart + static_cast<std::ptrdiff_t>(trailerAt), 0);
      wire::ImageTrailer{static_cast<std::uint32_t>(blocks)}.WriteTo(image.data() + kTransferHeadSize + trailerAt);
      AppendSum(image, area);
      return image;
    }
  }
  return std::nullopt;
}

}  // namespace kx::update
