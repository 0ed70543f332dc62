# The tutorial's modules in the examples build: -Wall -Wextra, and the Octave tests (label
# "octave"), one per module (test_<module>.m) and one that replays the page's Octave sessions
# (test_transcripts.m). Each runs in a fresh `octave-cli` with the installed modules and this
# folder on its path, and fails by raising an error. Install the modules first (cmake --install)
# into CMAKE_INSTALL_PREFIX: the tests load them from there, as a user's session does.
set(tutorial_modules times_two roi_sum nhood_max)
foreach(module IN LISTS tutorial_modules)
  target_compile_options(${module} PRIVATE -Wall -Wextra)
endforeach()

find_program(NDARRAY_OCTAVE_CLI octave-cli)
if(NOT NDARRAY_OCTAVE_CLI)
  message(STATUS "octave-cli not found: the tutorial's Octave tests are not registered")
  return()
endif()
set(mex_dir ${CMAKE_INSTALL_PREFIX}/${NDARRAY_MEX_INSTALL_DIR})
foreach(name IN LISTS tutorial_modules ITEMS transcripts)
  add_test(NAME octave.tutorial.${name}
    COMMAND ${NDARRAY_OCTAVE_CLI} --no-history --norc --quiet --eval
            "addpath('${mex_dir}'); addpath('${CMAKE_CURRENT_SOURCE_DIR}'); test_${name}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(octave.tutorial.${name} PROPERTIES LABELS octave TIMEOUT 300)
endforeach()
