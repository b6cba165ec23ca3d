#!/usr/bin/env bash
# Every benchmark on the small sample and, when it has been prepared, on the
# full national one: keystrokes through libvnsearch.so against a
# brute-force scan, the incremental filter and SQLite FTS5 asked the same
# question, result pages and position searches (sample_bench), memory and
# open time of a search-only process (search_process), index build times
# and sizes.
#
#   bench/run.sh [OUTDIR]          # default build-bench-rel/results
#
# Environment: VN_BENCH_FULL (default build-sample-full: the prepared full
# sources with china-index/ and world-index/ built), VN_BENCH_REBUILD=1 to
# rebuild the full indexes and time it (about 90 s), VN_BENCH_SEQUENCES
# (keyword sequences per search, default 400, all timed for every
# engine), VN_BENCH_WARMUP (sequences of the alternatives' warm-up pass,
# default 20), VN_BENCH_JOBS (build jobs, default 6).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench-rel
out=${1:-$build/results}
full=${VN_BENCH_FULL:-$root/build-sample-full}
mkdir -p "$out"

cmake -S "$root" -B "$build" -DVN_BUILD_BENCH=ON -DVN_BUILD_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${VN_BENCH_JOBS:-6}" --target sample_bench search_process vnsearch_tool >/dev/null

[ -f "$root/build-sample/china.jsonl" ] || "$root/scripts/data/prepare.sh" small "$root/build-sample"

sizes() {  # index files against the source
  local src=$1 dir=$2
  echo "source $(basename "$src"): $(stat -c %s "$src") bytes"
  for f in "$dir"/*; do echo "  $(basename "$f") $(stat -c %s "$f")"; done
  echo "  total $(du -cb "$dir"/* | tail -1 | cut -f1)"
}

run_sample() {  # label sources-dir index-dir
  local label=$1 src=$2 idx=$3
  echo "== $label: sample_bench"
  VN_BENCH_SAMPLE=$src VN_BENCH_INDEX=$idx VN_BENCH_LABEL=$label VN_BENCH_OUT=$out \
    "$build/bench/sample_bench" --benchmark_out="$out/sample_bench-$label.json" \
    --benchmark_out_format=json | tee "$out/sample_bench-$label.txt"
  for s in china world; do
    [ -f "$out/keys-$label-$s.txt" ] || continue
    echo "== $label/$s: search_process"
    /usr/bin/time -v "$build/bench/search_process" "$idx/$s-index" "$out/keys-$label-$s.txt" $s \
      2> "$out/time-$label-$s.txt" | tee "$out/process-$label-$s.txt"
    grep -E "Maximum resident|Elapsed" "$out/time-$label-$s.txt" | tee -a "$out/process-$label-$s.txt"
    sizes "$src/$s.jsonl" "$idx/$s-index" > "$out/sizes-$label-$s.txt"
  done
  if command -v gnuplot >/dev/null; then
    gnuplot -e "dat='$out/length-$label.dat'; png='$out/keystroke_latency-$label.png'" "$root/bench/plot.gp"
  fi
}

# Small sample: built here, timed.
small=$build/small
mkdir -p "$small"
for s in china world; do
  rm -rf "$small/$s-index"
  /usr/bin/time -f "build $s: %e s wall, %M KB peak" "$build/vnsearch" build \
    "$root/build-sample/$s.jsonl" "$small/$s-index" --config "$root/build-sample/$s.config.json" \
    > /dev/null 2>> "$out/build-small.txt"
done
cat "$out/build-small.txt"
run_sample small "$root/build-sample" "$small"

if [ -f "$full/china.jsonl" ] && [ -d "$full/china-index" ]; then
  if [ "${VN_BENCH_REBUILD:-0}" = 1 ]; then
    for s in china world; do
      rm -rf "$full/$s-index"
      /usr/bin/time -f "build $s: %e s wall, %M KB peak" "$build/vnsearch" build \
        "$full/$s.jsonl" "$full/$s-index" --config "$full/$s.config.json" > /dev/null 2>> "$out/build-full.txt"
    done
  else
    for s in china world; do  # the times recorded when the indexes were built
      [ -f "$full/$s-build.time" ] && grep -E "Elapsed|Maximum resident" "$full/$s-build.time" \
        | sed "s/^/$s: /" >> "$out/build-full.txt"
    done
  fi
  cat "$out/build-full.txt" 2>/dev/null || true
  run_sample full "$full" "$full"
else
  echo "no full sample in $full: skipped (scripts/data/prepare.sh full $full, then vnsearch build)"
fi
echo "results in $out"
