#include "jobfile/job_data_list.h"

namespace kx::jobfile {

void JobDataList::TrimReserve() {
  if (items_.capacity() / 2 > items_.size()) items_.shrink_to_fit();
}

void JobDataList::Clear() {
  // Frees the storage too: a released list should not keep a large file's worth of items.
  std::vector<JobDataItem>().swap(items_);
  readingPosition_ = kAtHead;
}

bool JobDataList::GetFirst(JobDataItem& out) {
  readingPosition_ = items_.empty() ? kAtHead : 0;
  if (readingPosition_ == kAtHead) return false;
  out = items_[readingPosition_];
  return true;
}

bool JobDataList::GetNext(JobDataItem& out) {
  const std::size_t next = readingPosition_ == kAtHead ? 0 : readingPosition_ + 1;
  if (next >= items_.size()) {
    readingPosition_ = kAtHead;
    return false;
  }
  readingPosition_ = next;
  out = items_[readingPosition_];
  return true;
}

}  // namespace kx::jobfile
