# The USB adapter path loads libftdi1 at run time; only its header is needed to build
# it, and without the header the path builds as "no driver".
if(NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KX_LIBFTDI1 QUIET libftdi1)
  endif()
  if(KX_LIBFTDI1_FOUND)
    target_include_directories(kx_platform SYSTEM PRIVATE ${KX_LIBFTDI1_INCLUDE_DIRS})
    target_compile_definitions(kx_platform PRIVATE KX_HAVE_LIBFTDI1=1)
    target_link_libraries(kx_platform PUBLIC ${CMAKE_DL_LIBS})
  endif()
endif()
