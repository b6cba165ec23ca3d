#!/usr/bin/env bash
# What deriving pinyin costs the builder: the full national China sample
# built as prepared (every name has its "pnm", every area its pinyin) and
# with all of them taken out, once deriving them and once with
# --no-derive; /usr/bin/time -v of each build, one line per build in
# OUTDIR/derive.tsv (build, wall seconds, CPU seconds, peak resident kB,
# index bytes, the builder's "derived:" line).
#
#   bench/derive.sh [OUTDIR]     # default build-bench-rel/derive
#
# Environment: VN_DERIVE_SAMPLE (default build-sample-full/china.jsonl),
# VN_DERIVE_JOBS (default 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench-rel
out=${1:-$build/derive}
sample=${VN_DERIVE_SAMPLE:-$root/build-sample-full/china.jsonl}
config=$(dirname "$sample")/china.config.json
jobs=${VN_DERIVE_JOBS:-8}
mkdir -p "$out"

cmake -S "$root" -B "$build" -DVN_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target vnsearch_tool >/dev/null
tool=$build/vnsearch

# The sample without pinyin: a line by line filter in Node (as the sample
# is prepared).
stripped=$out/china-without-pinyin.jsonl
if [ ! -f "$stripped" ]; then
  node -e '
    const rl = require("readline").createInterface({ input: process.stdin });
    rl.on("line", (line) => {
      const r = JSON.parse(line);
      if (r.type === "area") delete r.pinyin;
      else if (r.attributes) delete r.attributes.pnm;
      process.stdout.write(JSON.stringify(r) + "\n");
    });' <"$sample" >"$stripped.part"
  mv "$stripped.part" "$stripped"
fi

tsv=$out/derive.tsv
printf 'build\twall_s\tcpu_s\tpeak_kb\tindex_bytes\tderived\n' >"$tsv"
run() {
  local label=$1 src=$2
  shift 2
  rm -rf "$out/index"
  /usr/bin/time -v -o "$out/time-$label.txt" "$tool" build "$src" "$out/index" \
    --config "$config" --jobs "$jobs" "$@" >"$out/build-$label.log" 2>&1
  local wall cpu peak bytes derived
  wall=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$out/time-$label.txt")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$out/time-$label.txt")
  peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$out/time-$label.txt")
  bytes=$(du -cb "$out/index"/* | tail -1 | cut -f1)
  derived=$(grep -o 'derived: [^\r]*' "$out/build-$label.log" | head -1 || true)
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$wall" "$cpu" "$peak" "$bytes" "$derived" | tee -a "$tsv"
  rm -rf "$out/index"
}
run with-pinyin "$sample"
run derived "$stripped"
run without-pinyin "$stripped" --no-derive
