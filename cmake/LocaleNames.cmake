# Whether this process's locale lets cpack, through libarchive, read and
# pack file names past ASCII. Tried, not judged by the locale's name: a
# UTF-8 locale that is not installed reads them no better than the POSIX
# locale. Included, erosodes_locale_reads_names(OUT) sets OUT to TRUE or
# FALSE; run as a script (cmake -P), it prints yes or no.
function(erosodes_locale_reads_names out)
  set(parent "$ENV{TMPDIR}")
  if(parent STREQUAL "" OR NOT IS_DIRECTORY "${parent}")
    set(parent /tmp)
  endif()
  string(RANDOM LENGTH 12 tag)
  set(try "${parent}/erosodes-locale-${tag}")
  file(MAKE_DIRECTORY "${try}/names")
  # u with a diaeresis, in UTF-8.
  string(ASCII 195 188 name)
  file(WRITE "${try}/names/${name}" "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf names.tar names
    WORKING_DIRECTORY "${try}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE "${try}")
  if(failed EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  erosodes_locale_reads_names(reads)
  if(reads)
    message(NOTICE "yes")
  else()
    message(NOTICE "no")
  endif()
endif()
