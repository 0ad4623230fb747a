# Included from tests/CMakeLists.txt: erosodes-csv on files as spreadsheets,
# R and banks write them, one folder a run (described in run_case.sh), and
# the count from its output against one made without it.
file(GLOB csv_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cases/*)
set(csv_tests)
foreach(case_dir IN LISTS csv_cases)
  get_filename_component(case ${case_dir} NAME)
  add_test(NAME csv.${case}
    COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/run_case.sh ${e2e_flags} ${case_dir} --
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:erosodes_csv>)
  list(APPEND csv_tests csv.${case})
endforeach()
set_tests_properties(${csv_tests} PROPERTIES TIMEOUT 60)
