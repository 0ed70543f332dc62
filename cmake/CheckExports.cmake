# cmake -DNM=<nm> -DLIBRARY=<shared library> [-DREQUIRE=<regex@@regex...>]
#       [-DFORBID=<regex@@regex...>] [-DONLY=<regex>] -P CheckExports.cmake
#
# Reads the dynamic symbol table of LIBRARY (defined symbols, demangled) and fails unless every
# REQUIRE pattern matches some exported symbol, no FORBID pattern matches any, and, with ONLY, every
# exported symbol matches ONLY. Symbols the linker itself defines (_init, _fini, _edata, _end,
# __bss_start) are ignored.
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

string(REPLACE "@@" ";" REQUIRE "${REQUIRE}")
string(REPLACE "@@" ";" FORBID "${FORBID}")
string(REPLACE "\n" ";" lines "${table}")
set(symbols "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>": keep the name, which may contain spaces after demangling.
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
      list(APPEND symbols "${name}")
    endif()
  endif()
endforeach()

set(failures "")
foreach(pattern IN LISTS REQUIRE)
  set(found FALSE)
  foreach(name IN LISTS symbols)
    if(name MATCHES "${pattern}")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND failures "  missing: ${pattern}\n")
  endif()
endforeach()
foreach(name IN LISTS symbols)
  foreach(pattern IN LISTS FORBID)
    if(name MATCHES "${pattern}")
      string(APPEND failures "  must not be exported: ${name}\n")
    endif()
  endforeach()
  if(DEFINED ONLY AND NOT name MATCHES "${ONLY}")
    string(APPEND failures "  unexpected export: ${name}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Export table of ${LIBRARY}:\n${failures}")
endif()
list(LENGTH symbols count)
message(STATUS "${LIBRARY}: ${count} exported symbols as expected")
