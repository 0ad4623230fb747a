# Cross build for 32-bit big-endian PowerPC Linux with Debian's g++-powerpc-linux-gnu;
# tests run under qemu-ppc-static.
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(cross_triple powerpc-linux-gnu)
set(cross_qemu qemu-ppc-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
