# Included from CMakeLists.txt for Windows builds. windows_resources(TARGET
# NAME DESCRIPTION) gives a program a version resource, for Explorer's
# Properties dialog (windres with MinGW, rc with Visual Studio), and an
# application manifest, which asks for the user's own rights and so keeps
# Windows from redirecting the files it writes: Visual Studio's linker embeds
# a listed .manifest itself, MinGW's takes it as a resource.
enable_language(RC)
function(windows_resources target name description)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${name})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${dir}/version.rc @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/erosodes.manifest.in ${dir}/${name}.manifest @ONLY)
  target_sources(${target} PRIVATE ${dir}/version.rc)
  if(MSVC)
    target_sources(${target} PRIVATE ${dir}/${name}.manifest)
  else()
    file(WRITE ${dir}/manifest.rc
      "// The application manifest, resource 1 of type RT_MANIFEST.\n1 24 \"${dir}/${name}.manifest\"\n")
    target_sources(${target} PRIVATE ${dir}/manifest.rc)
    set_source_files_properties(${dir}/manifest.rc PROPERTIES OBJECT_DEPENDS ${dir}/${name}.manifest)
  endif()
endfunction()
