# Run by cpack after it makes a package (CPACK_POST_BUILD_SCRIPTS), so that
# the same files give the same bytes whoever packs them, wherever and
# whenever. Each .tar.gz and .zip is packed again, which also gives it an
# entry for its one folder, as tools that unpack archives expect: entries in
# name order, owned by root, each stamped SOURCE_DATE_EPOCH (CPackOptions.cmake
# sets it), folders and programs rwxr-xr-x and the rest rw-r--r--, whatever
# the umask; a ZIP's times, which are local, in UTC; gzip's header without a
# name or a time. GNU tar and zip do this; where they are missing (as on
# Windows), cmake's own tar packs, in the file system's order. The .deb needs
# only its members' modes (below).
find_program(GNU_TAR NAMES gtar tar)
find_program(ZIP zip)
if(GNU_TAR)
  execute_process(COMMAND ${GNU_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
  if(NOT tar_version MATCHES "GNU tar")
    set(GNU_TAR "")
  endif()
endif()
find_program(GZIP gzip)
if(NOT GZIP)
  set(GNU_TAR "")
endif()
set(time $ENV{SOURCE_DATE_EPOCH})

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
  get_filename_component(top ${archive} NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top ${top})
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/top_folder)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${archive})
  if(NOT tool)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=${format} ${top}
      WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # Both tools take each file's own mode and time: set them first.
    execute_process(COMMAND chmod -R u=rwX,go=rX ${top} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${top} -exec touch -h -d @${time} {} +
      WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    if(format STREQUAL "gnutar")
      execute_process(
        COMMAND ${GNU_TAR} --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner ${top}
        COMMAND ${GZIP} -9n
        WORKING_DIRECTORY ${work} OUTPUT_FILE ${archive} COMMAND_ERROR_IS_FATAL ANY)
    else()
      # zip takes the names in the order it is given them.
      execute_process(
        COMMAND find ${top}
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sort
        COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} --quiet -X --names-stdin ${archive}
        WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
