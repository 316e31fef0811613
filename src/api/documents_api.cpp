// The controller's document store: catalogue, pages, elements and the start of a download.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "api/guard.h"
#include "api/out_value.h"
#include "documents/document_catalogue.h"
#include "documents/document_elements.h"
#include "documents/document_pages.h"
#include "documents/job_download.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::CopyOut;
using kx::api::DeliverOnSuccess;
using kx::api::Guarded;
using kx::api::HandOut;
using kx::documents::DocumentCatalogue;
using kx::documents::DocumentElements;
using kx::documents::DocumentPages;
using kx::documents::JobDownload;
using kx::documents::kExchangeFailed;
using kx::wire::DocumentSub;

namespace {

DocumentCatalogue Catalogue() { return DocumentCatalogue(Active().Link()); }
DocumentElements Elements() { return DocumentElements(Active().Link()); }
DocumentPages Pages() { return DocumentPages(Active().Link()); }


}  // namespace

extern "C" {

KX_API uint32_t KX_CALL KX_GetTotalDocNum(uint32_t* count) {
  return Guarded<uint32_t>(1, [&] { return HandOut(count, uint32_t{1}, [](uint32_t& v) { return Catalogue().TotalDocNum(v); }); });
}

KX_API uint32_t KX_CALL KX_GetSelDocumentIndex(uint16_t* index) {
  return Guarded<uint32_t>(1, [&] { return HandOut(index, uint32_t{1}, [](uint16_t& v) { return Catalogue().SelDocumentIndex(v); }); });
}

KX_API uint32_t KX_CALL KX_GetDocumentTime(uint16_t index, uint32_t* time) {
  return Guarded<uint32_t>(1, [&] { return HandOut(time, uint32_t{1}, [&](uint32_t& v) { return Catalogue().DocumentTime(index, v); }); });
}

KX_API uint32_t KX_CALL KX_CalDocumentTime(uint16_t index) {
  return Guarded<uint32_t>(1, [&] { return Catalogue().CalDocumentTime(index); });
}

KX_API uint32_t KX_CALL KX_StrtSelDocument(uint16_t index) {
  return Guarded<uint32_t>(1, [&] { return Catalogue().StrtSelDocument(index); });
}

KX_API uint32_t KX_CALL KX_StrtSelDocumentEx(uint16_t index) {
  return Guarded<uint32_t>(kExchangeFailed, [&] { return Catalogue().StrtSelDocumentEx(index); });
}

KX_API uint32_t KX_CALL KX_StrtSelDocumentExx(const char* name) {
  return Guarded<uint32_t>(kx::documents::kSelectByNameSendFailed, [&]() -> uint32_t {
    if (name == nullptr) return 3;
    return Catalogue().StartDocumentByName(std::string_view(name));
  });
}

KX_API uint32_t KX_CALL KX_DeleteDocument(uint16_t index) {
  // The three delete exports share DeleteDocument and differ just in the DocumentSub they send.
  return Guarded<uint32_t>(1, [&] { return Catalogue().DeleteDocument(DocumentSub::kDelete, index); });
}

KX_API uint32_t KX_CALL KX_DeleteDocumentEx(uint16_t index) {
  return Guarded<uint32_t>(1, [&] { return Catalogue().DeleteDocument(DocumentSub::kDeleteEx, index); });
}

KX_API uint32_t KX_CALL KX_DeleteDocument2(uint16_t index) {
  return Guarded<uint32_t>(1, [&] { return Catalogue().DeleteDocument(DocumentSub::kDelete2, index); });
}

KX_API uint32_t KX_CALL KX_GetDocumentName(uint16_t index, char* name) {
  return Guarded<uint32_t>(2, [&]() -> uint32_t {
    return CopyOut<std::vector<uint8_t>>(name, uint32_t{1},
                                         [&](std::vector<uint8_t>& bytes) { return Catalogue().DocumentName(index, bytes); });
  });
}

KX_API uint32_t KX_CALL KX_QueryLastFileName(char* name) {
  return Guarded<uint32_t>(2, [&]() -> uint32_t {
    return CopyOut<std::vector<uint8_t>>(name, uint32_t{1},
                                         [](std::vector<uint8_t>& bytes) { return Catalogue().QueryLastFileName(bytes); });
  });
}

KX_API uint32_t KX_CALL KX_GetDocumentPageNum(uint16_t index, uint32_t* pages) {
  return Guarded<uint32_t>(2, [&]() -> uint32_t {
    if (pages == nullptr) return 1;
    return Pages().PageNum(index, *pages);
  });
}

KX_API uint32_t KX_CALL KX_GetDocumentPageData(uint16_t index, uint32_t page, uint8_t* buffer, uint32_t* length) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (buffer == nullptr || length == nullptr) return 1;
    // The span has a fixed extent, so the host must provide kPageDataSize bytes even for a page
    // that turns out shorter. The incoming value of length is not consulted here as a capacity.
    return Pages().PageData(index, page, std::span<uint8_t, kx::wire::kPageDataSize>(buffer, kx::wire::kPageDataSize),
                            *length);
  });
}

KX_API uint32_t KX_CALL KX_GetDocumentDataEnd(uint16_t index) {
  return Guarded<uint32_t>(2, [&] { return Pages().DataEnd(index); });
}

KX_API uint32_t KX_CALL KX_GetMaxElementIndex(uint16_t index, uint16_t* max_index) {
  return Guarded<uint32_t>(kExchangeFailed, [&]() -> uint32_t {
    if (max_index == nullptr) return 1;
    return Elements().MaxElementIndex(index, *max_index);
  });
}

KX_API uint32_t KX_CALL KX_GetElementName(uint16_t index, uint16_t element, uint8_t* name) {
  return Guarded<uint32_t>(kExchangeFailed, [&]() -> uint32_t {
    return CopyOut<std::array<uint8_t, 8>>(
        name, uint32_t{1}, [&](std::array<uint8_t, 8>& bytes) { return Elements().ElementName(index, element, bytes); });
  });
}

KX_API uint32_t KX_CALL KX_GetElementSize(uint16_t index, uint16_t element, double* width, double* height) {
  return Guarded<uint32_t>(kExchangeFailed, [&]() -> uint32_t {
    if (width == nullptr || height == nullptr) return 1;
    return DeliverOnSuccess<std::array<double, 2>>(
        [&](std::array<double, 2>& size) { return Elements().ElementSize(index, element, size[0], size[1]); },
        [&](const std::array<double, 2>& size) {
          *width = size[0];
          *height = size[1];
        });
  });
}

KX_API uint32_t KX_CALL KX_GetElementWorkNum(uint16_t index, uint16_t element, uint16_t* count) {
  return Guarded<uint32_t>(kExchangeFailed, [&] {
    return HandOut(count, uint32_t{1}, [&](uint16_t& v) { return Elements().ElementWorkNum(index, element, v); });
  });
}

KX_API uint32_t KX_CALL KX_GetElementTargetNum(uint16_t index, uint16_t element, uint32_t* count) {
  return Guarded<uint32_t>(kExchangeFailed, [&] {
    return HandOut(count, uint32_t{1}, [&](uint32_t& v) { return Elements().ElementTargetNum(index, element, v); });
  });
}

KX_API uint32_t KX_CALL KX_GetCurFileNO(uint16_t* number) {
  return Guarded<uint32_t>(kExchangeFailed, [&]() -> uint32_t {
    if (number == nullptr) return 1;
    return Elements().CurFileNO(*number);
  });
}

KX_API uint32_t KX_CALL KX_GetFileFlagInfo(uint16_t index, uint8_t* buffer, uint16_t* length) {
  return Guarded<uint32_t>(kExchangeFailed, [&]() -> uint32_t {
    if (buffer == nullptr || length == nullptr) return 1;
    // As with page data, the buffer must hold the full kFlagInfoMaxBytes, because the span claims
    // that much whatever length is reported.
    return Elements().FileFlagInfo(
        index, std::span<uint8_t, kx::documents::kFlagInfoMaxBytes>(buffer, kx::documents::kFlagInfoMaxBytes), *length);
  });
}

KX_API uint32_t KX_CALL KX_ModifyFileWorkNumLmt(uint16_t index, uint32_t limit) {
  return Guarded<uint32_t>(1, [&] { return Catalogue().ModifyFileWorkNumLmt(index, limit); });
}

KX_API uint32_t KX_CALL KX_StrtDownFile(const char* name) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (name == nullptr) return 1;
    return JobDownload(Active().Link()).StrtDownFile(std::string_view(name));
  });
}

KX_API uint32_t KX_CALL KX_DownRelateFile(void) {
  return Guarded<uint32_t>(1, [] { return JobDownload(Active().Link()).DownRelateFile(); });
}

}  // extern "C"
