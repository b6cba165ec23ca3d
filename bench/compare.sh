#!/usr/bin/env bash
# Keystroke latency of two builds of sample_bench on the same prepared
# sample, run alternately ROUNDS times so that both see the same machine;
# per search and keyword length, the lowest median and 99th percentile of
# the rounds, and the ratio of the medians (new over base).
#
#   bench/compare.sh BASE_BENCH NEW_BENCH [ROUNDS] [SAMPLE_DIR]
#
# BASE_BENCH and NEW_BENCH are sample_bench executables (for example of a
# worktree at an earlier commit: build-bench-rel/bench/sample_bench);
# SAMPLE_DIR (default build-sample-full) holds the sources and their
# china-index/ and world-index/. VN_COMPARE_FILTER (a Google Benchmark
# filter, default "vnsearch": the library's keystrokes of every search)
# times some searches only, e.g. 'hanzi/vnsearch'.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BASE_BENCH NEW_BENCH [ROUNDS] [SAMPLE_DIR]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
base=$(realpath "$1")
new=$(realpath "$2")
rounds=${3:-3}
sample=$(realpath "${4:-$root/build-sample-full}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq 1 "$rounds"); do
  for which in base new; do
    bin=$base; [ "$which" = new ] && bin=$new
    dir=$out/$which-$i
    mkdir -p "$dir"
    echo "round $i of $rounds: $which" >&2
    (cd "$dir" && VN_BENCH_SAMPLE=$sample VN_BENCH_INDEX=$sample VN_BENCH_LABEL=cmp VN_BENCH_OUT=$dir \
       "$bin" --benchmark_filter="${VN_COMPARE_FILTER:-vnsearch}" > bench.txt 2>&1)
  done
done
lowest() {  # the lowest median and p99 of every search and length over the rounds
  cat "$out/$1"-*/length-case-cmp.txt | grep -v '^#' |
    awk '{k=$1"/"$2"/"$3; if(!(k in m)||$5<m[k]) m[k]=$5; if(!(k in q)||$6<q[k]) q[k]=$6; n[k]=$4}
         END{for(k in m) print k, n[k], m[k], q[k]}' | sort
}
echo "search/length keys base_p50 base_p99 new_p50 new_p99 new/base (microseconds)"
join -j1 <(lowest base) <(lowest new | cut -d' ' -f1,3,4) | sort -t/ -k1,1 -k2,2 -k3,3n |
  awk '{printf "%-26s %5d %9.1f %9.1f %9.1f %9.1f %6.2f\n", $1, $2, $3, $4, $5, $6, $5/$3}'
