# The tutorial's code is the compiled code: every cpp and cmake block of docs/writing-a-module.md
# is a file of examples/tutorial/ or a run of its lines (CheckDocBlocks.cmake), and the check
# itself fails on each kind of difference (CheckDocBlocksTest.cmake).
add_test(NAME docs.WritingAModule.Blocks
  COMMAND ${CMAKE_COMMAND} -DDOC=${PROJECT_SOURCE_DIR}/docs/writing-a-module.md
          -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocBlocks.cmake)
add_test(NAME docs.CheckDocBlocks.DetectsDifferences
  COMMAND ${CMAKE_COMMAND} -DWORK=${PROJECT_BINARY_DIR}/doc-blocks-test
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocBlocksTest.cmake)
set_tests_properties(docs.WritingAModule.Blocks docs.CheckDocBlocks.DetectsDifferences
  PROPERTIES LABELS "unit;docs")
# The README's module is the tutorial's first one.
add_test(NAME docs.Readme.Blocks
  COMMAND ${CMAKE_COMMAND} -DDOC=${PROJECT_SOURCE_DIR}/README.md
          -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckDocBlocks.cmake)
set_tests_properties(docs.Readme.Blocks PROPERTIES LABELS "unit;docs")
