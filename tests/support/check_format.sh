#!/bin/sh
# Every C++ file of the tree is as .clang-format lays it out. Skips (code
# 77) when clang-format 14 is missing: other versions lay some lines out
# otherwise.
#   check_format.sh SOURCE_DIR
set -eu
cd "$1"
format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "clang-format not found: skipped"; exit 77; }
case "$("$format" --version)" in
  *" 14."*) ;;
  *) echo "clang-format is not version 14: skipped"; exit 77 ;;
esac
# The tracked files; outside a git checkout, every file but the builds'.
files=$(git ls-files '*.cc' '*.h' '*.cpp' 2>/dev/null ||
        find . -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' -o -name '*.cpp' \) -print)
log=$(mktemp)
# shellcheck disable=SC2086
if ! "$format" --dry-run -Werror $files 2>"$log"; then
  grep -E '^[^ ].*: (error|warning)' "$log" | head -20 >&2
  rm -f "$log"
  echo "run: clang-format -i \$(git ls-files '*.cc' '*.h' '*.cpp')" >&2
  exit 1
fi
rm -f "$log"
