# 64-bit ARM (aarch64), built with clang and run under qemu-user:
#   cmake -S . -B build-aarch64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
# Needs the packages of scripts/install-deps.sh test (README, "Cross-
# compiling for ARM").
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VN_CROSS_TRIPLE aarch64-linux-gnu)
set(VN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
