# The Debian package: the program's shared-library twin (erosodes_shared,
# defined beside the program) and the files Debian's policy asks for beside
# it. CPack's DEB generator takes the component "deb"; the other archives
# never see it.

# Compressed as Debian wants them: the most, with no name or time in the header.
find_program(GZIP gzip REQUIRED)
set(deb_dir ${CMAKE_BINARY_DIR}/debian)
# The README too, as policy asks of documents over 4 kB.
set(deb_docs doc/erosodes.1 doc/erosodes-csv.1 doc/changelog README.md)
# Each is copied there and compressed in place, which needs no shell's
# redirection: the commands are VERBATIM, whatever the tree's path holds.
set(deb_compressed)
set(deb_gzip_commands)
foreach(doc IN LISTS deb_docs)
  get_filename_component(name ${doc} NAME)
  list(APPEND deb_compressed ${deb_dir}/${name}.gz)
  list(APPEND deb_gzip_commands COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${doc} ${deb_dir}/${name}
    COMMAND ${GZIP} -9nf ${deb_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${deb_compressed}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${deb_dir}
  ${deb_gzip_commands}
  DEPENDS ${deb_docs}
  VERBATIM
  COMMENT "Compressing the manual pages, the changelog and the README for the Debian package")
add_custom_target(debian_files ALL DEPENDS ${deb_compressed} VERBATIM)

# The copyright file in Debian's machine-readable format, the licence text
# indented and its empty lines written as " .".
file(READ LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${deb_dir}/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: erosodes

Files: *
Copyright: 2026 the erosodes authors
License: Expat

License: Expat
 ${licence}
")

# Debian's own packages carry no compiler's identification; strip leaves it.
foreach(program erosodes_shared erosodes_csv_shared)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}> VERBATIM)
endforeach()
install_folders(deb bin share/man/man1 share/doc/erosodes/examples EXCLUDE_FROM_ALL)
install(TARGETS erosodes_shared erosodes_csv_shared RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${deb_dir}/erosodes.1.gz ${deb_dir}/erosodes-csv.1.gz DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${deb_dir}/README.md.gz ${deb_dir}/changelog.gz ${deb_dir}/copyright
  DESTINATION share/doc/erosodes COMPONENT deb EXCLUDE_FROM_ALL)
# Where Debian keeps a package's examples; the README points there.
install(FILES ${PROJECT_SOURCE_DIR}/examples/Adat.txt DESTINATION share/doc/erosodes/examples COMPONENT deb EXCLUDE_FROM_ALL)

# Tells CPackOptions.cmake that this build can make the .deb.
set(CPACK_EROSODES_DEB ON)
set(CPACK_DEBIAN_PACKAGE_NAME erosodes)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The maintainer is named once, in the trailer line of the changelog's
# newest entry, the first in the file, as Debian's own tools read it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog)
include(${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake)
erosodes_changelog(${PROJECT_SOURCE_DIR}/doc/changelog changelog_version changelog_date maintainer)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${maintainer})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "erosodes reads the daily values of a currency from Adat.txt in the working
directory, writes a line for each step from one pair of neighbouring values
to the next, and reports how many days the first run of strict rises lasted.
Its companion, erosodes-csv, writes Adat.txt from a column of a CSV file as
spreadsheets and banks export them, in any locale's decimal convention.")
