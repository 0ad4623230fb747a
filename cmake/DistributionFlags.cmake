# add_distribution_flags(TARGET): compiles and links TARGET with the flags
# dpkg-buildflags gives for Debian's packages, every hardening feature on.
# Without dpkg-buildflags the target keeps the project's own flags.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)

function(add_distribution_flags target)
  if(NOT DPKG_BUILDFLAGS)
    return()
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # dpkg maps the folder it ran in, which need not be the tree's top; the
    # project maps the tree itself (CMakeLists.txt).
    list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      target_link_options(${target} PRIVATE ${flags})
    else()
      target_compile_options(${target} PRIVATE ${flags})
    endif()
  endforeach()
endfunction()
