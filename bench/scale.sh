#!/usr/bin/env bash
# The builder at scale: sources of N features generated from the full
# national China sample (vnsearch synthesize, seed 1) built with
# /usr/bin/time -v; one line per size in OUTDIR/scale.tsv (features, wall
# seconds, CPU seconds, peak resident kB, index bytes, outcome) and the
# plot docs/build_scale.png (gnuplot).
#
#   bench/scale.sh [OUTDIR] [N ...]     # default build-bench-rel/scale,
#                                       # 100000 1000000 5000000 20000000
#
# Environment: VN_SCALE_SAMPLE (default build-sample-full/china.jsonl),
# VN_SCALE_JOBS (default 8), VN_SCALE_MEMORY (default: the builder's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench-rel
out=${1:-$build/scale}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 5000000 20000000)
sample=${VN_SCALE_SAMPLE:-$root/build-sample-full/china.jsonl}
config=$(dirname "$sample")/china.config.json
jobs=${VN_SCALE_JOBS:-8}
memory=()
[ -z "${VN_SCALE_MEMORY:-}" ] || memory=(--memory "$VN_SCALE_MEMORY")
mkdir -p "$out"

cmake -S "$root" -B "$build" -DVN_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target vnsearch_tool >/dev/null
tool=$build/vnsearch

tsv=$out/scale.tsv
[ -f "$tsv" ] || printf 'features\twall_s\tcpu_s\tpeak_kb\tindex_bytes\toutcome\n' >"$tsv"
for n in "${sizes[@]}"; do
  src=$out/synthetic-$n.jsonl
  [ -f "$src" ] || "$tool" synthesize "$sample" "$n" "$src" --seed 1
  rm -rf "$out/index-$n"
  outcome=built
  /usr/bin/time -v -o "$out/time-$n.txt" "$tool" build "$src" "$out/index-$n" \
    --config "$config" --jobs "$jobs" "${memory[@]}" >"$out/build-$n.log" 2>&1 || outcome=refused
  wall=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$out/time-$n.txt")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$out/time-$n.txt")
  peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$out/time-$n.txt")
  bytes=0
  [ ! -d "$out/index-$n" ] || bytes=$(du -cb "$out/index-$n"/* | tail -1 | cut -f1)
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$wall" "$cpu" "$peak" "$bytes" "$outcome" | tee -a "$tsv"
  [ "$outcome" = built ] || tail -2 "$out/build-$n.log"
  rm -rf "$out/index-$n"
done

if command -v gnuplot >/dev/null; then
  gnuplot -e "tsv='$tsv'; png='$root/docs/build_scale.png'; jobs=$jobs" "$root/bench/scale.gp"
fi
