# Binary packages of the SDK, made by CPack (scripts/package.sh runs it), versioned by project():
# - Linux: a .deb, installed under /usr: the libraries, headers, the CMake package, the
#   pkg-config files and, when NDARRAY_PACKAGE_MODULES names a build folder of modules/ built
#   against this SDK, the host modules (lib/ndarray/mex). Its dependencies: the shared-library
#   ones found by dpkg-shlibdeps, and the Octave ABI the host adapter was built against.
# - Windows (the mingw build): a .zip of the SDK as installed: bin/ (our DLLs and the compiler's
#   runtime DLLs), lib/ (import libraries, the host's .def lists and import libraries, the CMake
#   package), include/.
set(NDARRAY_PACKAGE_MODULES "" CACHE PATH
  "Build folder of modules/ (built against this SDK) whose modules the .deb holds")

set(CPACK_PACKAGE_NAME ndarray-sdk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ndarray developers")
set(CPACK_PACKAGE_CONTACT "ndarray developers <ndarray-dev@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "SDK for image-processing host modules: N-D arrays, block operations, image operations")
set(CPACK_PACKAGE_DESCRIPTION
  "The ndarray libraries (ipprt, ndarray, blockpar, imageops, mxbridge), the module toolkit ndmex, \
the GNU Octave host adapter, headers, CMake package (find_package(ndarray)), pkg-config files \
(ndarray, imageops) and the host modules nd_imdilate, nd_imerode, nd_imreconstruct, nd_sub2ind, \
nd_ind2sub and nd_threads.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES OFF)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ndarray-sdk-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The adapter uses Octave's own classes, so it needs the very Octave it was built against: its
  # ABI, as Debian's octave package provides it.
  set(octave_depends "octave")
  find_program(NDARRAY_DPKG_QUERY dpkg-query)
  if(TARGET mxoctave AND NDARRAY_DPKG_QUERY)
    execute_process(COMMAND ${NDARRAY_DPKG_QUERY} -W -f=\${Provides} octave
      OUTPUT_VARIABLE provides OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND provides MATCHES "(octave-abi-[0-9]+)")
      set(octave_depends "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${octave_depends}")
  # What building a module takes: mkoctfile (liboctave-dev), a compiler, CMake or pkg-config.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "liboctave-dev, g++, cmake (>= 3.25), pkgconf | pkg-config")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "octave-image")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
  if(NDARRAY_PACKAGE_MODULES)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${NDARRAY_PACKAGE_MODULES};ndarray_modules;ALL;/")
  endif()
endif()

include(CPack)
