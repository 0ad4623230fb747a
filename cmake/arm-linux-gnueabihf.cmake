# Cross build for 32-bit ARM with hardware floating point (armhf) Linux with Debian's g++-arm-linux-gnueabihf;
# tests run under qemu-arm-static.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triple arm-linux-gnueabihf)
set(cross_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
