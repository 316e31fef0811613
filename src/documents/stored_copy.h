// Reading a stored document back to prove it: its place in the catalogue, its name, and its
// pages compared byte for byte with the job it should hold. Reads repeat harmlessly, so a
// request that fails is simply asked again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "documents/document_catalogue.h"
#include "documents/document_pages.h"
#include "documents/download_rules.h"
#include "link/link.h"

namespace kx::documents {

enum class CopyVerdict { kEqual, kDiffers, kUnreadable };

class StoredCopy {
 public:
  // `onTrouble` hears of every request that failed and was asked again.
  StoredCopy(link::Link& link, const DownloadRules& rules, std::function<void()> onTrouble)
      : catalogue_(link), pages_(link), rules_(rules), onTrouble_(std::move(onTrouble)) {}

  // The number of documents stored; false when it cannot be read.
  bool Count(std::uint32_t& count);
  // Whether document `idx` bears `name` (or the start of it, for a controller that keeps
  // fewer characters than it was given).
  CopyVerdict IsNamed(std::uint16_t idx, std::string_view name);
  // Document `idx` page by page against `clear`, the end command included.
  CopyVerdict Compare(std::uint16_t idx, std::span<const std::uint8_t> clear);

 private:
  CopyVerdict ComparePages(std::uint16_t idx, std::uint32_t pages, std::span<const std::uint8_t> clear);
  template <typename Request, typename Transient>
  std::uint32_t Ask(Request&& request, Transient&& transient) {
    return Retried(rules_.tries, request, transient, onTrouble_);
  }

  DocumentCatalogue catalogue_;
  DocumentPages pages_;
  DownloadRules rules_;
  std::function<void()> onTrouble_;
};

}  // namespace kx::documents
