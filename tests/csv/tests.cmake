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

# Random series in every convention, from a writer of their own: the count
# from erosodes-csv's output must be the count of their float32 values.
# Fewer under an emulator, where a run takes a tenth of a second.
set(series 1000)
if(CMAKE_CROSSCOMPILING)
  set(series 100)
endif()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME csv.counts_agree_with_an_independent_reckoning_in_every_convention
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/differential.py ${series}
      $<TARGET_FILE:erosodes_csv> $<TARGET_FILE:erosodes> ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  add_test(NAME csv.counts_agree_with_an_independent_reckoning_in_every_convention
    COMMAND ${BASH} -c "echo 'skipped: python3 not found'; exit 77")
endif()
set_tests_properties(csv.counts_agree_with_an_independent_reckoning_in_every_convention
  PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
list(APPEND csv_tests csv.counts_agree_with_an_independent_reckoning_in_every_convention)
