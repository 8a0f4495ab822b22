# The finder's unit tests mirror its layers: tests/unit/finder/<layer>/, one
# binary a layer (finder_<layer>_tests), each test named finder.<Suite>.<Test>.
# The helpers they share (finder_testutil.h, finder_search.h) are in
# tests/unit/finder/; `finder_tests` builds them all. Both fatal paths throw
# (tests/support/), linked as objects so that every binary has them whatever
# layer first calls them.
add_library(finderfatalthrow OBJECT support/fatal_throw.cpp support/finder_fatal_throw.cpp)
target_include_directories(finderfatalthrow PUBLIC support)
target_link_libraries(finderfatalthrow PUBLIC tolvexlib)
add_custom_target(finder_tests)
function(add_finder_unit_tests layer)
  set(target finder_${layer}_tests)
  list(TRANSFORM ARGN PREPEND unit/finder/${layer}/)
  add_executable(${target} ${ARGN})
  target_include_directories(${target} PRIVATE unit/finder)
  target_link_libraries(${target} PRIVATE finderfatalthrow GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE FUZZ_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fuzz"
                             MOTIF_EXAMPLES="${PROJECT_SOURCE_DIR}/examples/motifs"
                             MAN_PAGES="${PROJECT_SOURCE_DIR}/man")
  gtest_discover_tests(${target} TEST_PREFIX finder.)
  add_dependencies(finder_tests ${target})
  set_property(GLOBAL APPEND PROPERTY TOLVEX_UNIT_TEST_BINARIES ${target})
endfunction()

add_finder_unit_tests(model motif_test.cpp)
add_finder_unit_tests(input readinput_test.cpp fastaread_test.cpp linescan_test.cpp basecounts_test.cpp
                      peaks_test.cpp fastastream_test.cpp sequenceline_test.cpp)
add_finder_unit_tests(search bgscore_test.cpp seeds_test.cpp scan_test.cpp)
add_finder_unit_tests(fast packed_test.cpp scanfilter_test.cpp stages_test.cpp)
add_finder_unit_tests(stats stats_test.cpp calibration_test.cpp)
add_finder_unit_tests(motifs motiffile_test.cpp motifcompare_test.cpp sitescan_test.cpp)
add_finder_unit_tests(output report_test.cpp extras_test.cpp)
add_finder_unit_tests(discovery widths_test.cpp dust_test.cpp wordseeds_test.cpp motifgroups_test.cpp)
add_finder_unit_tests(enrich enrich_test.cpp)
add_finder_unit_tests(scanmode scantable_test.cpp stages_test.cpp)
add_finder_unit_tests(cli options_test.cpp fuzz_regressions_test.cpp)

add_cli_table(tolvex_cases.py ${CLI_EXES})

# The fast stages against the reference build, and 1 thread against 8; the
# fast stages on their portable kernels against the reference, so that the
# builds a processor without AVX2 runs are tested on every machine. The same
# cases for both; under ThreadSanitizer (ten times slower) half of them.
if(TOLVEX_TSAN)
  set(EQUIVALENCE_CASES 40)
else()
  set(EQUIVALENCE_CASES 80)
endif()
add_test(NAME finder.fast_matches_reference
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/equivalence/fast_vs_reference.py
                 --fast $<TARGET_FILE:Tolvex> --ref $<TARGET_FILE:Tolvex-ref>
                 --cases ${EQUIVALENCE_CASES} --large 4)
add_test(NAME finder.portable_matches_reference
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/equivalence/fast_vs_reference.py
                 --portable $<TARGET_FILE:Tolvex-portable> --ref $<TARGET_FILE:Tolvex-ref>
                 --cases ${EQUIVALENCE_CASES} --large 4)
add_cli_table(tolvex_hostile.py ${CLI_EXES})
# --peaks with --genome, and Vardel --regions, on a generated genome.
add_cli_table(genome_inputs.py ${CLI_EXES})
# Runs on 8 threads held to one thread's; `make tsan` runs them too.
add_cli_table(tolvex_threads.py ${CLI_EXES})
# Scan mode and known motifs; its run on 8 threads is held to one thread's.
add_cli_table(tolvex_scan.py ${CLI_EXES})
add_cli_table(tolvex_compare.py ${CLI_EXES})

# The motif statistics: summary, controls, hold-out, distinct motifs.
add_cli_table(tolvex_stats.py ${CLI_EXES})
# The calibrated E-values: quiet on generated nulls, planted motifs found.
add_cli_table(tolvex_significance.py ${CLI_EXES})

# Known motifs tested for enrichment, centrality, the scan's summary.
add_cli_table(tolvex_enrich.py ${CLI_EXES})

# Both programs under caps on the address space (prlimit --as): the same
# outputs or "Out of memory.", exit 1; skipped in the sanitizers' builds.
add_cli_table(memory_caps.py ${CLI_EXES} --exe Tolvex-ref=$<TARGET_FILE:Tolvex-ref>
              --exe Tolvex-portable=$<TARGET_FILE:Tolvex-portable>)

# Several widths in one run, each held to its own single-width run.
add_cli_table(tolvex_widths.py ${CLI_EXES} --exe Tolvex-ref=$<TARGET_FILE:Tolvex-ref>)
# Outputs through links (planted ones refused), and the genome's index
# files: made again when stale, refused by name when they cannot be.
add_cli_table(links_and_indexes.py ${CLI_EXES})
# Inputs cut short, endless, changing while read, or without usable bases.
add_cli_table(input_limits.py ${CLI_EXES})
