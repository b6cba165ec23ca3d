#!/bin/sh
# The shared library exports exactly the 27 Velnar entry points of ours:
# every defined dynamic symbol is one of them, and it links nothing new.
set -eu
lib="$1"
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | c++filt)
ours=$(printf '%s\n' "$defined" | grep -c '^Velnar::VNSearch[A-Za-z]*(' || true)
others=$(printf '%s\n' "$defined" | grep -v '^Velnar::VNSearch[A-Za-z]*(' | grep -v '^_init$\|^_fini$\|^_edata$\|^_end$\|^__bss_start$' || true)
if [ "$ours" -ne 27 ]; then
  echo "expected 27 exported entry points, found $ours:" >&2
  printf '%s\n' "$defined" >&2
  exit 1
fi
if [ -n "$others" ]; then
  echo "unexpected exported symbols:" >&2
  printf '%s\n' "$others" >&2
  exit 1
fi
# The builder's libraries (ICU) stay out of it: it needs only the
# framework stand-ins and the C and C++ runtimes.
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
extra=$(printf '%s\n' "$needed" | grep -v '^libvnplatform\.so\|^libstdc++\.so\|^libgcc_s\.so\|^libc\.so\|^libm\.so\|^ld-linux\|^libasan\|^libubsan\|^libtsan' || true)
if [ -n "$extra" ]; then
  echo "the library needs more than the stand-ins and the runtimes:" >&2
  printf '%s\n' "$extra" >&2
  exit 1
fi
echo "27 entry points exported, nothing else; needs: $(echo $needed)"
