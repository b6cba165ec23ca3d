#!/usr/bin/env bash
# Installs with apt-get what a fresh Debian machine lacks for one use of
# the tree; installed packages are skipped, so it is safe to run again.
#   ./scripts/install-deps.sh build   the library and the vnsearch command
#                                     (opencc, libopencc-data: the
#                                     character dictionary the build turns
#                                     into the folding table; ICU: the
#                                     builder derives pinyin;
#                                     rime-data-luna-pinyin: the phrase
#                                     dictionary it reads polyphonic
#                                     characters by, at run time; libosmium
#                                     with protozero, boost, expat, zlib
#                                     and bzip2: `vnsearch import` reads
#                                     OpenStreetMap files)
#   ./scripts/install-deps.sh demo    build + node and npm (the sample data)
#   ./scripts/install-deps.sh test    demo + GoogleTest, the 32-bit
#                                     toolchain, clang (the clang build,
#                                     fuzzing), tmux (the keypad test),
#                                     pkg-config (the install check),
#                                     clang-format 14 (the format check),
#                                     osmium-tool and python-osmnx-doc (the
#                                     OpenStreetMap extracts the importer's
#                                     tests read), Google Benchmark and
#                                     SQLite (the benchmarks are compiled),
#                                     the ARM builds (clang's target
#                                     libraries, binutils, qemu-user and
#                                     the targets' own runtimes: README,
#                                     "Cross-compiling for ARM")
#   ./scripts/install-deps.sh bench   demo + Google Benchmark, SQLite,
#                                     gnuplot (the figures)
#   ./scripts/install-deps.sh all     every one of them (the default)
# Prints one line naming what it installs; the package manager's output
# goes to build/install-deps.log ($VN_DEPS_LOG), shown when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

profile=${1:-all}
build=(cmake make g++ nlohmann-json3-dev libcli11-dev libncurses-dev opencc
       libopencc-data libicu-dev rime-data-luna-pinyin libosmium2-dev
       libprotozero-dev libboost-dev libexpat1-dev zlib1g-dev libbz2-dev)
test=(g++-multilib googletest libgtest-dev tmux clang-14 libclang-rt-14-dev
      pkgconf clang-format-14 osmium-tool python-osmnx-doc libbenchmark-dev
      libsqlite3-dev)
# Not g++-aarch64-linux-gnu and the like: they take g++-multilib away.
arm=(qemu-user binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf
     libc6-dev-arm64-cross libc6-dev-armhf-cross libgcc-12-dev-arm64-cross
     libgcc-12-dev-armhf-cross libstdc++-12-dev-arm64-cross
     libstdc++-12-dev-armhf-cross libc6:arm64 libc6:armhf libstdc++6:arm64
     libstdc++6:armhf)
test+=("${arm[@]}")
bench=(libbenchmark-dev libsqlite3-dev gnuplot-nox)
case "$profile" in
  build) packages=("${build[@]}"); node=no ;;
  demo)  packages=("${build[@]}"); node=yes ;;
  test)  packages=("${build[@]}" "${test[@]}"); node=yes ;;
  bench) packages=("${build[@]}" "${bench[@]}"); node=yes ;;
  all)   packages=("${build[@]}" "${test[@]}" "${bench[@]}"); node=yes ;;
  *) echo "usage: $0 [build|demo|test|bench|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Node.js and npm prepare the sample data (scripts/data).
if [ "$node" = yes ] &&
   { ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; }; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

log=${VN_DEPS_LOG:-build/install-deps.log}
mkdir -p "$(dirname "$log")"
echo "installing for $profile: ${missing[*]} (apt-get output in $log)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# The targets' runtimes are multiarch packages (libc6:arm64): dpkg must
# know the architecture before the lists are read.
for p in "${missing[@]}"; do
  case $p in *:arm64 | *:armhf) $SUDO dpkg --add-architecture "${p#*:}" ;; esac
done
{
  echo "=== $(date -u '+%F %T') $profile: ${missing[*]}"
  $SUDO apt-get update -q || echo "apt-get update failed; installing from the lists at hand"
} >>"$log" 2>&1
if ! $SUDO apt-get install -y -q "${missing[@]}" >>"$log" 2>&1; then
  echo "apt-get could not install ${missing[*]}; the last lines of $log:" >&2
  tail -20 "$log" >&2
  exit 1
fi
