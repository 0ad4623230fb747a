# Included from tests/CMakeLists.txt in the Windows build, before any test
# that runs a program under wine. wine cannot open a path that holds * or ?,
# which Windows' names cannot hold, nor, under a locale that is not UTF-8, one
# past ASCII: its prefix and the programs are reached through a link to the
# build tree in a plain temporary folder, which the fixture makes and removes
# (wine_fixture.sh), and wine.sh, the tests' emulator, gives wine the
# programs by it. wine_env is the tests' environment under wine.
find_program(BASH bash REQUIRED)
set(wine_away "")
foreach(folder "$ENV{TMPDIR}" /tmp /var/tmp)
  if(wine_away STREQUAL "" AND IS_DIRECTORY "${folder}" AND folder MATCHES "^[-+./0-9A-Z_a-z]+$")
    set(wine_away "${folder}")
  endif()
endforeach()
string(MD5 key "${CMAKE_BINARY_DIR}")
if(wine_away STREQUAL "")
  message(STATUS "wine cannot start: TMPDIR, /tmp and /var/tmp are missing or their paths hold more than "
    "letters, digits and - + . _ / (wine_fixture.sh says so)")
  set(wine_link "")
else()
  set(wine_link "${wine_away}/erosodes-wine-${key}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${BASH} ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
# Wine makes menus and file associations for what it installs in the
# user's folders unless told not to, and its folders for them are kept in
# the build tree too.
set(wine_home ${CMAKE_BINARY_DIR}/wine-home)
set(wine_env EROSODES_WINE_TREE=${CMAKE_BINARY_DIR} EROSODES_WINE_LINK=${wine_link} WINEPREFIX=${wine_link}/wine
  WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
  XDG_CONFIG_HOME=${wine_home}/config XDG_DATA_HOME=${wine_home}/data XDG_CACHE_HOME=${wine_home}/cache)
