# Shows that CheckDocBlocks.cmake fails wherever a page's block and the code differ: each case
# writes a small page beside a small source file, runs the check on it and expects it to pass, or
# to fail with a given text.
#   cmake -DWORK=<scratch folder> -P CheckDocBlocksTest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK)
  message(FATAL_ERROR "usage: cmake -DWORK=<scratch folder> -P CheckDocBlocksTest.cmake")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/CheckDocBlocks.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(source "int f() {\n  return 1;\n}\n\nint g() { return 2; }\n")
file(WRITE ${WORK}/a.cpp "${source}")
file(WRITE ${WORK}/CMakeLists.txt "project(a)\nadd_library(a a.cpp)\n")
set(F "<!-- file: a.cpp -->\n")
set(P "<!-- part of: a.cpp -->\n")
set(T "```")

# doc_case(<name> <expected> <page>): <expected> is "passes" or a regular expression that the
# check's error output must match when it fails.
function(doc_case name expected page)
  file(WRITE ${WORK}/${name}.md "${page}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DDOC=${WORK}/${name}.md -DROOT=${WORK} -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake breaks long messages across lines.
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expected STREQUAL "passes")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "case ${name}: the check fails on a page that matches:\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "case ${name}: the check passes; expected a failure matching '${expected}'")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "case ${name}: expected a failure matching '${expected}', got:\n${err}")
  endif()
endfunction()

doc_case(WholeFile passes "Text.\n\n${F}${T}cpp\n${source}${T}\n\n${T}sh\nmake\n${T}\n")
doc_case(Part passes "${P}${T}cpp\n  return 1;\n}\n${T}\n")
doc_case(CMakePart passes "<!-- part of: CMakeLists.txt -->\n${T}cmake\nadd_library(a a.cpp)\n${T}\n")
doc_case(EditedPart "EditedPart.md:2: the cpp block is not part of a.cpp \\(first difference at line 4\\)"
         "${P}${T}cpp\nint f() {\n  return 3;\n}\n${T}\n")
doc_case(EditedCMake "EditedCMake.md:2: the cmake block is not part of CMakeLists.txt"
         "<!-- part of: CMakeLists.txt -->\n${T}cmake\nadd_library(a b.cpp)\n${T}\n")
doc_case(WholeFileShortened "the cpp block is not the whole of a.cpp \\(the block is shorter"
         "${F}${T}cpp\nint f() {\n  return 1;\n}\n${T}\n")
doc_case(WholeFileLonger "the cpp block is not the whole of a.cpp \\(first difference at line 8\\)"
         "${F}${T}cpp\n${source}int h();\n${T}\n")
doc_case(PartOfALine "the cpp block is not part of a.cpp \\(first difference at line 3\\)"
         "${P}${T}cpp\nreturn 1;\n${T}\n")
doc_case(NoMarker "a cpp block without a marker" "Code:\n${T}cpp\nint f();\n${T}\n")
doc_case(MarkerNotJustBefore "a cpp block without a marker" "${P}\n${T}cpp\n  return 1;\n${T}\n")
doc_case(MissingFile "names b.cpp, which does not exist"
         "<!-- part of: b.cpp -->\n${T}cpp\n  return 1;\n${T}\n")
doc_case(OtherKind "a code block of kind 'c\\+\\+'" "${P}${T}c++\n  return 1;\n${T}\n")
doc_case(BareFence "a code block of kind ''" "${T}\nint f();\n${T}\n")
doc_case(NeverClosed "a code block that is never closed" "${P}${T}cpp\n  return 1;\n")
doc_case(NoBlock "no cpp or cmake block found" "${T}sh\nmake\n${T}\n")
