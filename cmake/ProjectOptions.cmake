# Warnings, sanitizers and the shared-library conventions used by every target of the project.

add_library(ndarray_warnings INTERFACE)
target_compile_options(ndarray_warnings INTERFACE -Wall -Wextra)
if(NDARRAY_WERROR)
  target_compile_options(ndarray_warnings INTERFACE -Werror)
endif()

if(NDARRAY_SANITIZE)
  string(REPLACE ";" "," _nd_san "${NDARRAY_SANITIZE}")
  add_compile_options(-fsanitize=${_nd_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_nd_san})
endif()

# ndarray_library(<target> <EXPORT_MACRO_PREFIX>): a shared library with hidden symbols by default,
# a version and soversion, and the <PREFIX>_BUILDING define that switches its export macro to export.
# Installed, it finds the libraries it depends on beside itself ($ORIGIN); a library already loaded
# under the same name (a real host's libmx, say) is still used first.
function(ndarray_library target prefix)
  set_target_properties(${target} PROPERTIES
    INSTALL_RPATH "$ORIGIN"
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    DEFINE_SYMBOL ${prefix}_BUILDING
    EXPORT_NAME ${target})
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:ndarray_warnings>)
  if(WIN32)
    # ndarray.dll, not libndarray.dll: the name the DLLs import each other by.
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
endfunction()

# ndarray_test(<target> SOURCES ... LIBS ... [LABELS <label>]): a GoogleTest executable registered
# with CTest, its tests labelled "unit" unless another label is given. The label "threads" marks
# the tests that also run under ThreadSanitizer.
function(ndarray_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main ndarray_warnings)
  # One label per test: the discovered tests' properties are written out as a flat list.
  set(label unit)
  if(T_LABELS)
    set(label ${T_LABELS})
  endif()
  # `thread_tests` builds every program of the label threads (what the tsan stage runs).
  if(label STREQUAL "threads")
    if(NOT TARGET thread_tests)
      add_custom_target(thread_tests)
    endif()
    add_dependencies(thread_tests ${target})
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator (Wine) every start costs about a second: one CTest test per program.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS ${label})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${label})
  endif()
endfunction()

# ndarray_install(<target>...): installs the libraries into the package export set and their public
# headers (the include/ folder beside the calling CMakeLists.txt).
function(ndarray_install)
  install(TARGETS ${ARGN} EXPORT ndarrayTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
