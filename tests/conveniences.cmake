add_cli_table(conveniences.py ${CLI_EXES})

# make install's rules, into a temporary prefix: the programs run, the manual
# pages render without warnings and name every option of --help.
add_test(NAME install.prefix
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/install_test.py ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/CMakeLists.txt)

# The workflow of many samples, on the bundled example (two samples) and as
# a dry run of a sheet of 100.
add_test(NAME workflow.example
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/workflow/workflow_test.py
                 $<TARGET_FILE_DIR:Tolvex>)

# The distinct-motif summary `make run` ends with (scripts/distinct.awk).
foreach(name IN ITEMS bundled_example_named bundled_example_plain hand_table)
  add_test(NAME scripts.distinct.${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/distinct_test.py ${name}
                   --tolvex $<TARGET_FILE:Tolvex>)
endforeach()

# scripts/fuzz.sh (make fuzz) on stand-in targets: at most JOBS at once.
add_test(NAME scripts.fuzz_runs_at_most_jobs_targets
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/fuzz_script_test.py
                 ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh)
