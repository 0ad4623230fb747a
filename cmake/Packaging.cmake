# Included from CMakeLists.txt: what `cmake --install` installs, and the
# packages CPack makes of it. Installed: the program, the users' README, the
# licence, the sample data and the manual page; the archives hold the same.
# The Debian package has its own build and files (Debian.cmake).
include(GNUInstallDirs)
# Folders as packages want them, rwxr-xr-x, whatever the umask of the one
# who installs: cmake makes them with that mode, which the umask then masks,
# so a component first makes the folders it needs that are missing, each
# given its mode at once. Folders that are there already are left as they are.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# install_folders(COMPONENT FOLDER... [EXCLUDE_FROM_ALL]), each FOLDER under
# the prefix.
function(install_folders component)
  cmake_parse_arguments(PARSE_ARGV 1 arg EXCLUDE_FROM_ALL "" "")
  set(exclude)
  if(arg_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  install(CODE "set(erosodes_folders \"${arg_UNPARSED_ARGUMENTS}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallFolders.cmake\")"
    COMPONENT ${component} ${exclude})
endfunction()
if(WIN32)
  set(bin_dir .)
  set(doc_dir .)
  # Windows users open text files, with Windows' line ends, so that Notepad
  # before Windows 10 shows their lines; the texts are ASCII, which every
  # Notepad reads alike (the archive's check makes sure).
  foreach(text README.md:README.txt LICENSE:LICENSE.txt examples/Adat.txt:examples/Adat.txt)
    string(REPLACE ":" ";" text ${text})
    list(GET text 0 from)
    list(GET text 1 to)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
    file(READ ${PROJECT_SOURCE_DIR}/${from} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_BINARY_DIR}/windows_texts/${to} "${content}")
  endforeach()
  set(readme ${CMAKE_BINARY_DIR}/windows_texts/README.txt)
  set(licence ${CMAKE_BINARY_DIR}/windows_texts/LICENSE.txt)
  set(sample ${CMAKE_BINARY_DIR}/windows_texts/examples/Adat.txt)
else()
  set(bin_dir ${CMAKE_INSTALL_BINDIR})
  set(doc_dir ${CMAKE_INSTALL_DOCDIR})
  set(readme ${PROJECT_SOURCE_DIR}/README.md)
  set(licence ${PROJECT_SOURCE_DIR}/LICENSE)
  set(sample ${PROJECT_SOURCE_DIR}/examples/Adat.txt)
endif()
set(folders ${bin_dir} ${doc_dir}/examples)
if(NOT WIN32)
  list(APPEND folders ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install_folders(program ${folders})
install(TARGETS erosodes erosodes_csv RUNTIME DESTINATION ${bin_dir} COMPONENT program)
install(FILES ${readme} ${licence} DESTINATION ${doc_dir} COMPONENT program)
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/erosodes.1 ${PROJECT_SOURCE_DIR}/doc/erosodes-csv.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()
# The sample, which the README says lies beside it.
install(FILES ${sample} DESTINATION ${doc_dir}/examples COMPONENT program)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
elseif(TARGET erosodes_shared AND EROSODES_DEB AND NOT EROSODES_NO_DEB)
  set(CPACK_GENERATOR TGZ DEB)
  include(${PROJECT_SOURCE_DIR}/cmake/Debian.cmake)
else()
  set(CPACK_GENERATOR TGZ)
  # cpack says why there is no .deb, as configure did.
  set(CPACK_EROSODES_NO_DEB "${EROSODES_NO_DEB}")
endif()
# The components each package takes are chosen there.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake)
# One archive holding the program's component, in a folder of its own, with symbols stripped.
set(CPACK_COMPONENTS_ALL program)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StagePackage.cmake)
# Each package packed again, then checked whole.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RepackArchives.cmake ${PROJECT_SOURCE_DIR}/cmake/CheckPackages.cmake)
# The toolchain that builds the packages, beside them, for a builder to
# compare with (doc/PACKAGING.md): the same bytes need the same tools.
set(toolchain "erosodes ${PROJECT_VERSION} built with:\n")
string(APPEND toolchain "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}: ${CMAKE_CXX_COMPILER}\n")
string(APPEND toolchain "CMake ${CMAKE_VERSION}\n")
foreach(tool ${CMAKE_LINKER} tar gzip zip dpkg-deb)
  unset(found)
  find_program(found ${tool} NO_CACHE)
  if(found)
    execute_process(COMMAND ${found} --version OUTPUT_VARIABLE said ERROR_QUIET)
    if(tool STREQUAL "zip")
      execute_process(COMMAND ${found} -v OUTPUT_VARIABLE said ERROR_QUIET)
      string(REGEX MATCH "Zip [0-9][^ ]*" said "${said}")
    endif()
    string(REGEX REPLACE "\n.*" "" said "${said}")
    string(APPEND toolchain "${said}: ${found}\n")
  endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/erosodes-${PROJECT_VERSION}-toolchain.txt "${toolchain}")
# The version, for the scripts that check the packages by name.
file(WRITE ${PROJECT_BINARY_DIR}/erosodes-version "${PROJECT_VERSION}\n")
# Where CPackOptions.cmake reads the packages' time and the source package's files.
set(CPACK_EROSODES_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# What the packages take from the build, which CPackOptions.cmake checks is
# there: a build of one target alone (the run preset's) has not made it all.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT multi_config)
  set(CPACK_EROSODES_BUILT ${CMAKE_BINARY_DIR}/erosodes${CMAKE_EXECUTABLE_SUFFIX}
    ${CMAKE_BINARY_DIR}/erosodes-csv${CMAKE_EXECUTABLE_SUFFIX})
  if(TARGET erosodes_shared AND EROSODES_DEB)
    set(CPACK_EROSODES_DEB_BUILT ${CMAKE_BINARY_DIR}/shared/erosodes ${CMAKE_BINARY_DIR}/shared/erosodes-csv
      ${CMAKE_BINARY_DIR}/debian/erosodes.1.gz ${CMAKE_BINARY_DIR}/debian/erosodes-csv.1.gz)
  endif()
endif()
# The source package (package_source) holds the sources, not the build trees,
# their wine prefixes or git's history: CPackOptions.cmake chooses the files.
set(CPACK_SOURCE_GENERATOR TGZ)
include(CPack)
