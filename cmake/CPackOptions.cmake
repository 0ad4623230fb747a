# Read by cpack once for each package it makes. The archives hold the
# standalone program and the sample; the Debian package holds the component
# made for it, under /usr; the source package, the files git tracks.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_EROSODES_DEB)
    message(FATAL_ERROR "The Debian package is made by a build configured with -DEROSODES_DEB=ON, on Linux")
  endif()
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

# The source package (package_source): in a git checkout, the files git
# tracks, as they stand, wherever the checkout lies; elsewhere, as in an
# unpacked source package, the tree but its build folders.
if(CPACK_INSTALLED_DIRECTORIES)
  list(GET CPACK_INSTALLED_DIRECTORIES 0 source)
  find_program(git git)
  set(failed 1)
  if(git)
    execute_process(COMMAND ${git} -c core.quotePath=false ls-files
      WORKING_DIRECTORY ${source} OUTPUT_VARIABLE tracked RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(failed EQUAL 0)
    # A copy of the tracked files, which cpack then packs whole.
    get_filename_component(stage ${CPACK_SOURCE_OUTPUT_CONFIG_FILE} DIRECTORY)
    set(stage ${stage}/_CPack_Packages/tracked_sources)
    file(REMOVE_RECURSE ${stage})
    string(REPLACE "\n" ";" tracked "${tracked}")
    foreach(path IN LISTS tracked)
      if(NOT IS_DIRECTORY ${source}/${path} AND EXISTS ${source}/${path})
        get_filename_component(folder ${stage}/${path} DIRECTORY)
        file(COPY ${source}/${path} DESTINATION ${folder})
      endif()
    endforeach()
    set(CPACK_INSTALLED_DIRECTORIES ${stage} /)
    set(CPACK_IGNORE_FILES "")
  else()
    # The patterns match whole paths, so each starts at its folder.
    list(GET CPACK_BUILD_SOURCE_DIRS 1 binary)
    set(CPACK_IGNORE_FILES)
    foreach(folder ${source}/build ${source}/.git ${binary})
      string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" folder "${folder}")
      list(APPEND CPACK_IGNORE_FILES "^${folder}/")
    endforeach()
  endif()
endif()
