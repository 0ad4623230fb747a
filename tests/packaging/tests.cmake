# Included from tests/CMakeLists.txt. The manual page: no warnings from groff,
# and man renders it. The Debian package's checks need the package made, so CI
# runs deb_package.sh after the test run packs it.
add_test(NAME doc.manual_page_checks_clean
  COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/manual_page.sh ${PROJECT_SOURCE_DIR}/doc/erosodes.1)
set_tests_properties(doc.manual_page_checks_clean PROPERTIES SKIP_RETURN_CODE 77)
