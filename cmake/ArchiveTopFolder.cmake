# Run by cpack after it makes a package (CPACK_POST_BUILD_SCRIPTS): cpack's
# .tar.gz and .zip list the files and folders beneath their one folder but not
# the folder itself, which tools that unpack them expect. Packs each again
# with that entry.
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(archive MATCHES "\\.tar\\.gz$")
    set(pack czf ${archive} --format=gnutar)
  elseif(archive MATCHES "\\.zip$")
    set(pack cf ${archive} --format=zip)
  else()
    continue()
  endif()
  get_filename_component(top ${archive} NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top ${top})
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/top_folder)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${pack} ${top} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
endforeach()
