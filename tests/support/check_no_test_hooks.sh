#!/bin/sh
# The libraries an application links carry none of the tests' hooks: no
# symbol of the map data stand-ins' failure and call counting
# (platform/qdx_test_hooks.h) or of the engine factory's replacement
# (search/query_factory.h). The test builds named after --hooked must
# carry each of them, so that a renamed hook cannot pass unseen.
#   check_no_test_hooks.sh LIB... --hooked TEST_LIB...
set -eu
hooks='QdxFailNext QdxCallCount QdxResetTestHooks QdxHookCall Velnar::SetQueryFactory'
# Every defined symbol of a library or archive, demangled: the local ones
# too where the file still has them, the dynamic ones always.
symbols() {
  { nm -C --defined-only "$1" 2>/dev/null || true
    nm -C -D --defined-only "$1" 2>/dev/null || true; } |
    sed -n 's/^[0-9a-fA-F]* [A-Za-z] //p'
}
status=0
hooked=no
shipped=0
for lib in "$@"; do
  if [ "$lib" = --hooked ]; then
    hooked=yes
    continue
  fi
  [ -e "$lib" ] || { echo "no such library: $lib" >&2; exit 1; }
  names=$(symbols "$lib")
  if [ "$hooked" = no ]; then
    shipped=$((shipped + 1))
    for h in $hooks; do
      if printf '%s\n' "$names" | grep -q "^$h("; then
        echo "$lib carries the test hook $h" >&2
        status=1
      fi
    done
  else
    found=$(for h in $hooks; do printf '%s\n' "$names" | grep -q "^$h(" && echo "$h"; done || true)
    [ -n "$found" ] || { echo "$lib carries none of the hooks: $hooks" >&2; status=1; }
  fi
done
[ "$status" -eq 0 ] && echo "no test hooks in the $shipped libraries an application links"
exit "$status"
