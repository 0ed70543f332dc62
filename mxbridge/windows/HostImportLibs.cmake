# Windows: the bridge binds to the host's libmx.dll and libmex.dll by name, through import
# libraries made from our lists of the host entries it calls (libmx.def, libmex.def). Nothing of
# our stand-in host (host/) is linked into the bridge or installed: a module built for the real
# host links against these import libraries, and the host's own DLLs serve them at load time.
#
# Gives the interface target mxbridge_host_imports (the two import libraries and the host headers
# the bridge compiles against) and installs the import libraries as lib/libmx.lib and
# lib/libmex.lib, with the package targets ndarray::libmx and ndarray::libmex.
set(_implib_dir ${CMAKE_CURRENT_BINARY_DIR}/hostlib)
set(_implibs "")
foreach(_lib libmx libmex)
  add_custom_command(OUTPUT ${_implib_dir}/${_lib}.lib
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_implib_dir}
    COMMAND ${NDARRAY_DLLTOOL} --input-def ${CMAKE_CURRENT_LIST_DIR}/${_lib}.def
            --dllname ${_lib}.dll --output-lib ${_implib_dir}/${_lib}.lib
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${_lib}.def
    COMMENT "Import library ${_lib}.lib from ${_lib}.def"
    VERBATIM)
  list(APPEND _implibs ${_implib_dir}/${_lib}.lib)
endforeach()
add_custom_target(mxbridge_host_implibs DEPENDS ${_implibs})

add_library(mxbridge_host_imports INTERFACE)
target_link_libraries(mxbridge_host_imports INTERFACE ${_implibs})
target_include_directories(mxbridge_host_imports INTERFACE
  ${CMAKE_CURRENT_SOURCE_DIR}/host/include)

install(FILES ${_implibs} DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/libmx.def ${CMAKE_CURRENT_LIST_DIR}/libmex.def
  DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ndarrayHostImports.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ndarray)

# mxbridge_use_host_imports(<target>): links a DLL against the host's import libraries.
function(mxbridge_use_host_imports target)
  target_link_libraries(${target} PRIVATE mxbridge_host_imports)
  add_dependencies(${target} mxbridge_host_implibs)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_implibs})
endfunction()
