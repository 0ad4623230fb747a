# Cross build for 32-bit x86 (i686) Linux with Debian's g++-i686-linux-gnu;
# tests run under qemu-i386-static.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triple i686-linux-gnu)
set(cross_qemu qemu-i386-static)
set(cross_multiarch i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
