add_library(fatalthrow STATIC support/fatal_throw.cpp)
target_include_directories(fatalthrow PUBLIC support)
target_link_libraries(fatalthrow PUBLIC tolvexcommon)

add_executable(common_tests unit/encoding_test.cpp unit/markov_test.cpp unit/bgfile_test.cpp
               unit/threads_test.cpp unit/stagedoutput_test.cpp unit/bedfile_test.cpp
               unit/cmdline_test.cpp unit/genomeindex_test.cpp)
target_link_libraries(common_tests PRIVATE tolvexcommon fatalthrow GTest::gtest_main)
gtest_discover_tests(common_tests TEST_PREFIX common.)
target_sources(common_tests PRIVATE unit/bgfile_hostile_test.cpp)
