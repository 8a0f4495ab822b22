add_library(fatalthrow STATIC support/fatal_throw.cpp)
target_include_directories(fatalthrow PUBLIC support)
target_link_libraries(fatalthrow PUBLIC tolvexcommon)

# The unit tests of common/ (tests/unit/common/).
add_executable(common_tests unit/common/encoding_test.cpp unit/common/markov_test.cpp
               unit/common/bgfile_test.cpp unit/common/bgfile_hostile_test.cpp
               unit/common/threads_test.cpp unit/common/stagedoutput_test.cpp
               unit/common/bedfile_test.cpp unit/common/cmdline_test.cpp
               unit/common/genomeindex_test.cpp unit/common/blocksource_test.cpp)
target_link_libraries(common_tests PRIVATE tolvexcommon fatalthrow GTest::gtest_main)
# blocksource_test.cpp makes its gzip members with ISA-L.
target_include_directories(common_tests PRIVATE ${ISAL_INCLUDE_DIR})
gtest_discover_tests(common_tests TEST_PREFIX common.)
set_property(GLOBAL APPEND PROPERTY TOLVEX_UNIT_TEST_BINARIES common_tests)
