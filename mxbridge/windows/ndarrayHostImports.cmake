# Windows: the host's import libraries, made from the lists of host entries the bridge calls.
#   target_link_libraries(my_module PRIVATE ndarray::libmex ndarray::libmx)
# A module needs them only when it calls the host directly; through ndarray::mxbridge it does not.
get_filename_component(_ndarray_libdir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
foreach(_lib libmx libmex)
  if(NOT TARGET ndarray::${_lib})
    add_library(ndarray::${_lib} INTERFACE IMPORTED)
    set_target_properties(ndarray::${_lib} PROPERTIES
      INTERFACE_LINK_LIBRARIES "${_ndarray_libdir}/${_lib}.lib")
  endif()
endforeach()
unset(_lib)
unset(_ndarray_libdir)
