#include "jobfile/job_data_list.h"

namespace kx::jobfile {

void JobDataList::TrimReserve() {
  if (items_.capacity() / 2 > items_.size()) items_.shrink_to_fit();
}

void JobDataList::Clear() {
  // Frees the storage too: a released list should not keep a large file's worth of items.
  std::vector<JobDataItem>().swap(items_);
  position_ = kAtHead;
}

bool JobDataList::GetFirst(JobDataItem& out) {
  position_ = items_.empty() ? kAtHead : 0;
  if (position_ == kAtHead) return false;
  out = items_[position_];
  return true;
}

bool JobDataList::GetNext(JobDataItem& out) {
  const std::size_t next = position_ == kAtHead ? 0 : position_ + 1;
  if (next >= items_.size()) {
    position_ = kAtHead;
    return false;
  }
  position_ = next;
  out = items_[position_];
  return true;
}

}  // namespace kx::jobfile
