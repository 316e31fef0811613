// Service counters, single-register settings, the event log and the records of the
// stored documents.
#include <algorithm>

#include "api/guard.h"
#include "api/out_value.h"
#include "kxlib.h"
#include "link/link.h"
#include "params/controller_log.h"
#include "params/counters.h"
#include "params/document_records.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::params::Counter;
using kx::params::ScaledSetting;
using kx::wire::DateTime6;
using kx::wire::DocumentTime;

namespace {

// Builds the register port and the Counters on it for the length of one call. The port is declared
// first because Counters is built on it, and locals are destroyed in reverse order. The body runs
// inside Guarded, as does the lookup of the active link.
template <typename Body>
uint16_t WithCounters(Body&& body) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    kx::params::LinkRegisterPort port(Active().Link());
    kx::params::Counters counters(port);
    return body(counters);
  });
}

// Null is refused before the session is touched. After that the host's own variable is passed to
// Counters::Get, with no staging copy as in KX_ReadLog.
uint16_t GetCounter(Counter counter, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithCounters([&](auto& c) { return c.Get(counter, *value); });
}

uint16_t SetCounter(Counter counter, uint32_t value) {
  return WithCounters([&](auto& c) { return c.Set(counter, value); });
}

// The ScaledSetting argument selects the Get overload that works with a double; otherwise this
// follows GetCounter.
uint16_t GetScaled(ScaledSetting setting, double* value) {
  if (value == nullptr) return 1;
  return WithCounters([&](auto& c) { return c.Get(setting, *value); });
}

// Counterpart of WithCounters for the log and the document records. Besides the port, the body
// receives the model code and board id, read from the link's context anew on each call, so that
// they match the link in use.
template <typename Body>
uint16_t WithControllerPort(Body&& body) {
  return Guarded<uint16_t>(1, [&]() -> uint16_t {
    // Holding one reference makes sure that the port and the model view come from the same link.
    kx::link::Link& link = Active().Link();
    kx::params::LinkControllerPort port(link);
    return body(port, kx::params::ModelView{link.Context().modelCode, link.Context().boardId});
  });
}

// Start and finish times differ only in the DocumentTime passed. There is no null test here as in
// GetCounter: the pointer goes to CopyOut, together with the 1. The fields are read into a
// DateTime6 and not directly into the host's array.
uint16_t GetFileTime(DocumentTime which, uint16_t index, uint16_t* dateTime) {
  return kx::api::CopyOut<DateTime6>(dateTime, uint16_t{1}, [&](DateTime6& fields) {
    return WithControllerPort([&](auto& port, kx::params::ModelView model) -> uint16_t {
      return kx::params::DocumentRecords(port, model).GetTime(which, index, fields);
    });
  });
}

}  // namespace

extern "C" {

// In the calls that follow, the Counter value alone decides what is read or written, so a getter
// and its setter must name the same one.
KX_API uint16_t KX_CALL KX_GetTotalOpenTime(uint32_t* value) { return GetCounter(Counter::kTotalOpenTime, value); }
KX_API uint16_t KX_CALL KX_SetTotalOpenTime(uint32_t value) { return SetCounter(Counter::kTotalOpenTime, value); }
KX_API uint16_t KX_CALL KX_GetTotalWorkTime(uint32_t* value) { return GetCounter(Counter::kTotalWorkTime, value); }
KX_API uint16_t KX_CALL KX_SetTotalWorkTime(uint32_t value) { return SetCounter(Counter::kTotalWorkTime, value); }
KX_API uint16_t KX_CALL KX_GetTotalWorkNum(uint32_t* value) { return GetCounter(Counter::kTotalWorkNum, value); }
KX_API uint16_t KX_CALL KX_SetTotalWorkNum(uint32_t value) { return SetCounter(Counter::kTotalWorkNum, value); }
KX_API uint16_t KX_CALL KX_GetPreWorkTime(uint32_t* value) { return GetCounter(Counter::kPreWorkTime, value); }
KX_API uint16_t KX_CALL KX_SetPreWorkTime(uint32_t value) { return SetCounter(Counter::kPreWorkTime, value); }
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime(uint32_t* value) {
  return GetCounter(Counter::kTotalLaserWorkTime, value);
}
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime(uint32_t value) {
  return SetCounter(Counter::kTotalLaserWorkTime, value);
}
// The work times for both lasers, laser 1 and laser 2 have getters only.
KX_API uint16_t KX_CALL KX_GetWorkTime_BothLaser(uint32_t* value) {
  return GetCounter(Counter::kWorkTimeBothLaser, value);
}
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser1(uint32_t* value) { return GetCounter(Counter::kWorkTimeLaser1, value); }
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser2(uint32_t* value) { return GetCounter(Counter::kWorkTimeLaser2, value); }
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime2(uint32_t* value) {
  return GetCounter(Counter::kTotalLaserWorkTime2, value);
}
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime2(uint32_t value) {
  return SetCounter(Counter::kTotalLaserWorkTime2, value);
}
KX_API uint16_t KX_CALL KX_GetErrCounter(uint32_t* value) { return GetCounter(Counter::kErrCounter, value); }
KX_API uint16_t KX_CALL KX_SetErrCounter(uint32_t value) { return SetCounter(Counter::kErrCounter, value); }
// Offered for reading only, unlike the error counter above it.
KX_API uint16_t KX_CALL KX_GetTotalPDCNum(uint32_t* value) { return GetCounter(Counter::kTotalPdcNum, value); }
KX_API uint16_t KX_CALL KX_GetVendorID(uint32_t* value) { return GetCounter(Counter::kVendorId, value); }
KX_API uint16_t KX_CALL KX_SetVendorID(uint32_t value) { return SetCounter(Counter::kVendorId, value); }
// Although named like the board calls, the output configuration is reached through Counters and
// not through BoardIo.
KX_API uint16_t KX_CALL KX_Board_GetOutputConfig(uint32_t* value) { return GetCounter(Counter::kOutputConfig, value); }
KX_API uint16_t KX_CALL KX_Board_SetOutputConfig(uint32_t value) { return SetCounter(Counter::kOutputConfig, value); }
KX_API uint16_t KX_CALL KX_QueryProcessInterval(uint32_t* value) {
  return GetCounter(Counter::kProcessInterval, value);
}

// The feed values are doubles and use ScaledSetting in place of Counter.
KX_API uint16_t KX_CALL KX_GetFeedRepay(double* value) { return GetScaled(ScaledSetting::kFeedRepay, value); }
// The only scaled value with a setter here, so it calls WithCounters directly and has no helper
// like SetCounter.
KX_API uint16_t KX_CALL KX_SetFeedRepay(double value) {
  return WithCounters([&](auto& c) { return c.Set(ScaledSetting::kFeedRepay, value); });
}
KX_API uint16_t KX_CALL KX_ReadProcessFeedLength(double* value) {
  return GetScaled(ScaledSetting::kProcessFeedLength, value);
}

// The axis is a run-time argument, so this cannot use GetCounter with a fixed Counter. It keeps
// the same order: the null test first, then the link.
KX_API uint16_t KX_CALL KX_GetTotalWorkLength(uint16_t axis, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithCounters([&](auto& c) { return c.GetWorkLength(axis, *value); });
}
KX_API uint16_t KX_CALL KX_SetTotalWorkLength(uint16_t axis, uint32_t value) {
  return WithCounters([&](auto& c) { return c.SetWorkLength(axis, value); });
}
// Takes no axis; which lengths are cleared is left to ZeroWorkLength.
KX_API uint16_t KX_CALL KX_ZeroTotalWorkLength(void) {
  return WithCounters([](auto& c) { return c.ZeroWorkLength(); });
}

KX_API uint16_t KX_CALL KX_GetLogIndex(uint16_t* a, uint16_t* b) {
  // Both pointers must be valid even if the host wants just one of the values.
  if (a == nullptr || b == nullptr) return 1;
  return WithControllerPort(
      [&](auto& port, kx::params::ModelView) { return kx::params::ControllerLog(port).GetLogIndex(*a, *b); });
}

KX_API uint16_t KX_CALL KX_ReadLog(uint16_t index, uint16_t* dateTime, int32_t* value) {
  if (dateTime == nullptr || value == nullptr) return 1;
  // Joins the time and the event so that DeliverOnSuccess can carry them as one result, and the
  // host's two variables are filled together in a single step.
  struct LogEntry {
    DateTime6 fields;
    int32_t event;
  };
  return kx::api::DeliverOnSuccess<LogEntry>(
      [&](LogEntry& entry) {
        return WithControllerPort([&](auto& port, kx::params::ModelView) {
          return kx::params::ControllerLog(port).ReadLog(index, entry.fields, entry.event);
        });
      },
      [&](const LogEntry& entry) {
        // Copies every element of DateTime6, and no length comes from the host, so its array must
        // have room for all of them.
        std::copy(entry.fields.begin(), entry.fields.end(), dateTime);
        *value = entry.event;
      });
}

KX_API uint16_t KX_CALL KX_GetFileStartTime(uint16_t index, uint16_t* dateTime) {
  return GetFileTime(DocumentTime::kStart, index, dateTime);
}
KX_API uint16_t KX_CALL KX_GetFileFinishTime(uint16_t index, uint16_t* dateTime) {
  return GetFileTime(DocumentTime::kFinish, index, dateTime);
}

// The document records need the model view as well as the port, which the log calls ignore.
KX_API uint16_t KX_CALL KX_GetDocumentWorkNum(uint16_t index, uint32_t* value) {
  if (value == nullptr) return 1;
  return WithControllerPort(
      [&](auto& port, kx::params::ModelView model) { return kx::params::DocumentRecords(port, model).GetWorkNum(index, *value); });
}
// The value is signed here, while KX_GetDocumentWorkNum hands back an unsigned one. A host that
// passes 3000000000 will normally have it arrive as -1294967296.
KX_API uint16_t KX_CALL KX_SetDocumentWorkNum(uint16_t index, int32_t value) {
  return WithControllerPort(
      [&](auto& port, kx::params::ModelView model) { return kx::params::DocumentRecords(port, model).SetWorkNum(index, value); });
}

}  // extern "C"
