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
