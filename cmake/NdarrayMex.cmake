# ndarray_add_mex(<name> <source>...): a host extension module (MEX file) built from C++ sources,
# linked with the module toolkit ndarray::ndmex (and through it ndarray::ndarray,
# ndarray::blockpar, ndarray::mxbridge) and the adapter of the host this package was built for.
# Included by the package configuration (find_package(ndarray)).
#
#   find_package(ndarray CONFIG REQUIRED)
#   ndarray_add_mex(my_module my_module.cpp)
#   install(TARGETS my_module LIBRARY DESTINATION ${NDARRAY_MEX_INSTALL_DIR})
#
# A module includes our headers only and defines mexFunction (declared in <mxbridge/mxbridge.h>,
# so it is exported while everything else of the module stays hidden). For GNU Octave the module
# is <name>.mex, linked with mkoctfile's module link flags; its host functions stay undefined and
# are bound by the Octave process that loads it; for Windows the module is <name>.mexw64, see
# below. Installed into NDARRAY_MEX_INSTALL_DIR
# (<libdir>/ndarray/mex) of the SDK's prefix, it finds our libraries two folders up
# ($ORIGIN/../..), so the prefix can move; installed anywhere else, in the SDK's library folder
# (left out when NDARRAY_MEX_ORIGIN_RPATH_ONLY is on, for modules that ship with the SDK).
#
# A module builds optimised: with no build type named (CMAKE_BUILD_TYPE empty, single-config
# generators), it takes the Release flags (CMAKE_CXX_FLAGS_RELEASE, -O3 -DNDEBUG with GCC).
# Name another build type to change that, e.g. -DCMAKE_BUILD_TYPE=Debug.

if(NOT DEFINED NDARRAY_MEX_INSTALL_DIR)
  include(GNUInstallDirs)
  set(NDARRAY_MEX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/ndarray/mex)
endif()

# mkoctfile's link flags for a module, -shared aside (CMake links a MODULE library shared).
function(_ndarray_octave_link_flags out)
  if(DEFINED CACHE{NDARRAY_OCTAVE_MEX_LDFLAGS})
    set(${out} ${NDARRAY_OCTAVE_MEX_LDFLAGS} PARENT_SCOPE)
    return()
  endif()
  find_program(NDARRAY_MKOCTFILE mkoctfile)
  set(flags "")
  if(NDARRAY_MKOCTFILE)
    execute_process(COMMAND ${NDARRAY_MKOCTFILE} -p DL_LDFLAGS
      OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      separate_arguments(text UNIX_COMMAND "${text}")
      foreach(flag IN LISTS text)
        if(NOT flag STREQUAL "-shared")
          list(APPEND flags "${flag}")
        endif()
      endforeach()
    endif()
  endif()
  set(NDARRAY_OCTAVE_MEX_LDFLAGS "${flags}" CACHE STRING "Link flags of an Octave module (from mkoctfile)")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

function(ndarray_add_mex name)
  if(NOT ARGN)
    message(FATAL_ERROR "ndarray_add_mex(${name}): no sources given")
  endif()
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE ndarray::ndmex)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(NOT multi_config AND NOT CMAKE_BUILD_TYPE)
    separate_arguments(release_flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS_RELEASE}")
    target_compile_options(${name} PRIVATE ${release_flags})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT WIN32)
    if(NOT TARGET ndarray::mxoctave)
      message(FATAL_ERROR "ndarray_add_mex(${name}): this ndarray package has no host adapter; "
                          "build it where GNU Octave's development files (mkoctfile) are installed")
    endif()
    # The adapter defines host names the bridge calls and the module itself does not: keep it
    # needed whatever the toolchain's --as-needed default and the link order.
    target_link_options(${name} PRIVATE LINKER:--no-as-needed)
    target_link_libraries(${name} PRIVATE ndarray::mxoctave)
    _ndarray_octave_link_flags(flags)
    target_link_options(${name} PRIVATE ${flags})
    # The installed package lives in <libdir>/cmake/ndarray.
    get_filename_component(libdir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../.." ABSOLUTE)
    set(rpath "$ORIGIN/../..;${libdir}")
    if(NDARRAY_MEX_ORIGIN_RPATH_ONLY)
      # Modules packaged with the SDK (scripts/package.sh): no path of the build machine.
      set(rpath "$ORIGIN/../..")
    endif()
    set_target_properties(${name} PROPERTIES SUFFIX ".mex" INSTALL_RPATH "${rpath}")
  else()
    # Windows: <name>.mexw64, a DLL whose one export is mexFunction (MXBRIDGE_MODULE turns the
    # gateway's declaration into an export). It imports from our DLLs by name; the host loads it
    # with our bin/ folder on its DLL search path.
    target_compile_definitions(${name} PRIVATE MXBRIDGE_MODULE)
    set_target_properties(${name} PROPERTIES SUFFIX ".mexw64")
  endif()
endfunction()
