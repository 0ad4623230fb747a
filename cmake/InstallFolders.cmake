# Run by `cmake --install` and cpack before a component's files are
# installed (install_folders in Packaging.cmake): makes each folder of
# erosodes_folders under the prefix, and every one above it, that is
# missing, each rwxr-xr-x at once, so that the umask does not choose their
# modes. Folders that are there already are left as they are.
foreach(folder IN LISTS erosodes_folders)
  string(REPLACE "/" ";" steps "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(path "")
  foreach(step IN LISTS steps)
    string(APPEND path "/${step}")
    if(NOT EXISTS "${path}")
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
  endforeach()
endforeach()
