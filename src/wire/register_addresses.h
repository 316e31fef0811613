// Every fixed register address of the controller, in one place, grouped by what the
// registers hold. The library's readers and writers and the simulator's machine name
// them from here; ranges reached through a base keep the base here too.
#pragma once

#include <array>
#include <cstdint>

namespace kx::wire {

// ---- Status, clock and position -------------------------------------------------------

inline constexpr std::uint16_t kRegClock = 0x000;         // wide: BCD date and hour, BCD minute
inline constexpr std::uint16_t kRegWarning = 0x00C;       // wide: first value is the warning word
inline constexpr std::uint16_t kRegMachineStatus = 0x200;

// Position registers of axes 1 to 8, signed micrometres.
inline constexpr std::array<std::uint16_t, 8> kAxisPositionRegisters = {0x221, 0x231, 0x241, 0x251,
                                                                        0x25A, 0x25B, 0x25C, 0x25D};
// Work length registers of axes 1 to 4.
inline constexpr std::array<std::uint16_t, 4> kWorkLengthRegisters = {0x223, 0x233, 0x243, 0x253};

// The position point, in thousandths of a millimetre.
inline constexpr std::uint16_t kRegPositionPointX = 0x224;
inline constexpr std::uint16_t kRegPositionPointY = 0x234;

// ---- Board identity -------------------------------------------------------------------

inline constexpr std::uint16_t kRegBoardId = 0x2FE;           // the id in both halves
inline constexpr std::uint16_t kRegMainboardVersion = 0x2FF;  // answered as text

// ---- Service counters -----------------------------------------------------------------

inline constexpr std::uint16_t kRegProcessInterval = 0x0C0;
inline constexpr std::uint16_t kRegTotalOpenTime = 0x201;
inline constexpr std::uint16_t kRegTotalWorkTime = 0x202;
inline constexpr std::uint16_t kRegTotalWorkNum = 0x203;
inline constexpr std::uint16_t kRegPreWorkTime = 0x208;
inline constexpr std::uint16_t kRegTotalLaserWorkTime = 0x211;
inline constexpr std::uint16_t kRegWorkTimeBothLaser = 0x214;
inline constexpr std::uint16_t kRegWorkTimeLaser1 = 0x215;
inline constexpr std::uint16_t kRegWorkTimeLaser2 = 0x216;
inline constexpr std::uint16_t kRegTotalLaserWorkTime2 = 0x217;
inline constexpr std::uint16_t kRegErrCounter = 0x31C;
inline constexpr std::uint16_t kRegTotalPdcNum = 0x31F;
inline constexpr std::uint16_t kRegOutputConfig = 0x380;
inline constexpr std::uint16_t kRegVendorId = 0x596;
// High half: entries written (at most 256); low half: the newest entry's index.
inline constexpr std::uint16_t kRegLogIndex = 0x13C;

// Settings kept in thousandths.
inline constexpr std::uint16_t kRegFeedRepay = 0x12E;
inline constexpr std::uint16_t kRegProcessFeedLength = 0x33B;

// ---- Controller settings --------------------------------------------------------------

inline constexpr std::uint16_t kRegParametersTakenA = 0x107;  // rewriting 0x107 then 0x10B makes the
inline constexpr std::uint16_t kRegParametersTakenB = 0x10B;  // controller take its parameters
inline constexpr std::uint16_t kRegCardAddress = 0x110;
inline constexpr std::uint16_t kRegServoDelay = 0x133;
inline constexpr std::uint16_t kRegHmiLock = 0x20B;
inline constexpr std::uint16_t kRegHmiUnlock = 0x20C;

// ---- Live registers ------------------------------------------------------------------

inline constexpr std::uint16_t kRegVisionMode = 0x004;      // flag word, the vision mode field
inline constexpr std::uint16_t kRegEventInfoBase = 0x340;   // + index 0..31
inline constexpr std::uint16_t kRegCustomDataBase = 0x5C3;  // + index 0..24

// ---- Parameter blocks -----------------------------------------------------------------

// Per-axis registers live at the axis's base + offset, axes 1..6.
inline constexpr std::array<std::uint16_t, 6> kAxisBases = {0x020, 0x030, 0x040, 0x050, 0x080, 0x090};

// The laser blocks, lasers 1..6: a scaled register, three plain ones, one in tenths.
inline constexpr std::array<std::array<std::uint16_t, 5>, 6> kLaserBlockRegisters = {{
    {0x011, 0x012, 0x013, 0x01A, 0x01B},
    {0x017, 0x018, 0x019, 0x01C, 0x01D},
    {0x065, 0x063, 0x064, 0x066, 0x067},
    {0x06A, 0x068, 0x069, 0x06B, 0x06C},
    {0x06F, 0x06D, 0x06E, 0x070, 0x071},
    {0x074, 0x072, 0x073, 0x075, 0x076},
}};

// Scaled registers reached by index.
inline constexpr std::array<std::uint16_t, 5> kFiveSetRegisters = {0x01E, 0x077, 0x078, 0x079, 0x07A};
inline constexpr std::array<std::uint16_t, 6> kEvenSetRegisters = {0x140, 0x142, 0x144, 0x146, 0x148, 0x14A};
inline constexpr std::array<std::uint16_t, 6> kOddSetRegisters = {0x141, 0x143, 0x145, 0x147, 0x149, 0x14B};
inline constexpr std::array<std::uint16_t, 3> kThreeSetRegisters = {0x115, 0x116, 0x12D};

// ---- Documents ------------------------------------------------------------------------

inline constexpr std::uint16_t kRegTotalDocuments = 0x205;
inline constexpr std::uint16_t kRegSelectedDocument = 0x305;
// A document's time registers: base + index, by catalogue.
inline constexpr std::uint16_t kRegDocTimeBase = 0x390;
inline constexpr std::uint16_t kRegDocTimeBaseM4 = 0x125F;
inline constexpr std::uint16_t kRegDocTimeBaseStream = 2000;  // extended register read
// A document's work count: base + index, on the models without the extended commands.
inline constexpr std::uint16_t kRegWorkNumBase = 0x260;
inline constexpr std::uint16_t kRegWorkNumBaseLarge = 0xE00;

}  // namespace kx::wire
