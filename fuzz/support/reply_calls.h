// The reply-reading exported functions of every family, each with the statuses it
// documents and the promises it makes about its out-values. Shared by the reply fuzzer
// and the seed maker, so that a seed's call number means the same call in both.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kxlib.h"
#include "support/fuzz_checks.h"

namespace kx::fuzz {

// Holds a table of library calls, each packed as a function without arguments that makes one call
// and checks what came back. An entry wraps its out-values in Marked, runs the call and tests the
// status against the values allowed for it. Where the call promises more, it then tests the
// out-values: kept or set to 0 on failure, within range on success. Calls of the same shape share
// the Run templates. To reach a reply, an entry needs a link attached beforehand. An entry's
// position is its call number, so inserting or moving one changes what existing seeds mean.
struct ReplyCall {
  const char* name;
  // A plain function pointer, so the lambdas in the table may capture nothing; each entry keeps
  // its arguments and buffers inside itself.
  void (*run)();
};

// A success that hands out flags gives 0 or 1 in each.
template <typename T>
inline void ExpectFlags(const char* what, const T* flags, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Expect(flags[i] == 0 || flags[i] == 1, what, "flag neither 0 nor 1", flags[i]);
}

// Text handed out must end inside the caller's buffer.
inline void ExpectTerminated(const char* what, const char* text, std::size_t size) {
  // The zero must lie among the first size bytes, so a 96-byte buffer passes with at most 95
  // characters of text.
  Expect(std::memchr(text, 0, size) != nullptr, what, "text not terminated inside its buffer", size);
}

// A read of one 32-bit value, the value written only on success.
template <auto Get>
void RunWordGetter(const char* what, std::initializer_list<std::uint32_t> allowed) {
  // Get is a template argument, so the function is fixed at compile time and the calling lambda
  // needs no capture. The status is held in 32 bits to take both the getters that return 16 bits
  // and the 0xFFFFFFFF of the board reads.
  Marked<std::uint32_t> v;
  const std::uint32_t s = Get(&v.value);
  ExpectStatus(what, s, allowed);
  ExpectKeptOnFailure(what, s, v);
}

// As RunWordGetter for the reads that set their value to 0 before they read.
template <auto Get>
void RunZeroingGetter(const char* what) {
  Marked<std::uint32_t> v;
  const std::uint32_t s = Get(&v.value);
  ExpectStatus(what, s, {0, 1});
  // The call has already overwritten the mark when its read fails, so the kept-value check used
  // elsewhere would not fit here.
  if (s != 0) Expect(v.value == 0, what, "value not 0 after a failed read", v.value);
}

// For lengths handed out as double: besides the status and kept-value checks, a success must not
// give an infinity or NaN, whatever the reply carried.
template <auto Get>
void RunMillimetreGetter(const char* what) {
  Marked<double> v;
  const std::uint32_t s = Get(&v.value);
  ExpectStatus(what, s, {0, 1});
  ExpectKeptOnFailure(what, s, v);
  if (s == 0) Expect(std::isfinite(v.value), what, "value not finite");
}

// Date and time of six numbers, untouched on failure.
template <typename Call>
void RunDateTime(const char* what, Call call) {
  // The callable supplies the document number itself, so start and finish times share these
  // checks. The six numbers sit in one marked array and are checked together.
  Marked<std::uint16_t[6]> t;
  const std::uint32_t s = call(t.value);
  ExpectStatus(what, s, {0, 1});
  ExpectKeptOnFailure(what, s, t);
}

// A parameter transfer of `steps` steps: 0, the failing step's number, or 0xFFFF for the first.
inline void ExpectStepStatus(const char* what, std::uint32_t s, std::uint32_t steps) {
  // Steps count from 0, and since 0 already means success, a failure of that step comes back as
  // 0xFFFF. With 62 steps the accepted values are 0 to 61 and 0xFFFF; 62 is refused.
  Expect(s == 0 || s == 0xFFFF || s < steps, what, "not a step number", s);
}

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid between calls.
inline const std::vector<ReplyCall>& ReplyCalls() {
  static const std::vector<ReplyCall> calls = {
      // Raw registers and sending.
      {"KX_ReadParam",
       [] {
         Marked<std::uint8_t[5]> raw;
         const auto s = KX_ReadParam(0x2FE, raw.value);
         ExpectStatus("KX_ReadParam", s, {0, 1});
         ExpectKeptOnFailure("KX_ReadParam", s, raw);
       }},
      {"KX_ReadParam2",
       [] {
         Marked<std::uint8_t[5]> raw;
         // Register 0x221 is the one the seed maker loads with 123456, so this read has a known
         // value other than 0 behind it.
         const auto s = KX_ReadParam2(0x221, raw.value);
         ExpectStatus("KX_ReadParam2", s, {0, 1});
         ExpectKeptOnFailure("KX_ReadParam2", s, raw);
       }},
      {"KX_ReadParam_New",
       [] {
         Marked<std::uint8_t[10]> wide;
         const auto s = KX_ReadParam_New(0x00C, wide.value);
         ExpectStatus("KX_ReadParam_New", s, {0, 1});
         ExpectKeptOnFailure("KX_ReadParam_New", s, wide);
       }},
      {"KX_WriteParam",
       [] {
         const std::uint8_t raw[5] = {0, 0, 0, 0, 1};
         ExpectStatus("KX_WriteParam", KX_WriteParam(0x10, raw), {0, 1, 2, 4});
       }},
      {"KX_SendCommand",
       [] {
         // KX_SendCommand scrambles its buffer in place, so the bytes are a local array made anew
         // on each run. DA 00 is the register read, and 05 7E works out as 5 * 128 + 126 = 766 =
         // 0x2FE, the register the first entry reads.
         std::uint8_t command[] = {0xDA, 0x00, 0x05, 0x7E};
         ExpectStatus("KX_SendCommand", KX_SendCommand(command, 4), {0, 1, 2, 4});
       }},
      // Identity and status.
      {"KX_GetManiboardVer",
       [] {
         Marked<char[KX_MAINBOARD_VERSION_SIZE]> text;
         const auto s = KX_GetManiboardVer(text.value);
         ExpectStatus("KX_GetManiboardVer", s, {0, 1});
         // The text is looked at on success only; after a failure the buffer may hold no
         // terminator.
         if (s == 0) ExpectTerminated("KX_GetManiboardVer", text.value, sizeof text.value);
       }},
      {"KX_GetMachineStauts",
       [] {
         Marked<MachineStatus> st;
         const auto s = KX_GetMachineStauts(&st.value);
         ExpectStatus("KX_GetMachineStauts", s, {0, 1});
         ExpectKeptOnFailure("KX_GetMachineStauts", s, st);
         if (s == 0) {
           // The six fields are gathered into an array because ExpectFlags walks one. This waits
           // for success, since after a failure they still hold their marks.
           const std::uint32_t flags[] = {st.value.moving, st.value.bit1,  st.value.bit2,
                                          st.value.bit9,   st.value.bit10, st.value.bit15};
           ExpectFlags("KX_GetMachineStauts", flags, 6);
         }
       }},
      {"KX_IsMove",
       [] {
         Marked<std::uint32_t> moving;
         const auto s = KX_IsMove(&moving.value);
         ExpectStatus("KX_IsMove", s, {0, 1});
         ExpectKeptOnFailure("KX_IsMove", s, moving);
         if (s == 0) ExpectFlags("KX_IsMove", &moving.value, 1);
       }},
      {"KX_GetAxisPos",
       [] {
         Marked<double> pos;
         // Axis 3 is inside 1 to 8; a number outside would return 1 with nothing sent and never
         // get to a reply.
         const auto s = KX_GetAxisPos(3, &pos.value);
         ExpectStatus("KX_GetAxisPos", s, {0, 1});
         ExpectKeptOnFailure("KX_GetAxisPos", s, pos);
         if (s == 0) Expect(std::isfinite(pos.value), "KX_GetAxisPos", "position not finite");
       }},
      {"KX_ReadRunInfo",
       [] {
         Marked<RunInfo> info;
         const auto s = KX_ReadRunInfo(&info.value);
         ExpectStatus("KX_ReadRunInfo", s, {0, 1});
         ExpectKeptOnFailure("KX_ReadRunInfo", s, info);
         if (s == 0) ExpectFlags("KX_ReadRunInfo", info.value.flag, 8);
       }},
      {"KX_GetCardWarning", [] { RunWordGetter<KX_GetCardWarning>("KX_GetCardWarning", {0, 1}); }},
      {"KX_GetSystemTime",
       [] {
         // One marked array behind the five out-pointers lets a single check cover them together.
         Marked<std::uint16_t[5]> t;
         const auto s = KX_GetSystemTime(&t.value[0], &t.value[1], &t.value[2], &t.value[3], &t.value[4]);
         ExpectStatus("KX_GetSystemTime", s, {0, 1});
         ExpectKeptOnFailure("KX_GetSystemTime", s, t);
       }},
      // Board and extension I/O.
      {"KX_Board_GetInput", [] { RunWordGetter<KX_Board_GetInput>("KX_Board_GetInput", {0, 1, 0xFFFFFFFF}); }},
      {"KX_Board_GetOutput", [] { RunWordGetter<KX_Board_GetOutput>("KX_Board_GetOutput", {0, 1, 0xFFFFFFFF}); }},
      {"KX_Ex_GetInput", [] { RunWordGetter<KX_Ex_GetInput>("KX_Ex_GetInput", {0, 1, 2, 4}); }},
      {"KX_Ex_GetOutput", [] { RunWordGetter<KX_Ex_GetOutput>("KX_Ex_GetOutput", {0, 1, 2, 4}); }},
      {"KX_Ex_wGetOutput", [] { RunWordGetter<KX_Ex_wGetOutput>("KX_Ex_wGetOutput", {0, 1, 2, 4}); }},
      // Documents: catalogue and page data.
      {"KX_GetTotalDocNum", [] { RunWordGetter<KX_GetTotalDocNum>("KX_GetTotalDocNum", {0, 1}); }},
      {"KX_GetSelDocumentIndex",
       [] {
         Marked<std::uint16_t> index;
         const auto s = KX_GetSelDocumentIndex(&index.value);
         ExpectStatus("KX_GetSelDocumentIndex", s, {0, 1});
         ExpectKeptOnFailure("KX_GetSelDocumentIndex", s, index);
       }},
      {"KX_GetDocumentName",
       [] {
         Marked<char[96]> name;
         const auto s = KX_GetDocumentName(7, name.value);
         ExpectStatus("KX_GetDocumentName", s, {0, 1, 2});
         if (s == 0) ExpectTerminated("KX_GetDocumentName", name.value, sizeof name.value);
       }},
      {"KX_GetDocumentPageData",
       [] {
         Marked<std::uint8_t[2112]> buffer;
         Marked<std::uint32_t> length;
         const auto s = KX_GetDocumentPageData(7, 1, buffer.value, &length.value);
         ExpectStatus("KX_GetDocumentPageData", s, {0, 1, 2, 3, 4});
         // 0 and 4 are both successes, 4 marking the last page, so a plain test for 0 does not
         // fit. A length of 2112 still passes and 2113 does not; after 1, 2 or 3 neither the
         // buffer nor the length may have changed.
         if (s == 0 || s == 4) {
           Expect(length.value <= sizeof buffer.value, "KX_GetDocumentPageData", "length beyond the buffer",
                  length.value);
         } else {
           Expect(buffer.Untouched() && length.Untouched(), "KX_GetDocumentPageData", "written on failure", s);
         }
       }},
      // Parameters.
      {"KX_GetServoDelay",
       [] {
         Marked<double> v;
         const auto s = KX_GetServoDelay(&v.value);
         ExpectStatus("KX_GetServoDelay", s, {0, 1});
         ExpectKeptOnFailure("KX_GetServoDelay", s, v);
       }},
      {"KX_GetCardIP",
       [] {
         Marked<std::uint8_t[4]> ip;
         const auto s = KX_GetCardIP(&ip.value[0], &ip.value[1], &ip.value[2], &ip.value[3]);
         ExpectStatus("KX_GetCardIP", s, {0, 1});
         ExpectKeptOnFailure("KX_GetCardIP", s, ip);
       }},
      {"KX_HMILock", [] { ExpectStatus("KX_HMILock", KX_HMILock(), {0, 1, 2}); }},
      {"KX_HMIUnlock", [] { ExpectStatus("KX_HMIUnlock", KX_HMIUnlock(), {0, 1}); }},
      {"KX_UploadUserPara", [] { ExpectStepStatus("KX_UploadUserPara", KX_UploadUserPara(), 62); }},
      {"KX_UploadVendorPara", [] { ExpectStepStatus("KX_UploadVendorPara", KX_UploadVendorPara(), 104); }},
      {"KX_DownloadUserPara", [] { ExpectStepStatus("KX_DownloadUserPara", KX_DownloadUserPara(), 71); }},
      {"KX_DownloadVendorPara", [] { ExpectStepStatus("KX_DownloadVendorPara", KX_DownloadVendorPara(), 119); }},
      // Parameters by identifier and single registers.
      {"KX_GetMachineParaEx",
       [] {
         Marked<double> v;
         // 0x1501 is among the few identifiers this call reads from the controller. An identifier
         // outside that set gives 3, which is why 3 is not in the list below.
         const auto s = KX_GetMachineParaEx(0x1501, &v.value);
         ExpectStatus("KX_GetMachineParaEx", s, {0, 0xFFFF});
         ExpectKeptOnFailure("KX_GetMachineParaEx", s, v);
       }},
      {"KX_GetMachineParaExx",
       [] {
         Marked<std::uint32_t> v;
         // The extra address argument keeps this call out of RunZeroingGetter, which passes only
         // the out-pointer, so the same check for 0 is written out here.
         const auto s = KX_GetMachineParaExx(0x107, &v.value);
         ExpectStatus("KX_GetMachineParaExx", s, {0, 1});
         if (s != 0) Expect(v.value == 0, "KX_GetMachineParaExx", "value not 0 after a failed read", v.value);
       }},
      {"KX_UpdateMachinePara", [] { ExpectStatus("KX_UpdateMachinePara", KX_UpdateMachinePara(), {0, 1, 2, 4}); }},
      {"KX_GetPositionPoint",
       [] {
         Marked<double> x, y;
         const auto s = KX_GetPositionPoint(&x.value, &y.value);
         ExpectStatus("KX_GetPositionPoint", s, {0, 1});
         // x and y come from two reads. If only the read of y fails, x has already been written,
         // so y alone is required to be untouched.
         if (s != 0) Expect(y.Untouched(), "KX_GetPositionPoint", "y written on failure", s);
       }},
      {"KX_GetEventInfo",
       [] {
         Marked<std::uint32_t> v;
         // 31 is the highest index accepted; 32 would return 1 before a frame goes out.
         const auto s = KX_GetEventInfo(31, &v.value);
         ExpectStatus("KX_GetEventInfo", s, {0, 1});
         ExpectKeptOnFailure("KX_GetEventInfo", s, v);
       }},
      {"KX_GetCustomData",
       [] {
         Marked<std::uint32_t> v;
         // Indexes run from 0 to 24, so this asks for the last word.
         const auto s = KX_GetCustomData(24, &v.value);
         ExpectStatus("KX_GetCustomData", s, {0, 1});
         ExpectKeptOnFailure("KX_GetCustomData", s, v);
       }},
      // Counters, service records and logs.
      {"KX_GetTotalOpenTime", [] { RunWordGetter<KX_GetTotalOpenTime>("KX_GetTotalOpenTime", {0, 1}); }},
      {"KX_GetTotalWorkTime", [] { RunWordGetter<KX_GetTotalWorkTime>("KX_GetTotalWorkTime", {0, 1}); }},
      {"KX_GetTotalWorkNum", [] { RunWordGetter<KX_GetTotalWorkNum>("KX_GetTotalWorkNum", {0, 1}); }},
      {"KX_GetPreWorkTime", [] { RunWordGetter<KX_GetPreWorkTime>("KX_GetPreWorkTime", {0, 1}); }},
      {"KX_GetTotalLaserWorkTime",
       [] { RunWordGetter<KX_GetTotalLaserWorkTime>("KX_GetTotalLaserWorkTime", {0, 1}); }},
      {"KX_GetWorkTime_BothLaser",
       [] { RunWordGetter<KX_GetWorkTime_BothLaser>("KX_GetWorkTime_BothLaser", {0, 1}); }},
      {"KX_GetWorkTime_Laser2", [] { RunWordGetter<KX_GetWorkTime_Laser2>("KX_GetWorkTime_Laser2", {0, 1}); }},
      {"KX_GetTotalLaserWorkTime2",
       [] { RunWordGetter<KX_GetTotalLaserWorkTime2>("KX_GetTotalLaserWorkTime2", {0, 1}); }},
      {"KX_GetErrCounter", [] { RunWordGetter<KX_GetErrCounter>("KX_GetErrCounter", {0, 1}); }},
      {"KX_GetTotalPDCNum", [] { RunZeroingGetter<KX_GetTotalPDCNum>("KX_GetTotalPDCNum"); }},
      {"KX_GetVendorID", [] { RunWordGetter<KX_GetVendorID>("KX_GetVendorID", {0, 1}); }},
      {"KX_Board_GetOutputConfig",
       [] { RunWordGetter<KX_Board_GetOutputConfig>("KX_Board_GetOutputConfig", {0, 1}); }},
      {"KX_QueryProcessInterval", [] { RunWordGetter<KX_QueryProcessInterval>("KX_QueryProcessInterval", {0, 1}); }},
      {"KX_GetFeedRepay", [] { RunMillimetreGetter<KX_GetFeedRepay>("KX_GetFeedRepay"); }},
      {"KX_ReadProcessFeedLength", [] { RunMillimetreGetter<KX_ReadProcessFeedLength>("KX_ReadProcessFeedLength"); }},
      {"KX_GetTotalWorkLength",
       [] {
         Marked<std::uint32_t> v;
         const auto s = KX_GetTotalWorkLength(2, &v.value);
         ExpectStatus("KX_GetTotalWorkLength", s, {0, 1});
         ExpectKeptOnFailure("KX_GetTotalWorkLength", s, v);
       }},
      {"KX_GetLogIndex",
       [] {
         Marked<std::uint16_t> a, b;
         const auto s = KX_GetLogIndex(&a.value, &b.value);
         ExpectStatus("KX_GetLogIndex", s, {0, 1});
         // Both halves come from one position word and are cleared first, so a failed read must
         // leave both at 0. A word of 0x00050003 would give a = 5 and b = 3.
         if (s != 0) Expect(a.value == 0 && b.value == 0, "KX_GetLogIndex", "not 0 after a failed read", s);
       }},
      {"KX_ReadLog",
       [] {
         Marked<std::uint16_t[6]> t;
         Marked<std::int32_t> v;
         // Entry 200 is inside 0 to 255, so a request goes out. The time and the event value
         // belong to one entry, and a failure must leave both as they were.
         const auto s = KX_ReadLog(200, t.value, &v.value);
         ExpectStatus("KX_ReadLog", s, {0, 1});
         ExpectKeptOnFailure("KX_ReadLog", s, t);
         ExpectKeptOnFailure("KX_ReadLog", s, v);
       }},
      {"KX_GetFileStartTime",
       [] { RunDateTime("KX_GetFileStartTime", [](std::uint16_t* t) { return KX_GetFileStartTime(4, t); }); }},
      {"KX_GetFileFinishTime",
       [] { RunDateTime("KX_GetFileFinishTime", [](std::uint16_t* t) { return KX_GetFileFinishTime(4, t); }); }},
      {"KX_GetDocumentWorkNum",
       [] {
         Marked<std::uint32_t> v;
         const auto s = KX_GetDocumentWorkNum(4, &v.value);
         ExpectStatus("KX_GetDocumentWorkNum", s, {0, 1});
         // The count is set to 0 before the read, so a failed read leaves 0 and not the mark.
         if (s != 0) Expect(v.value == 0, "KX_GetDocumentWorkNum", "value not 0 after a failed read", v.value);
       }},
  };
  return calls;
}

}  // namespace kx::fuzz
