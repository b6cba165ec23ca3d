#!/bin/sh
# cmake/VnVersion.cmake takes the version from the public header's
# VNSEARCH_VERSION_* lines and refuses a header it cannot trust: each case
# edits a copy of the header with sed and gives the pattern of what the
# configure step must answer: the version it reads, or an error naming the
# line at fault.
#   check_version_header.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vnsearch-version-header.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake" "$work/include/velnar"
cp "$src/cmake/VnVersion.cmake" "$work/cmake/"
# shellcheck disable=SC2016  # ${VN_VERSION} is CMake's
printf 'include(%s)\nmessage("version ${VN_VERSION}")\n' "$work/cmake/VnVersion.cmake" \
  >"$work/probe.cmake"
numbers=$(sed -n 's/^#define VNSEARCH_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
          "$src/include/velnar/vnsearch.h" | paste -sd.)
failed=0
# sed script | pattern of what the probe prints (its lines joined by spaces)
while IFS='|' read -r edit expected; do
  sed "$edit" "$src/include/velnar/vnsearch.h" >"$work/include/velnar/vnsearch.h"
  said=$("${CMAKE:-cmake}" -P "$work/probe.cmake" 2>&1 | sed -n '/[^ ]/{s/^ *//;p}' | tr '\n' ' ' | sed 's/ *$//') || true
  # shellcheck disable=SC2254
  case "$said" in
    $expected) ;;
    *) echo "with the header edited by '$edit': expected \"$expected\", got \"$said\"" >&2
       failed=1 ;;
  esac
done <<CASES
s/^//|version $numbers
s/_MAJOR [0-9]*\$/_MAJOR 2/;s/_MINOR [0-9]*\$/_MINOR 3/;s/_PATCH [0-9]*\$/_PATCH 14/;s/_STRING ".*"/_STRING "2.3.14"/|version 2.3.14
s/_STRING ".*"/_STRING "9.9.9"/|CMake Error at *VNSEARCH_VERSION_STRING is "9.9.9"; it must be "$numbers"*
/_MINOR/d|CMake Error at *no line "#define VNSEARCH_VERSION_MINOR N"*
s/_PATCH [0-9]*\$/_PATCH 0x/|CMake Error at *no line "#define VNSEARCH_VERSION_PATCH N"*
/_STRING/d|CMake Error at *VNSEARCH_VERSION_STRING is ""; it must be*
CASES
[ $failed -eq 0 ] || exit 1
echo "the configure step reads the header's version ($numbers) and refuses a header that disagrees"
