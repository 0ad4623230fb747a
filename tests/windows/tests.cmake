# Included from tests/CMakeLists.txt, beside the end-to-end cases whose
# properties it sets: the Windows build's own checks, run under wine with one
# shared wineserver.

# Read on this machine from the built .exe; wine is not needed.
add_test(NAME windows.resources_give_the_version_and_the_manifest
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/resources.sh $<TARGET_FILE:erosodes> ${PROJECT_VERSION})
add_test(NAME windows.companion_resources_give_the_version_and_the_manifest
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/resources.sh $<TARGET_FILE:erosodes_csv> ${PROJECT_VERSION}
    erosodes-csv "Writes Adat.txt for erosodes from a column of a CSV file")
set_tests_properties(windows.resources_give_the_version_and_the_manifest
  windows.companion_resources_give_the_version_and_the_manifest PROPERTIES SKIP_RETURN_CODE 77)

# What erosodes-csv writes into where Windows differs: a file a spreadsheet
# holds open, NUL, Ctrl-C, a FIFO, a pipe with no reader, a link to nothing.
add_executable(hold_open ${CMAKE_CURRENT_LIST_DIR}/hold_open.cpp)
target_link_options(hold_open PRIVATE -municode -static)
set(windows_checks held_open_is_named nul_is_written_into ctrl_c_removes_the_new_file
  a_fifo_is_refused_and_standard_output_reaches_it a_pipe_with_no_reader_is_a_write_error a_link_to_nothing_is_refused)
csv_checks(windows_output.sh output BEFORE $<TARGET_FILE:hold_open> CHECKS ${windows_checks})
list(TRANSFORM windows_checks PREPEND csv.output_)
set_tests_properties(${windows_checks} PROPERTIES TIMEOUT 120)
list(APPEND e2e_tests ${windows_checks})

# One wineserver, with its own prefix, for the whole run, in the
# environment wine.cmake set.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/wine_fixture.sh)
add_test(NAME wine.start COMMAND ${BASH} ${fixture} start)
add_test(NAME wine.stop COMMAND ${BASH} ${fixture} stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_env}" TIMEOUT 300)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${wine_env}")
set_tests_properties(${e2e_tests} float.every_1021st_pattern_converts_exactly
  PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}")
# wine hands a program its arguments and file names through the locale's
# character set, where Windows hands them over in UTF-16: under the POSIX
# locale a name such as árfolyam.csv would not reach the program whole.
set_tests_properties(${csv_tests} PROPERTIES ENVIRONMENT "${wine_env};LC_ALL=C.UTF-8")
