# Included from CMakeLists.txt: the one time that every package of a commit
# carries, in seconds since 1970 (SOURCE_DATE_EPOCH, as the reproducible
# builds effort names it), never the clock. In order: the environment's
# SOURCE_DATE_EPOCH; the last commit's time, where the source folder is a git
# checkout's own top; the file SOURCE_DATE_EPOCH that a source package
# carries; 1980-01-01, the earliest time a ZIP can hold. Sets
# EROSODES_SOURCE_DATE_EPOCH and tells cpack (CPackOptions.cmake).
set(EROSODES_SOURCE_DATE_EPOCH "")
set(sde_from "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(EROSODES_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(sde_from "the environment's SOURCE_DATE_EPOCH")
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE EROSODES_SOURCE_DATE_EPOCH ERROR_VARIABLE why RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed EQUAL 0)
      set(sde_from "the last commit")
      # A new commit, a checkout or a reset writes git's log of HEAD: configure again then.
      execute_process(COMMAND ${GIT_PROGRAM} rev-parse --path-format=absolute --git-path logs/HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(EXISTS "${head_log}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
      endif()
    else()
      string(STRIP "${why}" why)
      message(WARNING "git cannot tell the last commit's time, so the packages carry 1980-01-01: ${why}")
      set(EROSODES_SOURCE_DATE_EPOCH "")
    endif()
  endif()
elseif(EXISTS ${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH)
  file(STRINGS ${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH EROSODES_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
  set(sde_from "the file SOURCE_DATE_EPOCH")
endif()
if(EROSODES_SOURCE_DATE_EPOCH STREQUAL "")
  set(EROSODES_SOURCE_DATE_EPOCH 315532800)
  set(sde_from "1980-01-01")
elseif(NOT EROSODES_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not \"${EROSODES_SOURCE_DATE_EPOCH}\" (from ${sde_from})")
endif()
message(STATUS "Packages carry the time ${EROSODES_SOURCE_DATE_EPOCH}, from ${sde_from}")
set(CPACK_EROSODES_SOURCE_DATE_EPOCH ${EROSODES_SOURCE_DATE_EPOCH})

# GNU ld stamps a Windows program with SOURCE_DATE_EPOCH where it is set,
# and with the clock where it is not.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_property(TARGET erosodes PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EROSODES_SOURCE_DATE_EPOCH}")
endif()
