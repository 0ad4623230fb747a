# Read by cpack once for each package it makes. The archives hold the
# standalone program and the sample; the Debian package holds the component
# made for it, under /usr; the source package, the files git tracks.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_EROSODES_DEB)
    message(FATAL_ERROR "The Debian package is made by a build configured with -DEROSODES_DEB=ON, on Linux")
  endif()
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

# cpack packs what the build made; a build of one target alone, as the run
# preset's, has not made it all.
set(built ${CPACK_EROSODES_BUILT})
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND built ${CPACK_EROSODES_DEB_BUILT})
endif()
if(NOT CPACK_INSTALLED_DIRECTORIES)
  foreach(file IN LISTS built)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "The packages take ${file}, which is not built yet: build the project first, "
        "as with cmake --build --preset default (the run preset builds the program alone)")
    endif()
  endforeach()
endif()

# libarchive, in cpack, names files in the locale's character set, and
# reads names past ASCII only where the locale can (tried once per cpack
# run); the Debian generator reads the staged files by their full paths.
if(NOT DEFINED ENV{EROSODES_LOCALE_READS_NAMES})
  include(${CPACK_EROSODES_SOURCE_DIR}/cmake/LocaleNames.cmake)
  erosodes_locale_reads_names(reads)
  set(ENV{EROSODES_LOCALE_READS_NAMES} ${reads})
endif()
set(utf8 $ENV{EROSODES_LOCALE_READS_NAMES})
# Where the packages go: the folder asked for, which the first reading of
# this file records, as later readings may find a folder of their own.
if(NOT DEFINED ENV{EROSODES_PACKING_IN})
  if(CPACK_PACKAGE_DIRECTORY)
    set(ENV{EROSODES_PACKING_IN} ${CPACK_PACKAGE_DIRECTORY})
  else()
    get_filename_component(packing ${CPACK_OUTPUT_CONFIG_FILE} DIRECTORY)
    set(ENV{EROSODES_PACKING_IN} ${packing})
  endif()
endif()
set(packing_in $ENV{EROSODES_PACKING_IN})
# The first reading of this file, once per cpack run: the packages an
# earlier run left here go, so that a run that stops leaves none that could
# be taken for its own; and where there is no .deb, why.
if(NOT DEFINED ENV{EROSODES_CLEARED})
  set(ENV{EROSODES_CLEARED} 1)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${packing_in}")
  # The source package's run (it packs installed directories), or the others'.
  if(CPACK_INSTALLED_DIRECTORIES)
    file(GLOB earlier "${pattern}/${CPACK_PACKAGE_FILE_NAME}.tar.gz")
  else()
    file(GLOB earlier "${pattern}/${CPACK_PACKAGE_FILE_NAME}.tar.gz" "${pattern}/${CPACK_PACKAGE_FILE_NAME}.zip"
      "${pattern}/${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_*.deb")
  endif()
  if(earlier)
    file(REMOVE ${earlier})
  endif()
  if(CPACK_EROSODES_NO_DEB)
    message(STATUS "No Debian package is made: ${CPACK_EROSODES_NO_DEB}")
  endif()
endif()
# cpack finds the files it has staged by patterns, in which [ ] * ? stand for
# other characters: in a folder whose path holds one it packs what is not
# there (CheckPackages.cmake stops it). And in a locale that cannot read
# names past ASCII, a path past ASCII is packed short (an archive that is
# not whole) or not at all. In such a folder it stages and packs in a
# folder of its own, named for this one, in the first of TMPDIR, /tmp and
# /var/tmp whose path holds none of them, and puts the packages here. The
# packages' test sets EROSODES_STAGE_IN_PLACE to see the check stop cpack's
# own fault.
set(unreadable FALSE)
if(NOT utf8 AND packing_in MATCHES "[^\t -~]")
  set(unreadable TRUE)
endif()
if((packing_in MATCHES "[][*?]" OR unreadable) AND NOT DEFINED ENV{EROSODES_STAGE_IN_PLACE})
  set(away "")
  foreach(folder "$ENV{TMPDIR}" /tmp /var/tmp)
    if(away STREQUAL "" AND IS_DIRECTORY "${folder}" AND NOT folder MATCHES "[][*?]|[^\t -~]")
      set(away "${folder}")
    endif()
  endforeach()
  if(away STREQUAL "")
    if(unreadable)
      set(what "a path past ASCII, which cpack cannot read in this locale")
    else()
      string(REGEX MATCH "[][*?]" character "${packing_in}")
      set(what "whose path holds '${character}'")
    endif()
    message(FATAL_ERROR "cpack cannot pack in ${packing_in}, ${what}, "
      "nor stage in TMPDIR, /tmp or /var/tmp: build in another folder, or give a TMPDIR in plain ASCII without [ ] * ?")
  endif()
  string(MD5 key "${packing_in}")
  set(CPACK_PACKAGE_DIRECTORY "${away}/erosodes-cpack-${key}")
  set(CPACK_OUTPUT_FILE_PREFIX "${packing_in}")
endif()

# Every package carries one time, the commit's, read here as each package is
# made; the generators and the scripts they run (StagePackage.cmake,
# RepackArchives.cmake) take it from the environment.
include(${CPACK_EROSODES_SOURCE_DIR}/cmake/SourceDateEpoch.cmake)
# cpack reads this file again for each of its generators, with the
# environment it set here the first time.
if(DEFINED ENV{EROSODES_TIME_FROM})
  set(time $ENV{SOURCE_DATE_EPOCH})
  set(from $ENV{EROSODES_TIME_FROM})
else()
  erosodes_source_date_epoch(${CPACK_EROSODES_SOURCE_DIR} time from)
  set(ENV{SOURCE_DATE_EPOCH} ${time})
  set(ENV{EROSODES_TIME_FROM} ${from})
endif()
message(STATUS "Packages carry the time ${time}, from ${from}")

# Git's name for a file, as ls-files writes it, back to the file's: a name
# with a quote, a backslash or a control character comes in C's quotes.
function(git_unquote name out)
  if(NOT name MATCHES "^\".*\"$")
    set(${out} "${name}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" rest "${name}")
  set(plain "")
  string(FIND "${rest}" "\\" at)
  while(at GREATER -1)
    string(SUBSTRING "${rest}" 0 ${at} before)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" ${at} 3 code)
    string(SUBSTRING "${code}" 0 1 letter)
    set(length 1)
    if(code MATCHES "^[0-7][0-7][0-7]$")
      string(SUBSTRING "${code}" 0 1 a)
      string(SUBSTRING "${code}" 1 1 b)
      string(SUBSTRING "${code}" 2 1 c)
      math(EXPR byte "${a} * 64 + ${b} * 8 + ${c}")
      string(ASCII ${byte} char)
      set(length 3)
    elseif(letter STREQUAL "t")
      set(char "\t")
    elseif(letter STREQUAL "n")
      set(char "\n")
    elseif(letter STREQUAL "r")
      set(char "\r")
    elseif(letter STREQUAL "a")
      string(ASCII 7 char)
    elseif(letter STREQUAL "b")
      string(ASCII 8 char)
    elseif(letter STREQUAL "v")
      string(ASCII 11 char)
    elseif(letter STREQUAL "f")
      string(ASCII 12 char)
    else()
      set(char "${letter}")
    endif()
    string(APPEND plain "${before}${char}")
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\\" at)
  endwhile()
  set(${out} "${plain}${rest}" PARENT_SCOPE)
endfunction()

# The source package (package_source). Where the source folder is the top
# of a git checkout of its own: the files git tracks, as they stand, every
# one of them or no package. Elsewhere, as in an unpacked source package,
# even inside another checkout: the tree but its build trees. Either way
# with the file SOURCE_DATE_EPOCH holding the time, which a build of the
# unpacked package takes.
if(CPACK_INSTALLED_DIRECTORIES)
  # What is packed is copied to a stage first, which cpack packs whole.
  set(CPACK_IGNORE_FILES "")
  set(source ${CPACK_EROSODES_SOURCE_DIR})
  if(CPACK_PACKAGE_DIRECTORY)
    set(stage ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/source_stage)
  else()
    get_filename_component(stage ${CPACK_SOURCE_OUTPUT_CONFIG_FILE} DIRECTORY)
    set(stage ${stage}/_CPack_Packages/source_stage)
  endif()
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage})
  erosodes_is_checkout(${source} checkout)
  if(checkout)
    find_program(EROSODES_GIT git)
    if(NOT EROSODES_GIT)
      message(FATAL_ERROR "${source} is a git checkout, and git is needed to list its files")
    endif()
    execute_process(COMMAND ${EROSODES_GIT} -c core.quotePath=false ls-files -s
      WORKING_DIRECTORY ${source} OUTPUT_VARIABLE tracked ERROR_VARIABLE why RESULT_VARIABLE failed)
    if(NOT failed EQUAL 0)
      message(FATAL_ERROR "git cannot list the files of ${source}: ${why}")
    endif()
    # A copy of the tracked files, made name by name: a CMake list would
    # split a name at ';' and join names at '['.
    set(missing "")
    while(NOT tracked STREQUAL "")
      string(FIND "${tracked}" "\n" end)
      string(SUBSTRING "${tracked}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${tracked}" ${end} -1 tracked)
      # "<mode> <object> <stage>\t<name>"
      string(FIND "${line}" "\t" tab)
      string(SUBSTRING "${line}" 0 6 mode)
      math(EXPR tab "${tab} + 1")
      string(SUBSTRING "${line}" ${tab} -1 name)
      git_unquote("${name}" name)
      set(from "${source}/${name}")
      set(to "${stage}/tree/${name}")
      if(NOT mode MATCHES "^1006[0-7][0-7]$|^100755$")
        string(APPEND missing "\n  ${name} (not a plain file: git mode ${mode})")
      elseif(name MATCHES "\\\\")
        string(APPEND missing "\n  ${name} (cpack takes a backslash for a folder's end)")
      elseif(NOT utf8 AND name MATCHES "[^\t -~]")
        string(APPEND missing "\n  ${name} (a name past ASCII, which cpack packs only under a UTF-8 locale, as with LC_ALL=C.UTF-8)")
      elseif(IS_DIRECTORY "${from}" OR NOT EXISTS "${from}")
        string(APPEND missing "\n  ${name}")
      else()
        get_filename_component(folder "${to}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${from}" "${to}" RESULT copied)
        if(NOT copied EQUAL 0)
          string(APPEND missing "\n  ${name} (${copied})")
        elseif(mode STREQUAL "100755")
          # Programs as git has them, whatever the work tree's modes say.
          file(CHMOD "${to}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        else()
          file(CHMOD "${to}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
        endif()
      endif()
    endwhile()
    if(NOT missing STREQUAL "")
      message(FATAL_ERROR "These tracked files of ${source} cannot be packed:${missing}")
    endif()
  else()
    # A copy of the tree, so that cpack ignores nothing of the copy, less
    # git's folder and every build tree: build/, the one packing, and any
    # folder that holds a CMakeCache.txt. The patterns match whole paths, so
    # each starts at its folder.
    list(GET CPACK_BUILD_SOURCE_DIRS 1 binary)
    # In a pattern [ ] * ? stand for others; each in a class of its own is itself.
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${source}")
    file(GLOB_RECURSE caches LIST_DIRECTORIES false "${pattern}/*/CMakeCache.txt")
    set(trees ${source}/build ${source}/.git ${binary})
    foreach(cache IN LISTS caches)
      get_filename_component(tree ${cache} DIRECTORY)
      list(APPEND trees ${tree})
    endforeach()
    set(skip)
    foreach(path IN LISTS trees)
      string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" path "${path}")
      list(APPEND skip REGEX "^${path}(/|$)" EXCLUDE)
    endforeach()
    file(COPY ${source}/ DESTINATION ${stage}/tree ${skip})
  endif()
  # The tree's own SOURCE_DATE_EPOCH (tracked, for `git archive`) gives way
  # to the time itself.
  file(WRITE ${stage}/tree/SOURCE_DATE_EPOCH "${time}\n")
  set(CPACK_INSTALLED_DIRECTORIES ${stage}/tree /)
endif()
