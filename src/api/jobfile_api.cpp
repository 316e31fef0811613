// Job file reading: loading and walking a job file's items, its flag information, its
// material layer, and the conversion to the extended command forms.
#include <cstddef>
#include <cstring>

#include "api/guard.h"
#include "jobfile/job_converter.h"
#include "jobfile/job_data_item.h"
#include "jobfile/job_file_edits.h"
#include "jobfile/job_file_format.h"
#include "jobfile/job_file_reader.h"
#include "kxlib.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::jobfile::JobDataItem;

// The host's record and the library's are the same bytes.
static_assert(sizeof(KX_JobDataItem) == sizeof(JobDataItem));
// Equal size alone would not notice two members changing places, so these offsets are pinned as
// well. CopyOut relies on this when it copies a whole item as raw bytes.
static_assert(offsetof(KX_JobDataItem, kind) == offsetof(JobDataItem, kind));
static_assert(offsetof(KX_JobDataItem, valueCount) == offsetof(JobDataItem, valueCount));
static_assert(offsetof(KX_JobDataItem, values) == offsetof(JobDataItem, values));

namespace {

// The host's record is written just for kItemCopied. With another status it keeps its old
// contents, and the status is returned either way.
uint16_t CopyOut(uint16_t status, const JobDataItem& item, KX_JobDataItem* out) {
  if (status == kx::jobfile::kItemCopied) std::memcpy(out, &item, sizeof item);
  return status;
}

}  // namespace

extern "C" {

KX_API uint16_t KX_CALL KX_IsValidUFile(const char* path) {
  return Guarded<uint16_t>(kx::jobfile::kUnreadable, [&]() -> uint16_t {
    if (path == nullptr) return kx::jobfile::kUnreadable;
    return kx::jobfile::IsValidUFile(path);
  });
}

KX_API uint16_t KX_CALL KX_UFile_Load(const char* path) {
  return Guarded<uint16_t>(kx::jobfile::kLoadCannotRead, [&]() -> uint16_t {
    if (path == nullptr) return kx::jobfile::kLoadCannotOpen;
    return Active().JobFile().Load(path);
  });
}

KX_API uint16_t KX_CALL KX_UFile_Release(void) {
  return Guarded<uint16_t>(0, [] { return Active().JobFile().Release(); });
}

KX_API uint16_t KX_CALL KX_UFile_GetFirstData(KX_JobDataItem* item) {
  return Guarded<uint16_t>(kx::jobfile::kNoItem, [&]() -> uint16_t {
    if (item == nullptr) return kx::jobfile::kNoItem;
    JobDataItem copy;
    return CopyOut(Active().JobFile().GetFirstData(&copy), copy, item);
  });
}

KX_API uint16_t KX_CALL KX_UFile_GetNextData(KX_JobDataItem* item) {
  return Guarded<uint16_t>(kx::jobfile::kNoItem, [&]() -> uint16_t {
    if (item == nullptr) return kx::jobfile::kNoItem;
    JobDataItem copy;
    return CopyOut(Active().JobFile().GetNextData(&copy), copy, item);
  });
}

KX_API uint16_t KX_CALL KX_UFile_GetFlagInfo(const char* path, uint8_t* buffer, uint16_t* count) {
  // All three arguments go to GetFlagInfo as given, and its status is returned unchanged.
  return Guarded<uint16_t>(kx::jobfile::kFlagInfoCannotOpen,
                           [&] { return kx::jobfile::GetFlagInfo(path, buffer, count); });
}

KX_API uint16_t KX_CALL KX_UFile_ModifyMatLayer(const char* path, uint16_t layer) {
  return Guarded<uint16_t>(kx::jobfile::kMatLayerCannotWrite,
                           [&] { return kx::jobfile::ModifyMatLayer(path, layer); });
}

KX_API uint16_t KX_CALL KX_UFile_OudToOuE(const char* source, const char* target) {
  return Guarded<uint16_t>(kx::jobfile::kTargetNotWritten, [&]() -> uint16_t {
    if (source == nullptr) return kx::jobfile::kSourceCannotOpen;
    if (target == nullptr) return kx::jobfile::kTargetNotWritten;
    return Active().JobFile().ConvertToExtendedForms(source, target);
  });
}

}  // extern "C"
