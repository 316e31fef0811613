# Cross build for 32-bit Windows with Debian's mingw-w64, run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(kx_mingw i686-w64-mingw32)
# Doubles computed in SSE2 registers, as on 64-bit: the x87 unit's wider intermediates
# round some millimetre conversions the other way (1.2345 mm to 1234 um, not 1235).
# Hosts keep the stack only 4-byte aligned: functions that need more realign it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
