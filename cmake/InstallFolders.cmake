# Run by `cmake --install` and cpack before a component's files are
# installed (install_folders in Packaging.cmake): makes each folder of
# erosodes_folders under the prefix, and every one above it, that is
# missing, each rwxr-xr-x at once, so that the umask does not choose their
# modes. Folders that are there already are left as they are.
foreach(folder IN LISTS erosodes_folders)
  # The missing ones, found from the folder up, made from the top down.
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(missing)
  while(NOT EXISTS "${path}")
    list(PREPEND missing "${path}")
    cmake_path(GET path PARENT_PATH parent)
    # A root that is not there, as a drive without a disk: making it fails.
    if(parent STREQUAL path OR parent STREQUAL "")
      break()
    endif()
    set(path "${parent}")
  endwhile()
  foreach(path IN LISTS missing)
    file(MAKE_DIRECTORY "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endforeach()
endforeach()
