// Controller identity and status.
#include "api/guard.h"
#include "api/out_value.h"
#include "control/controller_clock.h"
#include "control/identity.h"
#include "control/status_reader.h"
#include "kxlib.h"
#include "link/link.h"

using kx::session::Active;
using kx::api::DeliverOnSuccess;
using kx::api::Guarded;
using kx::api::HandOut;
using kx::control::ControllerClock;
using kx::control::Identity;
using kx::control::StatusReader;

// KX_GetManiboardVer takes no buffer length, so this constant is all a host has to size its buffer
// by. If the two sizes drifted apart, the text could run past the end of that buffer; the build
// stops instead.
static_assert(KX_MAINBOARD_VERSION_SIZE == kx::control::kMainboardVersionSize,
              "the header promises the host the size the library writes");

extern "C" {

// Guarded is given kNoController here, not the 1 used by the other calls, while HandOut still gets
// 1. Keep the two codes apart when editing.
KX_API uint32_t KX_CALL KX_GetCardType(uint16_t mode, uint16_t port, const char* address, uint32_t* model_code) {
  return Guarded<uint32_t>(kx::control::kNoController, [&]() -> uint32_t {
    return HandOut(model_code, uint32_t{1},
                   [&](uint32_t& code) { return Identity(Active().Link()).GetCardType(mode, port, address, code); });
  });
}

// The host's buffer goes straight to Identity, without staging or a null check here, and must hold
// KX_MAINBOARD_VERSION_SIZE characters.
KX_API uint32_t KX_CALL KX_GetManiboardVer(char* text) {
  return Guarded<uint32_t>(1, [&] { return Identity(Active().Link()).GetMainboardVersion(text); });
}

KX_API uint32_t KX_CALL KX_GetMachineStauts(MachineStatus* status) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    // A null pointer is turned away before the link is touched.
    if (status == nullptr) return 1;
    // The first callback fills the library's own struct and reduces the reader's result to 0 or 1,
    // so a 5 becomes 1. The second translates that struct into the public one, which keeps the two
    // layouts independent.
    return DeliverOnSuccess<kx::control::MachineStatus>(
        [](kx::control::MachineStatus& s) { return StatusReader(Active().Link()).GetMachineStatus(s) != 0 ? 1u : 0u; },
        [&](const kx::control::MachineStatus& s) {
          *status = MachineStatus{s.flags[0], s.flags[1], s.flags[2], s.flags[3], s.flags[4], s.flags[5]};
        });
  });
}

KX_API uint32_t KX_CALL KX_IsMove(uint32_t* moving) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    return HandOut(moving, uint32_t{1},
                   [](uint32_t& v) { return StatusReader(Active().Link()).IsMove(v) != 0 ? 1u : 0u; });
  });
}

// The axis number is not checked here; a nonzero result from the reader, whatever its value,
// reaches HandOut as 1.
KX_API uint32_t KX_CALL KX_GetAxisPos(uint16_t axis, double* position) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    return HandOut(position, uint32_t{1},
                   [&](double& v) { return StatusReader(Active().Link()).GetAxisPosition(axis, v) != 0 ? 1u : 0u; });
  });
}

KX_API uint32_t KX_CALL KX_ReadRunInfo(RunInfo* info) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    if (info == nullptr) return 1;
    return DeliverOnSuccess<kx::control::RunInfo>(
        [](kx::control::RunInfo& r) { return StatusReader(Active().Link()).ReadRunInfo(r) != 0 ? 1u : 0u; },
        [&](const kx::control::RunInfo& r) {
          // Starting from zeros means that a public element with no counterpart in the library's
          // struct reads as 0 and not as stray memory. The host's struct is then assigned in one
          // go.
          RunInfo out{};
          // The library's array sets the bound, so the public position array must be at least as
          // long; whoever lengthens positions must lengthen it too. The same holds for the flags.
          for (std::size_t i = 0; i < r.positions.size(); ++i) out.position[i] = r.positions[i];
          for (std::size_t i = 0; i < r.flags.size(); ++i) out.flag[i] = r.flags[i];
          *info = out;
        });
  });
}

KX_API uint32_t KX_CALL KX_GetCardWarning(uint32_t* warning) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    return HandOut(warning, uint32_t{1},
                   [](uint32_t& v) { return StatusReader(Active().Link()).GetWarning(v) != 0 ? 1u : 0u; });
  });
}

// The fields go to ControllerClock::Set as given; no calendar check is made at this level.
KX_API uint32_t KX_CALL KX_SetSystemTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                         uint16_t minute) {
  return Guarded<uint32_t>(1, [&] { return ControllerClock(Active().Link()).Set(year, month, day, hour, minute); });
}

KX_API uint32_t KX_CALL KX_GetSystemTime(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                                         uint16_t* minute) {
  return Guarded<uint32_t>(1, [&]() -> uint32_t {
    // A single null refuses the whole call before the clock is read, which is why the assignments
    // below need no tests.
    if (!year || !month || !day || !hour || !minute) return 1;
    return DeliverOnSuccess<kx::wire::ClockFields>(
        [](kx::wire::ClockFields& f) { return ControllerClock(Active().Link()).Get(f) != 0 ? 1u : 0u; },
        [&](const kx::wire::ClockFields& f) {
          *year = f.year;
          *month = f.month;
          *day = f.day;
          *hour = f.hour;
          *minute = f.minute;
        });
  });
}

}  // extern "C"
