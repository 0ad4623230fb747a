# The entries of the Debian changelog doc/changelog, newest first, as
# Debian's tools read them: each one's version from its first line,
# "erosodes (VERSION) ...", and its maintainer and date from its trailer
# line, " -- NAME <EMAIL>  DATE". The one reading of the file that the
# Debian package, its checks, the release rehearsal and the documents'
# check share.
#
# Included: erosodes_changelog(FILE OUT_VERSION OUT_DATE OUT_MAINTAINER)
# gives the newest entry's. Run as a script,
#   cmake -DCHANGELOG=FILE -P Changelog.cmake
# prints a line an entry, newest first: VERSION, a tab, DATE, a tab,
# MAINTAINER.

# erosodes_changelog_entries(FILE OUT): OUT is a list of the entries, each
# "VERSION|DATE|MAINTAINER".
function(erosodes_changelog_entries file out)
  # The first lines hold a ';' (unstable; urgency=...), which splits them
  # in the list: their first part holds the version.
  file(STRINGS "${file}" lines REGEX "^(erosodes \\(| -- )")
  set(entries)
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^erosodes \\(([^)]*)\\)")
      set(version "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- (.*>)  (.*)$" AND NOT version STREQUAL "")
      list(APPEND entries "${version}|${CMAKE_MATCH_2}|${CMAKE_MATCH_1}")
      set(version "")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

function(erosodes_changelog file out_version out_date out_maintainer)
  erosodes_changelog_entries("${file}" entries)
  if(entries STREQUAL "")
    message(FATAL_ERROR "${file} has no entry with a version and a trailer line")
  endif()
  list(GET entries 0 newest)
  string(REPLACE "|" ";" newest "${newest}")
  list(GET newest 0 version)
  list(GET newest 1 date)
  list(GET newest 2 maintainer)
  set(${out_version} "${version}" PARENT_SCOPE)
  set(${out_date} "${date}" PARENT_SCOPE)
  set(${out_maintainer} "${maintainer}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT CHANGELOG)
    message(FATAL_ERROR "usage: cmake -DCHANGELOG=FILE -P Changelog.cmake")
  endif()
  erosodes_changelog_entries("${CHANGELOG}" entries)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" "\t" entry "${entry}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${entry}")
  endforeach()
endif()
