#!/usr/bin/env bash
# The library as an application team adopts it: installs the build of
# BUILD_DIR into a temporary prefix, checks what was installed (files, the
# documentation, SONAME, the 27 exports, no test hooks, one version in the
# header, the CMake package, vnsearch.pc, the SONAMEs and the command,
# every header compiling on its own from C++11 to C++20), then copies
# PREFIX/share/vnsearch/examples to a directory outside the tree and builds
# the example there twice, with its CMakeLists.txt (find_package) and its
# Makefile (pkg-config); each build indexes the example's source with the
# installed vnsearch and runs the program on it: each must succeed, print
# the header's version first, and both must print the same.
#   ./scripts/check-install.sh [BUILD_DIR]      (default build)
# The commands' output goes to BUILD_DIR/check-install.log; a failure says
# which step failed and shows the log's last lines.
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
         share/doc/vnsearch/LICENSE share/doc/vnsearch/CHANGELOG.md \
         share/doc/vnsearch/README.md; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# The documentation, laid out as in the tree, and the example as examples/
# holds it.
for f in docs/*.md docs/*.png docs/formats/*.md; do
  cmp -s "$f" "$prefix/share/doc/vnsearch/$f" || fail "not installed as it is: $f"
done
examples=$prefix/share/vnsearch/examples
for f in keypad.cc beijing.jsonl CMakeLists.txt Makefile; do
  cmp -s "examples/$f" "$examples/$f" || fail "not installed as it is: examples/$f"
done
step tests/search/check_exports.sh "$prefix/lib/libvnsearch.so"
step tests/support/check_no_test_hooks.sh "$prefix/lib/libvnsearch.so" \
  "$prefix/lib/libvnplatform.so"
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

# The installed example, copied out of the tree and the prefix as an
# application team starts from it; both builds index its source with the
# installed command.
app=$work/application
cp -r "$examples" "$app"
step cmake -S "$app" -B "$app/build-cmake" -DCMAKE_PREFIX_PATH="$prefix"
step cmake --build "$app/build-cmake"
"$app/build-cmake/keypad" "$app/build-cmake/index" >"$work/cmake.out" 2>>"$log" ||
  fail "the example built with find_package (its CMakeLists.txt) failed"
step make -C "$app" OUT="$app/build-make" "$app/build-make/keypad" \
  "$app/build-make/index/Poi_Ac.qdx"
"$app/build-make/keypad" "$app/build-make/index" >"$work/pkg-config.out" 2>>"$log" ||
  fail "the example built with pkg-config (its Makefile) failed"
diff "$work/cmake.out" "$work/pkg-config.out" >>"$log" ||
  fail "the two builds of the example printed different answers"
first=$(head -1 "$work/cmake.out")
[ "$first" = "compiled against vnsearch $version" ] ||
  fail "the example's first line is \"$first\", the installed version $version"

cat "$work/cmake.out"
echo "installed vnsearch $version into a temporary prefix; its examples, copied" \
     "out, built with find_package and with pkg-config, both ran and agree"
