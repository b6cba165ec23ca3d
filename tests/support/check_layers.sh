#!/bin/sh
# Every `#include "folder/..."` of the tree's folders against the layers
# table of docs/architecture.md ("Layers"): a folder includes its own
# headers and those of the folders in its row, nothing else. A sub-folder
# with a row of its own ("indexer/builder/") is a layer of its own: its files
# answer to its row, not to its parent's, and its headers count as its own
# folder's, not the parent's.
#   check_layers.sh SOURCE_DIR
set -eu
cd "$1"
table=$(sed -n '/^## Layers/,/^## /p' docs/architecture.md | grep '^| `[a-z/]*/`')
[ -n "$table" ] || { echo "docs/architecture.md has no layers table" >&2; exit 1; }
folders=$(echo "$table" | cut -d'|' -f2 | tr -d ' `')
# The folder of the table a path belongs to: the longest row that holds it.
layer_of() {
  best=
  for f in $folders; do
    case "$1" in "$f"*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  echo "$best"
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "$table" | while IFS='|' read -r _ folder allowed _; do
  folder=$(echo "$folder" | tr -d ' `')
  allowed=$(echo "$allowed" | grep -o '`[a-z/]*/`' | tr -d '`' | tr '\n' ' ')
  [ -d "$folder" ] || continue
  grep -rnoE --include='*.cc' --include='*.h' '^#include "[a-z_]+/[^"]+"' "$folder" |
  while IFS= read -r hit; do
    file=${hit%%:*}
    [ "$(layer_of "$file")" = "$folder" ] || continue
    header=$(echo "$hit" | sed -E 's/.*#include "([^"]+)"/\1/')
    dir=$(layer_of "$header")
    [ -n "$dir" ] || dir=${header%%/*}/
    [ "$dir" = "$folder" ] && continue
    case " $allowed " in *" $dir "*) continue ;; esac
    echo "$file includes $header: $folder may include only ${allowed:-its own headers}" >&2
    echo fail
  done
done > "$out" 2>&1 || true
if grep -q '^fail$' "$out"; then
  grep -v '^fail$' "$out" >&2
  exit 1
fi
echo "every include points down the layers of docs/architecture.md"
