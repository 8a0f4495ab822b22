add_executable(finder_tests
  unit/finder_options_test.cpp
  unit/finder_input_test.cpp
  unit/finder_fastaread_test.cpp
  unit/finder_linescan_test.cpp
  unit/finder_bgscore_test.cpp
  unit/finder_motif_test.cpp
  unit/finder_seeds_test.cpp
  unit/finder_scan_test.cpp
  unit/finder_basecounts_test.cpp
  unit/finder_report_test.cpp
  unit/finder_extras_test.cpp
  unit/finder_packed_test.cpp
  unit/finder_scanfilter_test.cpp
  unit/finder_fast_stages_test.cpp
  unit/finder_stats_test.cpp
  unit/finder_calibration_test.cpp
  unit/finder_fuzz_regressions_test.cpp
  unit/motifs_file_test.cpp
  unit/motifs_compare_test.cpp
  unit/motifs_scan_test.cpp
  unit/finder_peaks_test.cpp
  unit/finder_fastastream_test.cpp
  unit/finder_sequenceline_test.cpp
  unit/discovery_widths_test.cpp
  unit/discovery_dust_test.cpp
  unit/discovery_words_test.cpp
  unit/discovery_groups_test.cpp
  unit/scan_table_test.cpp
  unit/scanmode_stages_test.cpp
  unit/enrich_test.cpp
  support/finder_fatal_throw.cpp
)
target_include_directories(finder_tests PRIVATE unit)
target_link_libraries(finder_tests PRIVATE tolvexlib fatalthrow GTest::gtest_main)
target_compile_definitions(finder_tests PRIVATE FUZZ_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fuzz"
                           MOTIF_EXAMPLES="${PROJECT_SOURCE_DIR}/examples/motifs")
gtest_discover_tests(finder_tests TEST_PREFIX finder.)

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
