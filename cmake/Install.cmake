# The CMake package: find_package(ndarray CONFIG REQUIRED) gives ndarray::ndarray, ndarray::blockpar,
# ndarray::imageops (the image operations), ndarray::mxbridge and the runtime layer ndarray::ipprt
# they depend on, the host adapter (ndarray::mxoctave) where it was built, our stand-in host
# (ndarray::mxhost_mx, ndarray::mxhost_mex) for programs that run modules outside a host, and
# ndarray_add_mex() (NdarrayMex.cmake).
include(CMakePackageConfigHelpers)

set(NDARRAY_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ndarray)

install(EXPORT ndarrayTargets
  NAMESPACE ndarray::
  FILE ndarrayTargets.cmake
  DESTINATION ${NDARRAY_CMAKE_DIR})

configure_package_config_file(cmake/ndarrayConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ndarrayConfig.cmake
  INSTALL_DESTINATION ${NDARRAY_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ndarrayConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)

install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ndarrayConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ndarrayConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/NdarrayMex.cmake
  DESTINATION ${NDARRAY_CMAKE_DIR})

# pkg-config files (not on Windows): ndarray.pc, the module toolkit with the host adapter, for
# `mkoctfile --mex my_module.cpp $(pkg-config --cflags --libs ndarray)`, and imageops.pc, the
# host-free image operations. Relocatable: every path counts from the file's own folder
# (${pcfiledir}), so an unpacked or moved SDK still works; the libraries are found at run time
# through the run path the flags add.
if(NOT WIN32)
  file(RELATIVE_PATH NDARRAY_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
  set(NDARRAY_PC_ADAPTER "")
  if(TARGET mxoctave)
    # Kept needed whatever the toolchain's --as-needed default, as ndarray_add_mex does.
    set(NDARRAY_PC_ADAPTER "-Wl,--no-as-needed -lmxoctave ")
  endif()
  set(NDARRAY_MEX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/ndarray/mex)
  foreach(pc ndarray imageops)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in
      ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()
endif()
