#!/bin/sh
# Test code finds the source tree through vntest::SourceDir()
# (tests/support/source_dir.h), which falls back to the directory compiled
# in; a direct read of $VN_SOURCE_DIR breaks the executable run on its own.
#   check_source_dir_use.sh SOURCE_DIR
set -eu
cd "$1"
direct=$(grep -rln --include='*.cc' --include='*.h' 'getenv("VN_SOURCE_DIR")' tests |
         grep -v '^tests/support/source_dir.h$' || true)
if [ -n "$direct" ]; then
  echo "read \$VN_SOURCE_DIR with vntest::SourceDir() (tests/support/source_dir.h) in:" >&2
  printf '%s\n' "$direct" >&2
  exit 1
fi
echo "the tests find the source tree through vntest::SourceDir()"
