#!/bin/sh
# The README's "Driving a keypad search" shows examples/keypad.cc: its first
# ```cpp block after that heading must be the file, line for line.
#   check_readme.sh README.md examples/keypad.cc
set -eu
readme="$1"
example="$2"
shown=$(awk '
  /^## Driving a keypad search/ { section = 1; next }
  section && /^## / { exit }
  section && !inside && /^```cpp$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }
' "$readme")
if [ "$shown" != "$(cat "$example")" ]; then
  echo "the README's \"Driving a keypad search\" block differs from $example:" >&2
  printf '%s\n' "$shown" | diff - "$example" >&2 || true
  echo "copy $example into that block" >&2
  exit 1
fi
echo "the README shows $example as it is"
