# The extra outputs of Tolvex: command-line cases, and checks with real
# readers (Biopython's MEME parser, headless Chromium) that skip themselves
# with status 77 where those are not installed.
add_cli_table(tolvex_outputs_cases.py ${CLI_EXES})

set(OUTPUTS_DRIVER ${CMAKE_CURRENT_SOURCE_DIR}/outputs/outputs_test.py)
foreach(name IN ITEMS meme_reads_back meme_named_reads_back sites_agree_with_report report_unchanged html_page html_page_layout
                  logo_files)
  add_test(NAME outputs.${name}
           COMMAND ${Python3_EXECUTABLE} ${OUTPUTS_DRIVER} ${name} --tolvex $<TARGET_FILE:Tolvex>)
  set_tests_properties(outputs.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
add_cli_table(whole_outputs.py ${CLI_EXES})
