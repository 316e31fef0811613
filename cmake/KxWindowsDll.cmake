# kxlib.dll as Windows hosts take it: exactly the header's functions under their plain
# names, the module-definition file, a MinGW and an MSVC import library, and the DLL
# stripped with its debug information in kxlib.dll.debug beside it.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(kx_def_arch x86)
  set(kx_dlltool_machine i386)
else()
  set(kx_def_arch x64)
  set(kx_dlltool_machine i386:x86-64)
endif()

set(kx_def ${CMAKE_CURRENT_BINARY_DIR}/kxlib.def)
add_custom_command(OUTPUT ${kx_def}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/gen_def.py
          --header ${PROJECT_SOURCE_DIR}/include/kxlib.h --arch ${kx_def_arch} --output ${kx_def}
  DEPENDS ${PROJECT_SOURCE_DIR}/include/kxlib.h ${PROJECT_SOURCE_DIR}/scripts/gen_def.py
          ${PROJECT_SOURCE_DIR}/scripts/kxheader.py
  COMMENT "Writing kxlib.def from kxlib.h" VERBATIM)
# Listed as a source, the .def goes to the linker: it names every export.
target_sources(kxlib PRIVATE ${kx_def})
if(kx_def_arch STREQUAL "x86")
  # The 32-bit stdcall symbols are _KX_Open@12; hosts look the functions up as KX_Open.
  target_link_options(kxlib PRIVATE -Wl,--kill-at)
endif()

# The MSVC-style import library, from the .def. llvm-dlltool writes the short import
# format MSVC's own tools write; GNU dlltool's long format links too.
find_program(KX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
set(kx_msvc_lib ${CMAKE_CURRENT_BINARY_DIR}/kxlib.lib)
if(KX_LLVM_DLLTOOL)
  set(kx_make_msvc_lib ${KX_LLVM_DLLTOOL} -m ${kx_dlltool_machine} -d ${kx_def} -D kxlib.dll -l ${kx_msvc_lib})
else()
  set(kx_make_msvc_lib ${CMAKE_DLLTOOL} -m ${kx_dlltool_machine} -d ${kx_def} -D kxlib.dll -l ${kx_msvc_lib})
endif()
if(kx_def_arch STREQUAL "x86")
  list(APPEND kx_make_msvc_lib -k)
endif()

# The MinGW import library the linker wrote names the 32-bit functions undecorated
# (_KX_Open), not as callers of the header reference them (_KX_Open@12): written anew
# from the .def, the decorated symbols import the plain names.
set(kx_make_mingw_lib ${CMAKE_DLLTOOL} -d ${kx_def} -D kxlib.dll -l $<TARGET_LINKER_FILE:kxlib>)
if(kx_def_arch STREQUAL "x86")
  list(APPEND kx_make_mingw_lib -k)
endif()

set(kx_dll $<TARGET_FILE:kxlib>)
add_custom_command(TARGET kxlib POST_BUILD
  COMMAND ${kx_make_mingw_lib}
  COMMAND ${kx_make_msvc_lib}
  # Debug information out into kxlib.dll.debug; the DLL keeps a link to it by name and sum.
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${kx_dll} ${kx_dll}.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-all ${kx_dll}
  COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${kx_dll}.debug ${kx_dll}
  WORKING_DIRECTORY $<TARGET_FILE_DIR:kxlib>
  COMMENT "Import libraries, and kxlib.dll stripped (debug information in kxlib.dll.debug)" VERBATIM)

install(FILES ${kx_def} ${kx_msvc_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${kx_dll}.debug DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development)
