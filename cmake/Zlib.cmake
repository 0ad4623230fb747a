# Included from CMakeLists.txt: zlib, through which erosodes-csv inflates the
# ZIP packages that spreadsheets are. The target erosodes_zlib is what the
# standalone program links: zlib's static library where EROSODES_STATIC links
# it statically, so that the .tar.gz's program runs anywhere and the Windows
# .exe needs no zlib1.dll; the shared twin links ZLIB::ZLIB, the system's.
# A cross build's toolchain file names the target's library (linux-cross.cmake).
find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib not found, which erosodes-csv reads spreadsheets with (Debian: zlib1g-dev; "
    "libz-mingw-w64-dev for the Windows build, zlib1g-dev:ARCH for another CPU's); "
    "-DEROSODES_CSV=OFF builds erosodes alone")
endif()
if(EROSODES_STATIC AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
  # The static library beside the one found (libz.so, or MinGW's import library libz.dll.a).
  list(GET ZLIB_LIBRARIES 0 found)
  set(static "${found}")
  if(NOT found MATCHES "\\${CMAKE_STATIC_LIBRARY_SUFFIX}$" OR found MATCHES "\\.dll\\.a$")
    get_filename_component(folder "${found}" DIRECTORY)
    set(static ${folder}/${CMAKE_STATIC_LIBRARY_PREFIX}z${CMAKE_STATIC_LIBRARY_SUFFIX})
  endif()
  if(NOT EXISTS "${static}")
    message(FATAL_ERROR "zlib's static library ${static} is not there, which the standalone programs link "
      "(EROSODES_STATIC; Debian: zlib1g-dev)")
  endif()
  add_library(erosodes_zlib STATIC IMPORTED)
  set_target_properties(erosodes_zlib PROPERTIES IMPORTED_LOCATION "${static}"
    INTERFACE_INCLUDE_DIRECTORIES "${ZLIB_INCLUDE_DIRS}")
else()
  add_library(erosodes_zlib INTERFACE IMPORTED)
  target_link_libraries(erosodes_zlib INTERFACE ZLIB::ZLIB)
endif()
