# Run by cpack after it stages a package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS), so that what it packs does not depend on who
# staged them: folders and programs rwxr-xr-x and the rest rw-r--r--, with no
# set-id or sticky bit (a folder takes its parent's set-group-ID, and
# chmod's = keeps it), whatever the umask; every entry stamped
# SOURCE_DATE_EPOCH (CPackOptions.cmake sets it); and a Windows program's PE
# header stamped with the same time, which the build leaves at 0.
if(CMAKE_HOST_WIN32)
  return()
endif()
set(time $ENV{SOURCE_DATE_EPOCH})
set(stage ${CPACK_TEMPORARY_DIRECTORY})

file(GLOB_RECURSE programs ${stage}/*.exe)
foreach(program IN LISTS programs)
  # The COFF header follows the 4-byte signature at the offset the DOS
  # header holds at 0x3c; its time is 4 bytes, little-endian, at 4 in it.
  file(READ ${program} pe_at OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_at ${pe_at})
  math(EXPR pe_at "0x${pe_at}")
  math(EXPR time_at "${pe_at} + 8")
  file(READ ${program} signature OFFSET ${pe_at} LIMIT 4 HEX)
  if(NOT signature STREQUAL "50450000")
    message(FATAL_ERROR "${program} has no PE header")
  endif()
  math(EXPR stamp "${time} & 0xffffffff" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" stamp ${stamp})
  string(LENGTH ${stamp} length)
  while(length LESS 8)
    string(PREPEND stamp 0)
    math(EXPR length "${length} + 1")
  endwhile()
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\\\x\\4\\\\x\\3\\\\x\\2\\\\x\\1" bytes ${stamp})
  execute_process(COMMAND printf ${bytes}
    COMMAND dd of=${program} bs=1 seek=${time_at} conv=notrunc status=none
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

execute_process(COMMAND chmod -R u=rwX,go=rX,a-st ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${stage} -exec touch -h -d @${time} {} + COMMAND_ERROR_IS_FATAL ANY)
