# Run by cpack after RepackArchives.cmake (CPACK_POST_BUILD_SCRIPTS): a
# package holds every file meant for it, under its own path, and nothing
# else, or it is not made. What is meant for it is made afresh, not taken
# from cpack's stage: an archive's or the .deb's component installed by
# `cmake --install`, the source package's tree as CPackOptions.cmake staged
# it. One that falls short stops cpack, naming the files that differ, and
# the copy an earlier run left is removed.
set(check ${CPACK_TOPLEVEL_DIRECTORY}/whole)
# The build tree, whose install gives an archive's or the .deb's files.
if(CPACK_INSTALL_CMAKE_PROJECTS)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
endif()

# list_files(ROOT PREFIX OUT): the files and links under ROOT, each as
# PREFIX and its path, sorted, into the file OUT.
function(list_files root prefix out)
  execute_process(COMMAND find . -type f -o -type l
    COMMAND sed "s|^\\./|${prefix}|"
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sort
    WORKING_DIRECTORY ${root} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# list_members(ARCHIVE OUT): the archive's entries but its folders, sorted.
function(list_members archive out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive}
    COMMAND sed -e "s|^\\./||" -e "/\\/$/d"
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sort
    OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE_RECURSE ${check})
  file(MAKE_DIRECTORY ${check}/meant ${check}/unpacked)
  get_filename_component(name ${package} NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip|deb)$" "" top ${name})
  if(package MATCHES "\\.deb$")
    # The files are the data member's, under the root.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${check}/meant
      ${CMAKE_COMMAND} --install ${build} --component deb --prefix ${CPACK_PACKAGING_INSTALL_PREFIX}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    list_files(${check}/meant "" ${check}/meant.list)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
      WORKING_DIRECTORY ${check}/unpacked COMMAND_ERROR_IS_FATAL ANY)
    # cpack in a folder whose path holds brackets writes no data member. In
    # a pattern [ ] * ? stand for others; each in a class of its own is itself.
    string(REGEX REPLACE "([][*?])" "[\\1]" unpacked "${check}/unpacked")
    file(GLOB data "${unpacked}/data.tar*")
    if(data STREQUAL "")
      file(WRITE ${check}/held.list "")
    else()
      list_members(${data} ${check}/held.list)
    endif()
  else()
    if(CPACK_INSTALLED_DIRECTORIES)
      list(GET CPACK_INSTALLED_DIRECTORIES 0 meant)
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --component ${CPACK_COMPONENTS_ALL}
        --prefix ${check}/meant OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
      set(meant ${check}/meant)
    endif()
    list_files(${meant} "${top}/" ${check}/meant.list)
    list_members(${package} ${check}/held.list)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${check}/meant.list ${check}/held.list
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    execute_process(COMMAND diff ${check}/meant.list ${check}/held.list OUTPUT_VARIABLE difference)
    # Lines that start with blanks are shown as they are.
    string(REGEX REPLACE "\n([<>])" "\n  \\1" difference "\n${difference}")
    set(output ${CPACK_OUTPUT_FILE_PREFIX})
    if(NOT output)
      set(output ${CPACK_PACKAGE_DIRECTORY})
    endif()
    # With the package gone, cpack has none to put in place.
    file(REMOVE ${package} ${output}/${name})
    message(FATAL_ERROR "${name} is not whole, so it is not made: it does not hold the files meant for it, "
      "each under its own path (< meant for it, > in it):${difference}")
  endif()
endforeach()
