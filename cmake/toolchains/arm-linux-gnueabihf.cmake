# 32-bit ARM with hardware floating point (armhf), built with clang and run
# under qemu-user:
#   cmake -S . -B build-armhf \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
# Needs the packages of scripts/install-deps.sh test (README, "Cross-
# compiling for ARM").
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VN_CROSS_TRIPLE arm-linux-gnueabihf)
set(VN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
