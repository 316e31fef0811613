// The items of the loaded job file and the host's walking position over them.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "jobfile/job_data_item.h"

namespace kx::jobfile {

// Behaves as a circular list with a head: walking past the last item lands on the head
// (reported as the end), and the next step from the head is the first item again. The
// items are one contiguous array and the position an index, the head being kAtHead.
class JobDataList {
 public:
  static constexpr std::size_t kAtHead = std::numeric_limits<std::size_t>::max();

  // The first append moves the position from the head to the new item; later ones do not.
  void Append(const JobDataItem& item) {
    items_.push_back(item);
    if (readingPosition_ == kAtHead && items_.size() == 1) readingPosition_ = 0;
  }
  // Room for `count` items without growing, so a load allocates once.
  void Reserve(std::size_t count) { items_.reserve(count); }
  // Gives back storage reserved beyond need when that is more than the items themselves.
  void TrimReserve();
  void Clear();

  // False (nothing copied, position on the head) when the list is empty.
  bool GetFirst(JobDataItem& out);
  // False (nothing copied, position on the head) when the next node is the head.
  bool GetNext(JobDataItem& out);

  std::size_t ItemCount() const { return items_.size(); }
  std::size_t ReadingPosition() const { return readingPosition_; }
  const std::vector<JobDataItem>& Items() const { return items_; }

 private:
  std::vector<JobDataItem> items_;
  std::size_t readingPosition_ = kAtHead;
};

}  // namespace kx::jobfile
