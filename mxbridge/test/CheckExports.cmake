# Fails unless the bridge library's dynamic symbol table defines exactly the 35 _mx2nd_ exports and
# mexFunction. Toolchain symbols that the linker may add (_init, _fini, __bss_start, _edata, _end)
# are ignored. Usage: cmake -DNM=<nm> -DLIBRARY=<libmxbridge.so> -P CheckExports.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/BridgeExports.cmake)
set(expected ${MXBRIDGE_EXPORTS})
set(ignored _init _fini __bss_start _edata _end)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()

# Lines read "<address> <type> <name>"; the name may carry a version suffix.
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    set(name ${CMAKE_MATCH_1})
    if(NOT name IN_LIST ignored)
      list(APPEND found ${name})
    endif()
  endif()
endforeach()

set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(extra ${found})
list(REMOVE_ITEM extra ${expected})
list(LENGTH found found_count)
list(REMOVE_DUPLICATES found)
list(LENGTH found unique_count)
if(missing OR extra OR NOT found_count EQUAL unique_count)
  message(FATAL_ERROR "Export table of ${LIBRARY} differs.\nMissing: ${missing}\nUnexpected: ${extra}\n"
                      "Listing:\n${listing}")
endif()
message(STATUS "Exports of ${LIBRARY}: exactly the ${unique_count} expected symbols")
