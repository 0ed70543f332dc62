# Conventions of the Windows (MinGW-w64) build, included by the top-level CMakeLists.txt when the
# target is Windows.
#
# - Every DLL and test program goes to <build>/bin, so a program finds the DLLs it imports from
#   beside itself, as it will in the installed bin/ folder.
# - The compiler's own runtime DLLs (libstdc++, libgcc_s, winpthread) are copied there and
#   installed beside ours: C++ objects and exceptions cross our DLLs, so all of them share one
#   C++ runtime.
# - When cross-compiling, test programs run under Wine through a small wrapper (wine-run.sh in
#   the build folder): headless, with WINEDEBUG=-all and a Wine prefix of its own (WINEPREFIX from
#   the environment, else <build>/wineprefix).
# - GoogleTest is built from Debian's sources with the same toolchain.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

set(NDARRAY_MINGW_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler's runtime DLL ${dll} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  get_filename_component(path "${path}" REALPATH)
  list(APPEND NDARRAY_MINGW_RUNTIME_DLLS "${path}")
endforeach()
file(COPY ${NDARRAY_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
install(FILES ${NDARRAY_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})

# The tools the table checks read the DLLs with.
find_program(NDARRAY_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump
  REQUIRED)
find_program(NDARRAY_CXXFILT NAMES x86_64-w64-mingw32-c++filt c++filt REQUIRED)
find_program(NDARRAY_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
# The check is installed with the package, for the tables of modules built against it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/windows/CheckPeTables.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ndarray)

if(CMAKE_CROSSCOMPILING AND NDARRAY_BUILD_TESTS)
  find_program(NDARRAY_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(NDARRAY_WINE NAMES wine64 wine REQUIRED)
  # Windows paths on Wine's Z: drive, which maps the Unix root.
  string(REPLACE "/" "\\" NDARRAY_WINE_BIN "Z:${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set(NDARRAY_WINE_DEFAULT_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()

if(NDARRAY_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
