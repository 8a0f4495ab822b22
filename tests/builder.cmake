add_executable(builder_tests unit/builder_reader_test.cpp unit/builder_chisq_test.cpp
               unit/builder_fourletter_test.cpp unit/builder_options_test.cpp)
target_link_libraries(builder_tests PRIVATE vardellib fatalthrow htslib GTest::gtest_main)
gtest_discover_tests(builder_tests TEST_PREFIX builder.)

add_cli_table(vardel_cases.py ${CLI_EXES})
add_cli_table(vardel_hostile.py ${CLI_EXES})
add_cli_table(vardel_threads.py ${CLI_EXES})
add_cli_table(vardel_four_letter.py ${CLI_EXES})
target_sources(builder_tests PRIVATE unit/builder_fuzz_regressions_test.cpp)
target_compile_definitions(builder_tests PRIVATE FUZZ_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fuzz"
                           MAN_PAGES="${PROJECT_SOURCE_DIR}/man")
