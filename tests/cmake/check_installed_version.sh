#!/bin/sh
# An installed prefix tells one version everywhere: the installed header's
# VNSEARCH_VERSION_* macros (as the compiler expands them), the CMake
# package, vnsearch.pc, the libraries' file names and SONAMEs and, where it
# was installed, `vnsearch --version`.
#   check_installed_version.sh PREFIX
#   check_installed_version.sh --install BUILD_DIR   (into a temporary prefix)
# Skips (code 77) after the other checks when pkg-config is missing.
set -eu
work=$(mktemp -d "${TMPDIR:-/tmp}/vnsearch-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "$1" = --install ]; then
  prefix=$work/prefix
  "${CMAKE:-cmake}" --install "$2" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
else
  prefix=$1
fi
status=0
fail() {
  echo "$*" >&2
  status=1
}

# What a caller's code sees: MAJOR MINOR PATCH "STRING".
macros=$(printf '#include "velnar/vnsearch.h"\nvn_version: VNSEARCH_VERSION_MAJOR VNSEARCH_VERSION_MINOR VNSEARCH_VERSION_PATCH VNSEARCH_VERSION_STRING\n' |
         ${CXX:-c++} -E -P -x c++ -I"$prefix/include" - | sed -n 's/^vn_version: //p')
# shellcheck disable=SC2086  # split into its four words
set -- $macros
[ $# -eq 4 ] || { echo "the installed header's version macros expand to \"$macros\"" >&2; exit 1; }
version=$1.$2.$3
major=$1
[ "$4" = "\"$version\"" ] ||
  fail "VNSEARCH_VERSION_STRING is $4, the numbers say \"$version\""

# find_package(vnsearch VERSION) asks the package's version file.
"${CMAKE:-cmake}" -DPACKAGE_FIND_VERSION="$version" \
      -DVN_FILE="$prefix/lib/cmake/vnsearch/vnsearchConfigVersion.cmake" \
      -P "$(dirname "$0")/print_package_version.cmake" >"$work/package" 2>&1 ||
  fail "the CMake package's version file: $(cat "$work/package")"
package=$(cat "$work/package")
[ "$package" = "$version exact" ] ||
  fail "the CMake package says \"$package\", the header $version (exact)"

for lib in vnsearch vnplatform; do
  file=$prefix/lib/lib$lib.so.$version
  [ -f "$file" ] || { fail "not installed: lib/lib$lib.so.$version"; continue; }
  soname=$(readelf -d "$file" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [ "$soname" = "lib$lib.so.$major" ] ||
    fail "lib$lib.so.$version has SONAME \"$soname\", the header's major number is $major"
done

if [ -x "$prefix/bin/vnsearch" ]; then
  said=$("$prefix/bin/vnsearch" --version 2>&1) || fail "vnsearch --version failed: $said"
  [ "$said" = "vnsearch $version" ] ||
    fail "vnsearch --version says \"$said\", the header $version"
fi

if ! command -v pkg-config >/dev/null 2>&1; then
  [ $status -eq 0 ] || exit 1
  echo "pkg-config not found: vnsearch.pc not checked; the rest says $version"
  exit 77
fi
pc=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion vnsearch 2>&1) ||
  fail "pkg-config vnsearch: $pc"
[ "$pc" = "$version" ] || fail "pkg-config --modversion vnsearch says \"$pc\", the header $version"

[ $status -eq 0 ] || exit 1
echo "the header, the CMake package, vnsearch.pc, the SONAMEs and the command say $version"
