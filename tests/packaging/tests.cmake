# Included from tests/CMakeLists.txt. The manual page: no warnings from groff,
# and man renders it; what an install holds; the documents' versions; and the
# source package's files. The other packages'
# checks need the packages made, so CI runs archives.sh and deb_package.sh
# after the test run packs them.
add_test(NAME doc.manual_page_checks_clean
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/manual_page.sh ${PROJECT_SOURCE_DIR}/doc/erosodes.1)
add_test(NAME doc.companion_manual_page_checks_clean
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/manual_page.sh ${PROJECT_SOURCE_DIR}/doc/erosodes-csv.1
    NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES DIAGNOSTICS EXAMPLES "SEE ALSO")
set_tests_properties(doc.manual_page_checks_clean doc.companion_manual_page_checks_clean PROPERTIES SKIP_RETURN_CODE 77)
# What the README says an install puts in place.
add_test(NAME packaging.install_holds_the_program_its_documents_and_the_sample
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/install.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install_check)
# A package is whole or not made, in a folder whose path holds brackets too.
add_test(NAME packaging.a_package_is_whole_or_not_made
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/whole.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/whole_check)
set_tests_properties(packaging.a_package_is_whole_or_not_made PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The same .tar.gz with a tar other than GNU's first on PATH.
add_test(NAME packaging.another_tar_first_on_path_gives_the_same_archive
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/any_tar.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/any_tar)
set_tests_properties(packaging.another_tar_first_on_path_gives_the_same_archive PROPERTIES TIMEOUT 300)
# A release changes the version in CMakeLists.txt, and the documents with it.
add_test(NAME doc.versions_agree_with_the_project
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/versions.sh ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR})
# The source package from a checkout that lies under a folder named build.
add_test(NAME packaging.source_package_holds_the_tracked_files
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/source_package.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/source_package ${PROJECT_VERSION})
set_tests_properties(packaging.source_package_holds_the_tracked_files PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The guide's release steps, rehearsed on a copy: a package lintian accepts.
add_test(NAME packaging.a_rehearsed_release_gives_a_package_lintian_accepts
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/release.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/release)
set_tests_properties(packaging.a_rehearsed_release_gives_a_package_lintian_accepts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The sources build both programs in a folder whose path holds what a shell
# or a glob would read, with either generator, and stop at once, naming the
# path, where it holds what CMake cannot build in.
add_test(NAME packaging.the_sources_build_in_any_folder_or_stop_naming_it
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/any_folder.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/any_folder
    ${CMAKE_CXX_COMPILER})
set_tests_properties(packaging.the_sources_build_in_any_folder_or_stop_naming_it PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
