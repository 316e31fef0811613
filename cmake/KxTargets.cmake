# Helpers shared by every target of the project.

# Warnings are errors in our presets and CI (KX_WERROR=ON there); a consumer's build
# with another compiler or build type only sees them.
function(kx_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KX_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic $<$<BOOL:${KX_WERROR}>:-Werror>)
  endif()
endfunction()

# One static library per subsystem, from every .cpp in src/<name>/ (POSIX or Win32
# files of platform/ are picked by the target system).
function(kx_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(WIN32)
    file(GLOB os_sources CONFIGURE_DEPENDS ${dir}/win32/*.cpp)
  else()
    file(GLOB os_sources CONFIGURE_DEPENDS ${dir}/posix/*.cpp)
  endif()
  list(APPEND sources ${os_sources})
  if(sources)
    add_library(kx_${name} STATIC ${sources})
  else()
    add_library(kx_${name} INTERFACE)
  endif()
  get_target_property(type kx_${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(kx_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(kx_${name} INTERFACE ${ARG_DEPS})
  else()
    target_include_directories(kx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(kx_${name} PUBLIC ${ARG_DEPS})
    kx_warnings(kx_${name})
  endif()
endfunction()
