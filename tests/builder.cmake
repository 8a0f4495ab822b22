# The unit tests of builder/ (tests/unit/builder/).
add_executable(builder_tests unit/builder/reader_test.cpp unit/builder/chisq_test.cpp
               unit/builder/fourletter_test.cpp unit/builder/fuzz_regressions_test.cpp
               unit/builder/memebg_test.cpp unit/builder/options_test.cpp)
target_link_libraries(builder_tests PRIVATE vardellib fatalthrow htslib GTest::gtest_main)
target_compile_definitions(builder_tests PRIVATE FUZZ_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fuzz"
                           MAN_PAGES="${PROJECT_SOURCE_DIR}/man")
gtest_discover_tests(builder_tests TEST_PREFIX builder.)
set_property(GLOBAL APPEND PROPERTY TOLVEX_UNIT_TEST_BINARIES builder_tests)

add_cli_table(vardel_cases.py ${CLI_EXES})
add_cli_table(vardel_hostile.py ${CLI_EXES})
add_cli_table(vardel_threads.py ${CLI_EXES})
add_cli_table(vardel_four_letter.py ${CLI_EXES})
