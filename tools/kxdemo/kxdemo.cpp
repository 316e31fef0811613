// A short session with a controller, played by the bundled simulator on loopback:
// open the link, identify the board, read a few registers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kxlib.h"
#include "handlers/control_family.h"
#include "simulator.h"

namespace {

// Joins five 7-bit groups, highest first: 0, 0, 7, 84, 60 gives 7 * 16384 + 84 * 128 + 60 =
// 125500. Only the low four bits of the first byte fit in the result; the rest are shifted out. As
// the parts are added, a later byte above 127 would carry into the group before it.
uint32_t Unpack(const uint8_t raw[5]) {
  return (static_cast<uint32_t>(raw[0]) << 28) + (static_cast<uint32_t>(raw[1]) << 21) +
         (static_cast<uint32_t>(raw[2]) << 14) + (static_cast<uint32_t>(raw[3]) << 7) + raw[4];
}

// Zero means success. The message goes to stderr, so a caller only has to return when this is
// false.
bool Check(const char* what, uint32_t status) {
  if (status != 0) std::fprintf(stderr, "%s failed with status %u\n", what, status);
  return status == 0;
}

}  // namespace

// The simulator has to start first, since the detection and the link both use the address it
// reports.
int main() {
  kx::sim::Simulator sim;
  if (!sim.Start()) {
    std::fprintf(stderr, "the simulator could not start on a loopback address\n");
    return 1;
  }
  // Some state for the demo to find: axis positions in micrometres, the machine status.
  sim.SetRegister(0x221, 125500);
  // A negative position is stored as two's complement; the register loop casts it back to int32_t
  // before scaling, which prints -42.250.
  sim.SetRegister(0x231, static_cast<uint32_t>(-42250));
  sim.SetRegister(0x200, 0x0001);
  sim.Family<kx::sim::ControlFamily>().SetRunInfo({{125500, -42250, 3000}, 0x00000001});

  std::printf("simulated controller on %s (model %s)\n", sim.Address().c_str(), sim.Model().name);
  KX_SetIPPort(1, 0);

  // Identify the board first: the detection opens and closes the link by itself.
  uint32_t modelCode = 0;
  if (!Check("KX_GetCardType", KX_GetCardType(1, 0, sim.Address().c_str(), &modelCode))) return 1;
  std::printf("model code        0x%08X\n", modelCode);
  // The code just detected selects the card type before the link for the reads is opened.
  if (!Check("KX_SetCardType", KX_SetCardType(modelCode))) return 1;
  if (!Check("KX_Open", KX_Open(1, 0, sim.Address().c_str()))) return 1;

  uint8_t raw[5];
  if (!Check("reading the board id", KX_ReadParam(0x2FE, raw))) return 1;
  const uint32_t boardId = Unpack(raw);
  std::printf("board id          0x%04X (both halves: 0x%08X)\n", boardId & 0xFFFF, boardId);

  // A scale of 0 marks a value to show as raw hex; 0.001 turns micrometres into millimetres, so
  // 125500 prints as 125.500.
  const struct {
    const char* name;
    uint16_t address;
    double scale;
  } registers[] = {{"machine status", 0x200, 0}, {"X position (mm)", 0x221, 0.001}, {"Y position (mm)", 0x231, 0.001}};
  for (const auto& r : registers) {
    if (!Check(r.name, KX_ReadParam(r.address, raw))) return 1;
    const uint32_t value = Unpack(raw);
    if (r.scale == 0)
      std::printf("%-17s 0x%08X\n", r.name, value);
    else
      std::printf("%-17s %.3f\n", r.name, static_cast<int32_t>(value) * r.scale);
  }

  MachineStatus status;
  if (!Check("KX_GetMachineStauts", KX_GetMachineStauts(&status))) return 1;
  std::printf("status flags      moving %u, bits 1 %u, 2 %u, 9 %u, 10 %u, 15 %u\n", status.moving, status.bit1,
              status.bit2, status.bit9, status.bit10, status.bit15);
  // Axis numbers start at 1, not 0.
  for (uint16_t axis = 1; axis <= 8; ++axis) {
    double mm = 0;
    if (!Check("KX_GetAxisPos", KX_GetAxisPos(axis, &mm))) return 1;
    std::printf("axis %u (mm)%-6s %.3f\n", axis, "", mm);
  }
  RunInfo run;
  if (!Check("KX_ReadRunInfo", KX_ReadRunInfo(&run))) return 1;
  std::printf("run information   %.3f %.3f %.3f mm, flags", run.position[0], run.position[1], run.position[2]);
  for (uint8_t flag : run.flag) std::printf(" %u", flag);
  std::printf("\n");
  // The clock is set before it is read, so the line printed below comes from a full round trip.
  if (!Check("KX_SetSystemTime", KX_SetSystemTime(2026, 12, 25, 21, 30))) return 1;
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (!Check("KX_GetSystemTime", KX_GetSystemTime(&year, &month, &day, &hour, &minute))) return 1;
  std::printf("controller clock  %04u-%02u-%02u %02u:%02u\n", year, month, day, hour, minute);

  // The link is closed while the simulator at its other end is still running.
  KX_Close();
  sim.Stop();
  std::printf("done\n");
  return 0;
}
