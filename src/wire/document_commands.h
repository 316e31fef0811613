// The controller's document store: command bytes of the catalogue and the download, the
// page layout, and which model takes which index limit and dialect per operation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "wire/command_table.h"
#include "wire/job_commands.h"
#include "wire/model_table.h"
#include "wire/register_addresses.h"
#include "wire/register_commands.h"

namespace kx::wire {

// Document names, selection, deletion and the start of a download: the E8 rows.
enum class DocumentSub : std::uint8_t {
  kDelete = LayoutOf(CommandId::kDocDelete).head[1],
  kName = LayoutOf(CommandId::kDocName).head[1],
  kDownloadStart = 0x02,  // the name block, whose length is the name's
  kSelect = LayoutOf(CommandId::kDocSelect).head[1],
  kCalcTime = LayoutOf(CommandId::kDocCalcTime).head[1],
  kDeleteEx = LayoutOf(CommandId::kDocDeleteEx).head[1],
  kDelete2 = LayoutOf(CommandId::kDocDelete2).head[1],
  kSelectEx = LayoutOf(CommandId::kDocSelectEx).head[1],
  kLastName = LayoutOf(CommandId::kDocLastName).head[1],
  kSelectByName = LayoutOf(CommandId::kDocSelectByName).head[1],
};

// Stored pages of a document (the E5 rows).
enum class PageSub : std::uint8_t {
  kPageCount = LayoutOf(CommandId::kPageCount).head[1],
  kPageData = LayoutOf(CommandId::kPageData).head[1],
  kDataEnd = LayoutOf(CommandId::kDataEnd).head[1],
};

// Element and flag queries ride on the register command byte with sub-commands of their own.
enum class CatalogueSub : std::uint8_t {
  kMaxElement = LayoutOf(CommandId::kMaxElement).head[1],
  kElementName = LayoutOf(CommandId::kElementName).head[1],
  kElementSize = LayoutOf(CommandId::kElementSize).head[1],
  kElementWorkNum = LayoutOf(CommandId::kElementWorkNum).head[1],
  kCurrentFile = LayoutOf(CommandId::kCurrentFile).head[1],
  kFlagInfo = LayoutOf(CommandId::kFlagInfo).head[1],
  kElementTarget = LayoutOf(CommandId::kElementTarget).head[1],
  kWorkNumLimit = LayoutOf(CommandId::kWorkNumLimit).head[1],
};

// The name block: E8 02, E7 01, the name, 00.
inline constexpr std::array<std::uint8_t, 4> kNameBlockHead = {kDocumentFamily, 0x02, 0xE7, 0x01};
inline constexpr std::size_t kNameBlockExtra = kNameBlockHead.size() + 1;
inline constexpr auto kRelateFileCommand = BuildCommand<CommandId::kRelateFile>();

// The job end command: it also marks the end of a document's stored data.
inline constexpr std::uint8_t kJobEndByte = LayoutOf(JobCommandId::kJobEnd).command;

// A page: header, 2112 data bytes, 16-bit sum of the clear data bytes, high byte first.
inline constexpr std::size_t kPageDataSize = 2112;
inline constexpr std::size_t kClassicPageHeader = 8;   // E5 01, idx, page (Packed35)
inline constexpr std::size_t kExtendedPageHeader = 9;  // E5 01, idx (Packed14), page (Packed35)
constexpr std::size_t PageReplySize(bool extended) { return extended ? kPageReplyLengthEx : kPageReplyLength; }
static_assert(PageReplySize(false) == kClassicPageHeader + kPageDataSize + 2);
static_assert(PageReplySize(true) == kExtendedPageHeader + kPageDataSize + 2);

inline constexpr std::size_t kElementCount = 10;       // element index 0 to 9
inline constexpr std::size_t kSelectAnswerSize = kSelectAnswerLength;  // E8 sub r
inline constexpr std::size_t kSelectByNameSize = LayoutOf(CommandId::kDocSelectByName).length;
inline constexpr std::size_t kLongReplyMax = 1024;     // flag information
inline constexpr std::size_t kLongReplyMin = 6;
inline constexpr std::size_t kFlagGroupSize = 5;       // one Packed35 value per four host bytes

// Element query values that are codes, not indexes.
inline constexpr std::uint8_t kMaxElementCode62 = 62;
inline constexpr std::uint8_t kMaxElementCode63 = 63;
inline constexpr std::uint16_t kNoCurrentFile = 127;   // extended current-document reply

// Document index limits.
inline constexpr std::uint16_t kSmallCatalogue = 99;
inline constexpr std::uint16_t kLargeCatalogue = 1119;

// ---- The rows of each request ---------------------------------------------------------

// E8 sub, idx: name, selection, time calculation.
constexpr std::optional<CommandId> IndexCommandRow(DocumentSub sub) {
  switch (sub) {
    case DocumentSub::kName: return CommandId::kDocName;
    case DocumentSub::kSelect: return CommandId::kDocSelect;
    case DocumentSub::kCalcTime: return CommandId::kDocCalcTime;
    case DocumentSub::kSelectEx: return CommandId::kDocSelectEx;
    default: return std::nullopt;
  }
}

// E8 sub, idx, idx.
constexpr std::optional<CommandId> DeleteCommandRow(DocumentSub sub) {
  switch (sub) {
    case DocumentSub::kDelete: return CommandId::kDocDelete;
    case DocumentSub::kDeleteEx: return CommandId::kDocDeleteEx;
    case DocumentSub::kDelete2: return CommandId::kDocDelete2;
    default: return std::nullopt;
  }
}

constexpr CommandId PageRequestRow(PageSub sub, bool extended) {
  switch (sub) {
    case PageSub::kPageCount: return extended ? CommandId::kPageCountEx : CommandId::kPageCount;
    case PageSub::kPageData: return extended ? CommandId::kPageDataEx : CommandId::kPageData;
    case PageSub::kDataEnd: break;
  }
  return extended ? CommandId::kDataEndEx : CommandId::kDataEnd;
}

// The element queries: the element and the document.
constexpr std::optional<CommandId> ElementRequestRow(CatalogueSub sub, bool extended) {
  switch (sub) {
    case CatalogueSub::kElementName: return extended ? CommandId::kElementNameEx : CommandId::kElementName;
    case CatalogueSub::kElementSize: return extended ? CommandId::kElementSizeEx : CommandId::kElementSize;
    case CatalogueSub::kElementWorkNum: return extended ? CommandId::kElementWorkNumEx : CommandId::kElementWorkNum;
    case CatalogueSub::kElementTarget: return extended ? CommandId::kElementTargetEx : CommandId::kElementTarget;
    default: return std::nullopt;
  }
}

// The document queries: the document alone.
constexpr std::optional<CommandId> DocumentQueryRow(CatalogueSub sub, bool extended) {
  switch (sub) {
    case CatalogueSub::kMaxElement: return extended ? CommandId::kMaxElementEx : CommandId::kMaxElement;
    case CatalogueSub::kFlagInfo: return extended ? CommandId::kFlagInfoEx : CommandId::kFlagInfo;
    default: return std::nullopt;
  }
}

constexpr CommandId CurrentFileRow(bool extended) {
  return extended ? CommandId::kCurrentFileEx : CommandId::kCurrentFile;
}

// The operations whose index limit (and for some, dialect) depends on the model.
enum class CatalogueOp {
  kPageNum, kPageData, kDataEnd, kMaxElement, kElementName, kElementSize, kElementWorkNum,
  kCurrentFile, kElementTarget, kFlagInfo, kTime, kCalcTime, kName, kSelect, kSelectEx,
  kDelete, kDeleteEx, kDelete2, kWorkNumLimit,
};

// Which model test chooses the large catalogue for an operation.
enum class CatalogueTest { kExtendedCatalogue, kModelIsM4, kNever };

struct CatalogueRule {
  CatalogueOp op;
  CatalogueTest test;
  bool hasExtendedDialect;  // false: one request form, the test picks the limit only
};

inline constexpr CatalogueRule kCatalogueRules[] = {
    {CatalogueOp::kPageNum, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kPageData, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kDataEnd, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kMaxElement, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kElementName, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kElementSize, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kElementWorkNum, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kCurrentFile, CatalogueTest::kExtendedCatalogue, true},
    {CatalogueOp::kElementTarget, CatalogueTest::kModelIsM4, true},
    {CatalogueOp::kFlagInfo, CatalogueTest::kModelIsM4, true},
    {CatalogueOp::kTime, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kCalcTime, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kName, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kSelect, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kSelectEx, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kDelete, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kDeleteEx, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kDelete2, CatalogueTest::kModelIsM4, false},
    {CatalogueOp::kWorkNumLimit, CatalogueTest::kNever, false},
};

struct CatalogueChoice {
  std::uint16_t limit;
  bool extended;  // the extended request and reply forms
};

constexpr CatalogueChoice ChooseCatalogue(CatalogueOp op, std::uint32_t modelCode, std::uint16_t boardId) {
  for (const auto& rule : kCatalogueRules) {
    if (rule.op != op) continue;
    bool large = false;
    switch (rule.test) {
      case CatalogueTest::kExtendedCatalogue: large = HasExtendedCatalogue(boardId); break;
      case CatalogueTest::kModelIsM4: large = modelCode == kModelM4; break;
      case CatalogueTest::kNever: large = false; break;
    }
    return {large ? kLargeCatalogue : kSmallCatalogue, large && rule.hasExtendedDialect};
  }
  return {kSmallCatalogue, false};
}

// 0 becomes 1; above the limit becomes the limit.
constexpr std::uint16_t ClampDocumentIndex(std::uint32_t index, std::uint16_t limit) {
  if (index == 0) return 1;
  return index > limit ? limit : static_cast<std::uint16_t>(index);
}

// Sum of a page's clear data bytes, modulo 65536.
constexpr std::uint16_t PageSum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  for (auto b : data) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace kx::wire
