// The job file reader: the loaded items, the host's walk over them, and the conversion
// that empties them.
#pragma once

#include <cstdint>
#include <string>

#include "jobfile/job_data_list.h"
#include "jobfile/job_item_parser.h"

namespace kx::jobfile {

// Statuses of Load.
inline constexpr std::uint16_t kLoaded = 0;
inline constexpr std::uint16_t kLoadCannotOpen = 1;
inline constexpr std::uint16_t kLoadNotJobFile = 2;
inline constexpr std::uint16_t kLoadCannotRead = 3;

// Statuses of the walk.
inline constexpr std::uint16_t kItemCopied = 0;
inline constexpr std::uint16_t kNoItem = 1;

class JobFileReader {
 public:
  // Replaces the items with those of the file; on 1 and 2 the former items stay.
  std::uint16_t Load(const std::string& path);
  std::uint16_t Release();
  // Copy one item into `out`; kNoItem (nothing copied) at the end or for a missing buffer.
  std::uint16_t GetFirstData(JobDataItem* out);
  std::uint16_t GetNextData(JobDataItem* out);
  // Writes a copy of `source` with the base command forms replaced by the extended ones;
  // statuses of ConvertJobFile. Empties the items once the source is known to be a job file.
  std::uint16_t ConvertToExtendedForms(const std::string& source, const std::string& target);

  const JobDataList& List() const { return list_; }
  const JobItemParser& Parser() const { return parser_; }

 private:
  JobDataList list_;
  JobItemParser parser_;
};

}  // namespace kx::jobfile
