# Run by cpack after it makes a package (CPACK_POST_BUILD_SCRIPTS), so that
# the same files give the same bytes whoever packs them, wherever and
# whenever. Each .tar.gz and .zip is packed again from the files cpack
# staged (StagePackage.cmake set their modes and times), which also gives it
# an entry for its one folder, as tools that unpack archives expect: entries
# in name order, owned by root; a ZIP's times, which are local, in UTC;
# gzip's header without a name or a time. GNU tar, gzip and zip do this;
# on Windows, where they are missing, cmake's own tar packs, in the file
# system's order. Elsewhere a package without them would come out with
# other bytes and the builder's name in it, so cpack stops, naming what is
# missing. The new archive replaces cpack's only once it is whole. The .deb
# needs only its members' modes (below).
#
# GNU tar is gtar or tar on PATH, or the system's /bin/tar: another tar
# first on PATH, as bsdtar, is passed over.
set(GNU_TAR "")
set(other_tars "")
foreach(candidate gtar tar /usr/bin/tar /bin/tar)
  unset(found)
  find_program(found ${candidate} NO_CACHE)
  if(found AND GNU_TAR STREQUAL "")
    execute_process(COMMAND ${found} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    if(tar_version MATCHES "GNU tar")
      set(GNU_TAR ${found})
    else()
      list(APPEND other_tars ${found})
    endif()
  endif()
endforeach()
find_program(GZIP gzip NO_CACHE)
find_program(ZIP zip NO_CACHE)
if(NOT CMAKE_HOST_WIN32)
  set(needed "")
  list(REMOVE_DUPLICATES other_tars)
  string(REPLACE ";" ", " other_tars "${other_tars}")
  foreach(archive IN LISTS CPACK_PACKAGE_FILES)
    if(archive MATCHES "\\.tar\\.gz$" AND NOT GNU_TAR)
      string(APPEND needed " GNU tar (Debian: tar)")
      if(other_tars)
        string(APPEND needed ", not ${other_tars}")
      endif()
    endif()
    if(archive MATCHES "\\.tar\\.gz$" AND NOT GZIP)
      string(APPEND needed " gzip")
    endif()
    if(archive MATCHES "\\.zip$" AND NOT ZIP)
      string(APPEND needed " zip (Debian: zip)")
    endif()
  endforeach()
  if(NOT needed STREQUAL "")
    file(REMOVE ${CPACK_PACKAGE_FILES})
    message(FATAL_ERROR "cpack packs the archives with GNU tar, gzip and zip, so that their bytes are the same for "
      "every builder, owned by root; missing:${needed}")
  endif()
endif()
if(NOT GZIP)
  set(GNU_TAR "")
endif()

# cpack gives a .deb's three members the umask's modes: each becomes
# rw-r--r--, as dpkg-deb writes them, in its 60-byte ar header, where the
# mode is 8 characters at 40 and the size 10 at 48.
function(fix_deb_member_modes deb)
  file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/ar_mode "100644  ")
  file(SIZE ${deb} size)
  set(at 8)
  while(at LESS size)
    file(READ ${deb} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd of=${deb} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE ${CPACK_TOPLEVEL_DIRECTORY}/ar_mode COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endfunction()

foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(archive MATCHES "\\.deb$")
    fix_deb_member_modes(${archive})
    continue()
  elseif(archive MATCHES "\\.tar\\.gz$")
    set(format gnutar)
    set(tool ${GNU_TAR})
  elseif(archive MATCHES "\\.zip$")
    set(format zip)
    set(tool ${ZIP})
  else()
    continue()
  endif()
  # The staged folder of that name: a component's folder in the stage, or
  # the stage itself (the source package).
  get_filename_component(top ${archive} NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top ${top})
  file(GLOB work LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*/${top})
  get_filename_component(stage_name ${CPACK_TEMPORARY_DIRECTORY} NAME)
  if(work STREQUAL "" AND stage_name STREQUAL top)
    set(work ${CPACK_TEMPORARY_DIRECTORY})
  endif()
  list(LENGTH work found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "cpack staged no one folder ${top} for ${archive} in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  get_filename_component(work ${work} DIRECTORY)
  set(part ${archive}.part)
  file(REMOVE ${part})
  if(NOT tool AND format STREQUAL "gnutar")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${part} --format=gnutar ${top}
      WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  elseif(NOT tool)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${part} --format=zip ${top}
      WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  elseif(format STREQUAL "gnutar")
    execute_process(
      COMMAND ${GNU_TAR} --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner ${top}
      COMMAND ${GZIP} -9n
      WORKING_DIRECTORY ${work} OUTPUT_FILE ${part} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # zip takes the names in the order it is given them.
    execute_process(
      COMMAND find ${top}
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sort
      COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} --quiet -X --names-stdin ${part}
      WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(RENAME ${part} ${archive})
endforeach()
