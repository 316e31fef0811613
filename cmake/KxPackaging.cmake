# How hosts take the library in: the version header, `cmake --install` of the library,
# header, programs, CMake package and pkg-config file, and the Python binding.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# ---- version header -----------------------------------------------------------------------
set(KX_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kxlib_version.h.in ${KX_GENERATED_INCLUDE_DIR}/kxlib_version.h @ONLY)
target_include_directories(kx_api_objects PRIVATE ${KX_GENERATED_INCLUDE_DIR})
target_include_directories(kxlib PUBLIC $<BUILD_INTERFACE:${KX_GENERATED_INCLUDE_DIR}>)
add_library(kxlib::kxlib ALIAS kxlib)

# ---- install ------------------------------------------------------------------------------
set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kxlib)
set(KX_INSTALL_PYTHONDIR ${CMAKE_INSTALL_DATADIR}/kxlib/python CACHE STRING
    "Where the Python package kxlib is installed, relative to the prefix")

install(TARGETS kxlib EXPORT kxlibTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kxlib.h ${KX_GENERATED_INCLUDE_DIR}/kxlib_version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The programs find the library next to them in the installed tree, wherever it is moved.
file(RELATIVE_PATH kx_bin_to_lib /kx/${CMAKE_INSTALL_BINDIR} /kx/${CMAKE_INSTALL_LIBDIR})
foreach(program kxsim kxctl kxdemo)
  if(TARGET ${program})
    if(APPLE)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "@loader_path/${kx_bin_to_lib}")
    elseif(NOT WIN32)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${kx_bin_to_lib}")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  endif()
endforeach()

install(EXPORT kxlibTargets NAMESPACE kxlib:: DESTINATION ${KX_INSTALL_CMAKEDIR}
  FILE kxlibTargets.cmake COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kxlibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/generated/kxlibConfig.cmake INSTALL_DESTINATION ${KX_INSTALL_CMAKEDIR})
# 0.x releases share the SONAME's major number, and so does the package's promise.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/generated/kxlibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/generated/kxlibConfig.cmake
  ${PROJECT_BINARY_DIR}/generated/kxlibConfigVersion.cmake
  DESTINATION ${KX_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config: every path relative to the .pc file's own folder.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  message(FATAL_ERROR "kxlib.pc is written relative to the prefix: give CMAKE_INSTALL_LIBDIR "
                      "and CMAKE_INSTALL_INCLUDEDIR as relative paths")
endif()
file(RELATIVE_PATH KX_PC_PREFIX_FROM_PCDIR /kx/${CMAKE_INSTALL_LIBDIR}/pkgconfig /kx)
string(REGEX REPLACE "/$" "" KX_PC_PREFIX_FROM_PCDIR "${KX_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kxlib.pc.in ${PROJECT_BINARY_DIR}/generated/kxlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/generated/kxlib.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# ---- Python binding -----------------------------------------------------------------------
add_subdirectory(${PROJECT_SOURCE_DIR}/bindings/python ${PROJECT_BINARY_DIR}/bindings/python)
# ---- .NET binding -------------------------------------------------------------------------
add_subdirectory(${PROJECT_SOURCE_DIR}/bindings/dotnet ${PROJECT_BINARY_DIR}/bindings/dotnet)

if(KX_BUILD_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/packaging ${PROJECT_BINARY_DIR}/tests/packaging)
endif()

# ---- API reference ------------------------------------------------------------------------
if(PROJECT_IS_TOP_LEVEL)
  add_subdirectory(${PROJECT_SOURCE_DIR}/docs ${PROJECT_BINARY_DIR}/docs)
endif()
