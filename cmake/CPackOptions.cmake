# Read by cpack once for each package it makes. The archives hold the
# standalone program and the sample; the Debian package holds the component
# made for it, under /usr.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_EROSODES_DEB)
    message(FATAL_ERROR "The Debian package is made by a build configured with -DEROSODES_DEB=ON, on Linux")
  endif()
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
