# Cross build for 64-bit big-endian s390x Linux with Debian's g++-s390x-linux-gnu;
# tests run under qemu-s390x-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triple s390x-linux-gnu)
set(cross_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
