# What the cross builds for Linux on other CPUs share; each CPU's toolchain
# file sets cross_triple (Debian's g++-<triple> package), cross_qemu, the
# qemu-user-static program that runs it, and cross_multiarch where Debian's
# folder for its libraries is named otherwise. The programs are linked
# statically (EROSODES_STATIC), so qemu needs no sysroot to run them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_PROGRAM ${cross_qemu})
if(QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM})
endif()

# zlib for the target, from Debian's multiarch package zlib1g-dev:ARCH: its
# static library in /usr/lib/<multiarch>, its headers, the same for every CPU,
# in /usr/include, which the cross compilers search after their own. Where it
# is missing, configure says which package to install.
if(NOT DEFINED cross_multiarch)
  set(cross_multiarch ${cross_triple})
endif()
if(EXISTS /usr/lib/${cross_multiarch}/libz.a AND EXISTS /usr/include/zlib.h)
  set(ZLIB_INCLUDE_DIR /usr/include CACHE PATH "zlib's headers")
  set(ZLIB_LIBRARY /usr/lib/${cross_multiarch}/libz.a CACHE FILEPATH "zlib for ${cross_triple}")
endif()
