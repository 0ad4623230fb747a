# Included from CMakeLists.txt for Windows builds. A version resource, for
# Explorer's Properties dialog: windres with MinGW, rc with Visual Studio. And
# an application manifest: Visual Studio's linker embeds a listed .manifest
# itself, MinGW's takes it as a resource.
enable_language(RC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in version.rc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/erosodes.manifest.in erosodes.manifest @ONLY)
target_sources(erosodes PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
if(MSVC)
  target_sources(erosodes PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/erosodes.manifest)
else()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc
    "// The application manifest, resource 1 of type RT_MANIFEST.\n1 24 \"${CMAKE_CURRENT_BINARY_DIR}/erosodes.manifest\"\n")
  target_sources(erosodes PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/manifest.rc
    PROPERTIES OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/erosodes.manifest)
endif()
