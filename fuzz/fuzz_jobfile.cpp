// The job file reader against arbitrary files: validity, load and walk, flag information,
// conversion to the extended forms and the material layer edit, each checked against the
// statuses and promises it documents. The first input byte: bit 0 set means the rest is
// the clear job (scrambled here, so that mutations act on commands), bits 1..6 the layer
// for the edit; the rest is the file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kxlib.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_files.h"
#include "wire/scramble.h"

namespace {

using kx::fuzz::Expect;
using kx::fuzz::ExpectStatus;
using kx::fuzz::Marked;

bool SameItem(const KX_JobDataItem& a, const KX_JobDataItem& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Walks the loaded list: every item well-formed, the count bounded by the commands the
// file can hold, and after the end the first item again.
void Walk(std::size_t fileSize) {
  Marked<KX_JobDataItem> first;
  const auto s = KX_UFile_GetFirstData(&first.value);
  ExpectStatus("KX_UFile_GetFirstData", s, {0, 1});
  if (s != 0) {
    Expect(first.Untouched(), "KX_UFile_GetFirstData", "item written on failure");
    return;
  }
  std::size_t items = 1;
  KX_JobDataItem item = first.value;
  for (;;) {
    Expect(item.valueCount <= 4, "KX_UFile_GetNextData", "more than four values", item.valueCount);
    Marked<KX_JobDataItem> next;
    const auto n = KX_UFile_GetNextData(&next.value);
    ExpectStatus("KX_UFile_GetNextData", n, {0, 1});
    if (n != 0) {
      Expect(next.Untouched(), "KX_UFile_GetNextData", "item written at the end");
      break;
    }
    item = next.value;
    ++items;
    Expect(items <= fileSize, "KX_UFile_GetNextData", "more items than command bytes", items);
  }
  KX_JobDataItem again{};
  Expect(KX_UFile_GetNextData(&again) == 0 && SameItem(again, first.value), "KX_UFile_GetNextData",
         "the walk does not start again after the end");
}

void FlagInfo(const std::string& path) {
  Marked<std::uint8_t[512]> buffer;
  Marked<std::uint16_t> count;
  const auto s = KX_UFile_GetFlagInfo(path.c_str(), buffer.value, &count.value);
  ExpectStatus("KX_UFile_GetFlagInfo", s, {0, 1, 2, 4});
  if (s != 0) {
    Expect(buffer.Untouched() && count.Untouched(), "KX_UFile_GetFlagInfo", "written on failure", s);
    return;
  }
  Expect(count.value <= 400 && count.value % 4 == 0, "KX_UFile_GetFlagInfo", "count not whole words within 400",
         count.value);
  for (std::size_t i = count.value; i < sizeof buffer.value; ++i)
    Expect(buffer.value[i] == 0xA5, "KX_UFile_GetFlagInfo", "written past the count", i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool clearInput = (data[0] & 1) != 0;
  const auto layer = static_cast<std::uint16_t>(data[0] >> 1);
  std::vector<std::uint8_t> file(data + 1, data + size);
  if (clearInput) kx::wire::LinkScramble(file);

  auto& folder = kx::fuzz::FuzzFolder::Get();
  const std::string source = folder.File("job.ud5");
  const std::string target = folder.File("converted.ud5");
  kx::fuzz::WriteFileBytes(source, file);
  kx::fuzz::RemovePath(target);

  const auto valid = KX_IsValidUFile(source.c_str());
  ExpectStatus("KX_IsValidUFile", valid, {0, 1, 65535});

  const auto loaded = KX_UFile_Load(source.c_str());
  ExpectStatus("KX_UFile_Load", loaded, {0, 1, 2, 3});
  if (loaded == 0) Expect(valid == 0, "KX_UFile_Load", "loaded a file that is no job file", valid);
  Walk(file.size());

  FlagInfo(source);

  const auto converted = KX_UFile_OudToOuE(source.c_str(), target.c_str());
  ExpectStatus("KX_UFile_OudToOuE", converted, {0, 1, 2, 3, 4, 5});
  if (converted == 0) {
    Expect(valid == 0, "KX_UFile_OudToOuE", "converted a file that is no job file", valid);
    Expect(KX_IsValidUFile(target.c_str()) == 0, "KX_UFile_OudToOuE", "the copy is no job file");
    KX_JobDataItem item{};
    Expect(KX_UFile_GetFirstData(&item) == 1, "KX_UFile_OudToOuE", "the item list was not emptied");
    FlagInfo(target);
    Expect(KX_UFile_Load(target.c_str()) == 0, "KX_UFile_Load", "the converted copy does not load");
    Walk(kx::fuzz::ReadFileBytes(target)->size());
  } else if (converted == 4 || converted == 5) {
    Expect(!kx::fuzz::ReadFileBytes(target), "KX_UFile_OudToOuE", "a failed copy was left behind", converted);
  }

  const auto edited = KX_UFile_ModifyMatLayer(source.c_str(), layer);
  ExpectStatus("KX_UFile_ModifyMatLayer", edited, {0, 1, 2, 3, 4});
  const auto after = kx::fuzz::ReadFileBytes(source);
  if (edited == 0) {
    Expect(valid == 0 && KX_IsValidUFile(source.c_str()) == 0, "KX_UFile_ModifyMatLayer",
           "the edited file is no job file");
  } else {
    Expect(after && *after == file, "KX_UFile_ModifyMatLayer", "a failed edit changed the file", edited);
  }
  KX_UFile_Release();
  return 0;
}
