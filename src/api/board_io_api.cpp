// Main-board and extension-board inputs and outputs.
#include "api/guard.h"
#include "api/out_value.h"
#include "control/board_io.h"
#include "kxlib.h"
#include "link/link.h"

using kx::session::Active;
using kx::api::Guarded;
using kx::control::BoardIo;

namespace {

// Common path of the five word reads below. The callback picks the BoardIo method, and its result
// travels back through HandOut and Guarded. The BoardIo is built inside the guarded body, so that
// Active() and Link() run under Guarded too.
template <typename Read>
uint32_t ReadWord(uint32_t* word, Read read) {
  return Guarded<uint32_t>(1, [&] {
    return kx::api::HandOut(word, uint32_t{1}, [&](uint32_t& value) -> uint32_t {
      BoardIo io(Active().Link());
      return read(io, value);
    });
  });
}

}  // namespace

extern "C" {

KX_API uint32_t KX_CALL KX_Board_GetInput(uint32_t* word) {
  return ReadWord(word, [](BoardIo& io, uint32_t& v) { return io.GetInput(v); });
}

KX_API uint32_t KX_CALL KX_Board_GetOutput(uint32_t* word) {
  return ReadWord(word, [](BoardIo& io, uint32_t& v) { return io.GetOutput(v); });
}

// With no output pointer to fill, this skips HandOut and uses a temporary BoardIo that lives for
// this one call. Line and state pass on unchecked.
KX_API uint32_t KX_CALL KX_Board_Output(uint16_t line, int32_t state) {
  return Guarded<uint32_t>(1, [&] { return BoardIo(Active().Link()).Output(line, state); });
}

KX_API uint32_t KX_CALL KX_Ex_GetInput(uint32_t* word) {
  return ReadWord(word, [](BoardIo& io, uint32_t& v) { return io.ExGetInput(v); });
}

KX_API uint32_t KX_CALL KX_Ex_GetOutput(uint32_t* word) {
  return ReadWord(word, [](BoardIo& io, uint32_t& v) { return io.ExGetOutput(v); });
}

KX_API uint32_t KX_CALL KX_Ex_Output(uint32_t first, uint32_t second) {
  return Guarded<uint32_t>(1, [&] { return BoardIo(Active().Link()).ExOutput(first, second); });
}

// Unlike KX_Ex_wOutput, which hands its values to the job writer, this call goes through BoardIo
// on the active link.
KX_API uint32_t KX_CALL KX_Ex_wGetOutput(uint32_t* word) {
  return ReadWord(word, [](BoardIo& io, uint32_t& v) { return io.ExJobGetOutput(v); });
}

}  // extern "C"
