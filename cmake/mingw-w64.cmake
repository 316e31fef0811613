# Cross build for Windows with Debian's mingw-w64; included by the toolchain file of each
# target (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake), which sets kx_mingw first.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers: the unsuffixed ones may be the win32 thread model, which has no
# std::thread or std::mutex (GoogleTest and the simulator need both).
set(CMAKE_C_COMPILER ${kx_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kx_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${kx_mingw}-windres)
set(CMAKE_AR ${kx_mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${kx_mingw}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${kx_mingw}-objdump CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${kx_mingw}-objcopy CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${kx_mingw}-dlltool CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${kx_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime (libgcc, libstdc++, winpthread) linked in, so the DLL and the test programs
# load without any mingw DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Wine runs the tests; building needs none. Without it the tests are listed but not run.
find_program(KX_WINE NAMES wine wine64)
if(KX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE})
endif()
