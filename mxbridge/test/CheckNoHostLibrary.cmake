# Fails when LIBRARY records a dependency (DT_NEEDED) on a host library (libmx, libmex): loaded
# into a real host, such a dependency would bring our stand-in in beside the host's own functions.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P CheckNoHostLibrary.cmake
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
message(STATUS "${LIBRARY}: ${needed}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "NEEDED +lib(mx|mex)\\.")
    message(FATAL_ERROR "${LIBRARY} depends on a host library: ${entry}")
  endif()
endforeach()
