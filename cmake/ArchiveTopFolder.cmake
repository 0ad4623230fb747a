# Run by cpack after it makes a package (CPACK_POST_BUILD_SCRIPTS): cpack's
# .tar.gz lists the files and folders beneath its one folder but not the folder
# itself, which tools that unpack it expect. Packs it again with that entry.
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(NOT archive MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  get_filename_component(top ${archive} NAME)
  string(REGEX REPLACE "\\.tar\\.gz$" "" top ${top})
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/top_folder)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${archive} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${archive} --format=gnutar ${top} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
endforeach()
