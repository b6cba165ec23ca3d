#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a
# bounded time (default 10 s) on a copy of its seed corpus:
#   fuzz/run.sh [seconds-per-target] [target...]
# A finding stops the run with the target's report and the crashing input
# (build-fuzz/findings/<target>/); make it a regression test.
# VN_FUZZ_SEED=N makes the run repeatable; VN_WERROR=ON makes warnings
# fail the build (scripts/test.sh sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
dir=build-fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(key_directory_fuzz area_data_fuzz feature_index_fuzz suffix_index_fuzz
           pad_file_fuzz rank_file_fuzz map_data_fuzz engine_fuzz optional_files_fuzz)
fi
cxx=$(command -v clang++-14 || command -v clang++)
mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DVN_SANITIZE=address -DVN_BUILD_FUZZ=ON -DVN_BUILD_TESTS=OFF -DVN_BUILD_TOOLS=OFF \
  -DVN_WERROR="${VN_WERROR:-OFF}" \
  >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}" >"$dir.build.log" 2>&1 ||
  { grep -E 'error|Error' "$dir.build.log" | head -40; exit 1; }

# VN_FUZZ_SEED fixes libFuzzer's mutations (CI: the same inputs every run,
# a prefix of those a longer run has tried); unset, every run differs.
seed_args=()
if [ -n "${VN_FUZZ_SEED:-}" ]; then seed_args=(-seed="$VN_FUZZ_SEED"); fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  work="$dir/corpus/$name"
  findings="$dir/findings/$name"
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  cp fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  echo "=== $t: ${seconds}s ==="
  if ! "$dir/fuzz/$t" "${seed_args[@]}" -max_total_time="$seconds" -max_len=32768 -timeout=20 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=1 "$work" >"$dir/$name.log" 2>&1; then
    tail -60 "$dir/$name.log"
    echo "$t: a finding, see $findings/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$dir/$name.log" | tr '\n' ' '
  echo
done
echo "all fuzz targets ran without a finding"
