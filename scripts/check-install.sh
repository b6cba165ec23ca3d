#!/usr/bin/env bash
# The library as an application team adopts it: installs the build of
# BUILD_DIR into a temporary prefix, checks what was installed (files,
# SONAME, the 27 exports, one version in the header, the CMake package,
# vnsearch.pc, the SONAMEs and the command, every header compiling on its
# own from C++11 to C++20), then builds examples/ against that prefix
# twice, with find_package(vnsearch) and with pkg-config, and runs both:
# each must succeed, print the header's version first and both must print
# the same.
#   ./scripts/check-install.sh [BUILD_DIR]      (default build)
# The commands' output goes to BUILD_DIR/check-install.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$build/check-install.log
work=$(mktemp -d "${TMPDIR:-/tmp}/vnsearch-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
: >"$log"

fail() {
  echo "check-install: $*" >&2
  echo "--- last lines of $log:" >&2
  tail -30 "$log" >&2
  exit 1
}
# Runs a command with its output in the log.
step() {
  echo "\$ $*" >>"$log"
  "$@" >>"$log" 2>&1 || fail "failed: $*"
}

step cmake --install "$build" --prefix "$prefix"
for f in lib/libvnsearch.so lib/libvnplatform.so bin/vnsearch \
         include/velnar/vnsearch.h include/velnar/platform/event.h \
         include/velnar/platform/code_page.h \
         lib/cmake/vnsearch/vnsearchConfig.cmake lib/pkgconfig/vnsearch.pc \
         share/doc/vnsearch/LICENSE share/doc/vnsearch/CHANGELOG.md; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
step tests/search/check_exports.sh "$prefix/lib/libvnsearch.so"
step tests/cmake/check_installed_version.sh "$prefix"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
version=$(pkg-config --modversion vnsearch)
read -r -a cflags <<<"$(pkg-config --cflags vnsearch)"
for h in $(cd "$prefix/include" && find . -name '*.h' | sort); do
  printf '#include "%s"\n' "${h#./}" >"$work/header.cc"
  for std in c++11 c++14 c++17 c++20; do
    step g++ -std=$std -Wall -Wextra -fsyntax-only "${cflags[@]}" "$work/header.cc"
  done
done

# find_package: the example's own CMake build indexes the fixture too.
step cmake -S examples -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix"
step cmake --build "$work/cmake"
"$work/cmake/keypad" "$work/cmake/index" >"$work/cmake.out" 2>>"$log" ||
  fail "the example built with find_package failed"
# pkg-config: g++ with pkg-config --cflags --libs vnsearch (examples/Makefile).
step make -C examples OUT="$work/pkg-config" "$work/pkg-config/keypad" \
  "$work/pkg-config/index/Poi_Ac.qdx"
"$work/pkg-config/keypad" "$work/pkg-config/index" >"$work/pkg-config.out" 2>>"$log" ||
  fail "the example built with pkg-config failed"
diff "$work/cmake.out" "$work/pkg-config.out" >>"$log" ||
  fail "the two builds of the example printed different answers"
first=$(head -1 "$work/cmake.out")
[ "$first" = "compiled against vnsearch $version" ] ||
  fail "the example's first line is \"$first\", the installed version $version"

cat "$work/cmake.out"
echo "installed vnsearch $version into a temporary prefix; examples/ built" \
     "with find_package and with pkg-config, both ran and agree"
