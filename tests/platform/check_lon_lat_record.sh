#!/bin/sh
# The position record is stated twice, in platform/lon_lat.h and in the
# public header (which stands alone when installed); whichever a file
# includes first defines it, so the two statements must be the same text.
#   check_lon_lat_record.sh SOURCE_DIR
set -eu
cd "$1"
statement() {
  sed -n '/^#ifndef VN_TAG_LON_LAT_DEFINED$/,/^#endif/p' "$1"
}
a=$(statement platform/lon_lat.h)
b=$(statement include/velnar/vnsearch.h)
[ -n "$a" ] || { echo "platform/lon_lat.h states no tagLonLat" >&2; exit 1; }
if [ "$a" != "$b" ]; then
  echo "tagLonLat differs between platform/lon_lat.h and include/velnar/vnsearch.h:" >&2
  printf '%s\n--- and ---\n%s\n' "$a" "$b" >&2
  exit 1
fi
echo "tagLonLat is stated alike in platform/lon_lat.h and the public header"
