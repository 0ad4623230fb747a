# Included from tests/CMakeLists.txt: erosodes-csv on files as spreadsheets,
# R and banks write them, one folder a run (described in run_case.sh), and
# the count from its output against one made without it.
erosodes_folders(csv_cases ${CMAKE_CURRENT_LIST_DIR}/cases)
set(csv_tests)
foreach(case_dir IN LISTS csv_cases)
  get_filename_component(case ${case_dir} NAME)
  add_test(NAME csv.${case}
    COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/run_case.sh ${e2e_flags} ${case_dir} --
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:erosodes_csv>)
  list(APPEND csv_tests csv.${case})
endforeach()
list(LENGTH csv_cases csv_count)
add_test(NAME csv.every_case_has_its_test
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/../cases_counted.sh ${CMAKE_CURRENT_LIST_DIR}/cases ${csv_count})
list(APPEND csv_tests csv.every_case_has_its_test)

# csv_checks(SCRIPT PREFIX [BEFORE ARG...] CHECKS CHECK...): a test
# csv.PREFIX_CHECK for each check of a script run as SCRIPT CHECK [ARG...]
# -- COMMAND..., which exits 77 where the check cannot run here.
set(csv_dir ${CMAKE_CURRENT_LIST_DIR})
macro(csv_checks script prefix)
  cmake_parse_arguments(checks "" "" "BEFORE;CHECKS" ${ARGN})
  foreach(check IN LISTS checks_CHECKS)
    add_test(NAME csv.${prefix}_${check}
      COMMAND ${BASH} ${csv_dir}/${script} ${check} ${checks_BEFORE} -- ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:erosodes_csv>)
    set_tests_properties(csv.${prefix}_${check} PROPERTIES SKIP_RETURN_CODE 77)
    list(APPEND csv_tests csv.${prefix}_${check})
  endforeach()
endmacro()

# What it writes into and what becomes of it (output.sh), natively: the
# links, FIFOs, devices, modes and signals are POSIX's.
if(NOT WIN32)
  csv_checks(output.sh output CHECKS replaced_keeping_its_mode replaced_keeping_its_acl_and_attributes
    what_cannot_be_kept_is_said made_with_the_umask
    a_link_keeps_pointing_at_the_new_values a_fifo_is_written_into a_device_is_written_into
    other_links_keep_the_old_values_and_are_named the_input_is_refused_as_the_output a_read_only_file_is_refused
    a_closed_standard_output_is_named a_file_size_limit_is_a_write_error the_longest_name_is_written
    a_rename_that_fails_names_its_cause a_missing_folder_is_named appending_to_a_file_that_holds_values_is_refused
    a_workbook_through_a_pipe_is_read)
endif()
# What it takes (memory.sh): natively the bound on its memory and what
# comes past it; under wine, 500 MB in 2 GB of address space. An
# emulator's own memory is what the bound and the limit would measure:
# under qemu only the endless input runs.
set(memory_checks within_twice_the_input past_its_memory_a_message the_process_limits_are_followed
  endless_nul_bytes_stop_at_once)
if(WIN32)
  set(memory_checks five_hundred_megabytes)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  set(memory_checks endless_nul_bytes_stop_at_once)
elseif(CMAKE_CXX_FLAGS MATCHES "sanitize=[^ ]*address")
  # AddressSanitizer's shadow memory does not fit under a limit of address space.
  list(REMOVE_ITEM memory_checks past_its_memory_a_message the_process_limits_are_followed)
endif()
csv_checks(memory.sh memory CHECKS ${memory_checks})
# Hostile spreadsheets (sheet_memory.sh), natively only: GNU time's bound
# and seconds, which an emulator's own memory and speed would not meet;
# under AddressSanitizer, whose shadow memory the bound would count, their
# ends alone.
if(NOT CMAKE_CROSSCOMPILING)
  set(sheet_bound)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize=[^ ]*address")
    set(sheet_bound BEFORE unbounded)
  endif()
  csv_checks(sheet_memory.sh sheet_memory ${sheet_bound} CHECKS a_zip_bomb_is_refused
    a_zip_bomb_that_hides_its_size_stops a_gigabyte_shared_string_is_refused
    a_million_repeated_empty_rows_cost_nothing)
endif()
# A signal while the new file is written, raised by a library preloaded
# into the shared-library twin.

# A signal while the new file is written or flushed, and just after it is
# renamed, raised by a library preloaded into the shared-library twin.
if(TARGET erosodes_csv_shared)
  add_library(signal_during_write MODULE ${CMAKE_CURRENT_LIST_DIR}/signal_during_write.cpp)
  target_link_libraries(signal_during_write PRIVATE ${CMAKE_DL_LIBS})
  target_compile_options(signal_during_write PRIVATE -fno-sanitize=all)
  target_link_options(signal_during_write PRIVATE -fno-sanitize=all)
  foreach(check a_signal_during_the_write_removes_the_new_file a_signal_after_the_rename_ends_the_run_as_done)
    add_test(NAME csv.output_${check}
      COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/output.sh ${check} -- $<TARGET_FILE:erosodes_csv_shared>)
    set_tests_properties(csv.output_${check} PROPERTIES SKIP_RETURN_CODE 77
      ENVIRONMENT "SHIM=$<TARGET_FILE:signal_during_write>;ASAN_OPTIONS=verify_asan_link_order=0")
    list(APPEND csv_tests csv.output_${check})
  endforeach()
endif()
set_tests_properties(${csv_tests} PROPERTIES TIMEOUT 120)

# Random series in every convention and in the layouts that once broke the
# reading, from a writer of their own: status 0 must give their values and
# the count of their float32 values, and a refusal a way forward. Fewer
# under an emulator, where a run takes a tenth of a second.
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
# The code pages, lower cases and compositions, against Python's own.
if(Python3_Interpreter_FOUND AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME csv.tables_match_python
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tables.py --check ${PROJECT_SOURCE_DIR}/csv/Tables.cpp)
  list(APPEND csv_tests csv.tables_match_python)
endif()
set_tests_properties(csv.counts_agree_with_an_independent_reckoning_in_every_convention
  PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
list(APPEND csv_tests csv.counts_agree_with_an_independent_reckoning_in_every_convention)
