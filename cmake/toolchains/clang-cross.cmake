# What both ARM toolchain files share: clang with --target, the Debian
# cross packages' headers and libraries (/usr/<triple>, found by clang
# itself) and binutils' <triple>-ld, and qemu-user running the test
# executables and the build-time tools (CMAKE_CROSSCOMPILING_EMULATOR).
# They run on the target's own C and C++ runtimes (libc6:arm64 and the
# like, Debian's multiarch packages, in /usr/lib/<triple>): those carry the
# code page modules that iconv loads (gconv), which the cross packages
# lack, and their versions match the host's. Hence no `qemu -L
# /usr/<triple>`: its older loader with the newer multiarch libc, which the
# host's ld.so.cache names, crashes or hangs.
# clang rather than <triple>-g++: the cross g++ packages take
# g++-multilib off the machine, and with it the 32-bit x86 build.
#   VN_CROSS_TRIPLE   set by the including file, e.g. aarch64-linux-gnu
#   VN_CROSS_QEMU     set by the including file, e.g. qemu-aarch64
set(CMAKE_SYSTEM_NAME Linux)

# C as well: GoogleTest's CMake project enables it.
find_program(VN_CROSS_CXX NAMES clang++-14 clang++)
find_program(VN_CROSS_CC NAMES clang-14 clang)
if(NOT VN_CROSS_CXX OR NOT VN_CROSS_CC)
  message(FATAL_ERROR "clang is missing: run scripts/install-deps.sh test")
endif()
set(CMAKE_CXX_COMPILER ${VN_CROSS_CXX})
set(CMAKE_C_COMPILER ${VN_CROSS_CC})
set(CMAKE_CXX_COMPILER_TARGET ${VN_CROSS_TRIPLE})
set(CMAKE_C_COMPILER_TARGET ${VN_CROSS_TRIPLE})

# The target's libraries only; programs (opencc_dict) and arch-independent
# files (the opencc dictionary, nlohmann_json's package) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The target's binutils for the archives (CMake would take the host's);
# the symbol checks of tests/ read ARM files with the host's nm and
# readelf as they are.
foreach(tool nm readelf objdump ar ranlib strip)
  string(TOUPPER ${tool} var)
  find_program(CMAKE_${var} ${VN_CROSS_TRIPLE}-${tool})
endforeach()

find_program(VN_CROSS_QEMU_PATH ${VN_CROSS_QEMU})
if(NOT VN_CROSS_QEMU_PATH)
  message(FATAL_ERROR "${VN_CROSS_QEMU} is missing: run scripts/install-deps.sh test (qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VN_CROSS_QEMU_PATH})
