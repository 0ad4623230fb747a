# Included by CPackOptions.cmake, so read once for each package as it is
# made, never at configure time: what the sources are and the one time that
# every package of a commit carries, in seconds since 1970
# (SOURCE_DATE_EPOCH, as the reproducible builds effort names it). Never the
# clock, and never a made-up time.

# erosodes_is_checkout(SOURCE OUT): whether SOURCE is the top of a git
# checkout of its own (git's list of files is then what a package holds).
function(erosodes_is_checkout source out)
  if(EXISTS "${source}/.git")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# erosodes_source_date_epoch(SOURCE OUT_TIME OUT_FROM), in order: the
# environment's SOURCE_DATE_EPOCH; the last commit's time, where SOURCE is a
# checkout; the file SOURCE_DATE_EPOCH, which a source package carries and
# `git archive` fills in (.gitattributes). Anything else stops the package
# with a message that says how to give the time.
function(erosodes_source_date_epoch source out_time out_from)
  set(time "")
  erosodes_is_checkout("${source}" checkout)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    set(from "the environment's SOURCE_DATE_EPOCH")
  elseif(checkout)
    set(from "the last commit")
    find_program(EROSODES_GIT git)
    if(NOT EROSODES_GIT)
      set(why "git is not installed")
    else()
      execute_process(COMMAND ${EROSODES_GIT} log -1 --format=%ct
        WORKING_DIRECTORY "${source}"
        OUTPUT_VARIABLE time ERROR_VARIABLE why RESULT_VARIABLE failed
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(STRIP "${why}" why)
      if(NOT failed EQUAL 0)
        set(time "")
      endif()
    endif()
    if(time STREQUAL "")
      message(FATAL_ERROR "The packages carry the last commit's time, which git cannot tell for ${source}: ${why}\n"
        "Give the commit's time in seconds since 1970 as SOURCE_DATE_EPOCH, as in SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) cpack")
    endif()
  else()
    set(from "the file SOURCE_DATE_EPOCH")
    if(EXISTS "${source}/SOURCE_DATE_EPOCH")
      file(STRINGS "${source}/SOURCE_DATE_EPOCH" time LIMIT_COUNT 1)
    endif()
    if(NOT time MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${source} is no git checkout and its file SOURCE_DATE_EPOCH holds no time, "
        "so the packages' time is not known. Give the commit's time in seconds since 1970 as SOURCE_DATE_EPOCH, "
        "as in SOURCE_DATE_EPOCH=$(date -d '2026-12-20 12:00Z' +%s) cpack")
    endif()
  endif()
  if(NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not \"${time}\" (from ${from})")
  endif()
  # The times every package can hold: a ZIP entry's from 1980 (to 2107), the
  # .exe's stamp to 2^32 - 1 seconds (2106-02-07 06:28:15 UTC); tar's and
  # ar's fields hold more.
  string(REGEX REPLACE "^0+([0-9])" "\\1" time "${time}")
  string(LENGTH "${time}" digits)
  set(earliest 315532800)
  set(latest 4294967295)
  if(digits GREATER 10 OR time LESS earliest OR time GREATER latest)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH ${time} (from ${from}) is outside the times every package can hold: "
      "${earliest} (1980-01-01 00:00:00 UTC, the first a ZIP file holds) to ${latest} "
      "(2106-02-07 06:28:15 UTC, the last a Windows program's 32-bit stamp holds)")
  endif()
  math(EXPR time "${time}")
  set(${out_time} ${time} PARENT_SCOPE)
  set(${out_from} ${from} PARENT_SCOPE)
endfunction()
