#!/usr/bin/env bash
# The builder and the searches at scale: sources of N features generated
# from the full national China sample (vnsearch synthesize, seed 1), each
# built with /usr/bin/time -v and then searched through libvnsearch.so:
#   warm    sample_bench, the library and the brute-force scan it is
#           checked against: median and p99 per search and keyword length;
#   cold    cold_bench `process` (a fresh process, the index dropped from
#           the page cache before each sequence): new 4 KB pages and cold
#           reads of the open, of each keystroke and of the page of 50;
#   memory  search_process's every-key run: its peak resident memory.
#
#   bench/scale.sh [OUTDIR] [N ...]     # default build-bench-rel/scale,
#                                       # 100000 1000000 5000000 20000000
#
# N is a number of features or `national`, the national sample itself
# (VN_SCALE_SAMPLE's directory when it holds china-index/, else built into
# OUTDIR/national; its world sample is measured too when it is there).
#
# Written to OUTDIR (a size measured again replaces its rows):
#   scale.tsv   the build: features, wall s, CPU s, peak kB, index bytes,
#               outcome (built, refused, or reused when no time is known)
#   warm.tsv    per map, sample, search and keyword length ("all": every
#               keystroke): keystrokes, median and p99 in us, reads per key,
#               the share of keystrokes whose next characters and count
#               equal the scan's, and how many keystrokes were compared
#   cold.tsv    per map, sample, search and step (open, key N, page of 50,
#               search: the whole sequence): sequences, then median, p99 and
#               largest of cold reads, read calls and new pages
#   memory.tsv  per map and sample: search_process's peak resident kB
#               (/usr/bin/time), keystrokes typed, pages of 200 read
#   summary.md  the tables of bench/scale_summary.sh: per map and search the
#               worst keyword length warm and cold, and the maps side by side
#   LABEL/      per map (mN or national): the Markdown tables of sample_bench
#               (keystroke-LABEL.md) and cold_bench (cold-SAMPLE.md) and the
#               programs' whole output
# and the plots docs/build_scale.png (bench/scale.gp, the builds) and
# docs/search_scale.png (bench/search_scale.gp, the searches).
#
# Environment:
#   VN_SCALE_SAMPLE     the national china.jsonl (default
#                       build-sample-full/china.jsonl; china.config.json
#                       beside it)
#   VN_SCALE_JOBS       build jobs (default 8); VN_SCALE_MEMORY the budget
#   VN_SCALE_REUSE=DIR  maps built before: DIR/mN (DIR/national) holding
#                       china.jsonl, china.config.json and china-index/ (and
#                       time.txt, the build's /usr/bin/time -v, for
#                       scale.tsv) is searched as it is, not built nor
#                       deleted: figures redone without a build
#   VN_SCALE_KEEP=1     keep the indexes built here (default: deleted once
#                       measured)
#   VN_SCALE_FIGURES    what is measured past the build (default
#                       "warm cold memory"; empty: the build alone)
#   VN_SCALE_SEQUENCES  keyword sequences per search (default 400), warm
#                       and cold
#   VN_SCALE_CHECKED    on maps of more than VN_SCALE_CHECK_ALL features
#                       (default 2000000), the sequences the brute force
#                       types (default 100, after a warm-up of 2): at 12 M
#                       its scan takes up to a third of a second a
#                       keystroke. The library types every sequence and its
#                       answers to those are compared
# sample_bench and cold_bench hold the cases drawn from the whole source in
# memory: about 8 GB at 12 M features, so run one such size at a time.
#   VN_SCALE_TIMED      command prefix of the timed run (sample_bench), such
#                       as "taskset -c 13" on a machine shared with others
#   VN_SCALE_UNTIMED    command prefix of the others (builds, cold_bench,
#                       search_process)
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
reuse=${VN_SCALE_REUSE:-}
figures=${VN_SCALE_FIGURES-warm cold memory}
sequences=${VN_SCALE_SEQUENCES:-400}
checked=${VN_SCALE_CHECKED:-100}
checkAll=${VN_SCALE_CHECK_ALL:-2000000}
read -r -a timed <<<"${VN_SCALE_TIMED:-}"
read -r -a untimed <<<"${VN_SCALE_UNTIMED:-}"
mkdir -p "$out"
out=$(cd "$out" && pwd)

targets=(vnsearch_tool)
[ -z "$figures" ] || targets+=(sample_bench cold_bench search_process)
bench=()
[ -z "$figures" ] || bench=(-DVN_BUILD_BENCH=ON)
cmake -S "$root" -B "$build" "${bench[@]}" -DVN_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null
tool=$build/vnsearch

has() { [[ " $figures " == *" $1 "* ]]; }

# Appends `rows` (a file) to the TSV `tsv` with the header `header`, the
# rows of map `label` (column 2) there before taken out.
put() {
  local tsv=$1 header=$2 label=$3 rows=$4
  [ -f "$tsv" ] || printf '%s\n' "$header" >"$tsv"
  awk -F'\t' -v l="$label" 'NR == 1 || $2 != l' "$tsv" >"$tsv.new"
  cat "$rows" >>"$tsv.new"
  mv "$tsv.new" "$tsv"
}

# The build's row of scale.tsv from /usr/bin/time -v's file.
build_row() {  # features time-file index-dir outcome
  local n=$1 time=$2 dir=$3 outcome=$4 wall='' cpu='' peak='' bytes=0
  if [ -f "$time" ] && [ -s "$time" ]; then
    wall=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$time")
    cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$time")
    peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$time")
  elif [ "$outcome" = built ]; then
    outcome=reused
  fi
  [ ! -d "$dir" ] || bytes=$(du -cb "$dir"/* | tail -1 | cut -f1)
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$wall" "$cpu" "$peak" "$bytes" "$outcome"
}

tsv=$out/scale.tsv
[ -f "$tsv" ] || printf 'features\twall_s\tcpu_s\tpeak_kb\tindex_bytes\toutcome\n' >"$tsv"

# The national sample's features: the lines of its source but the areas.
count_features() {
  [ "$label" != national ] || features=$(grep -vc '"type":"area"' "$map/china.jsonl")
}

# Sets `map` (a directory holding china.jsonl, china.config.json and
# china-index/), `label`, `features` and `built` (indexes to delete after);
# builds what is missing, appending the build's row to scale.tsv. False
# when the build refused the source.
prepare() {
  local n=$1
  built=()
  label=m$n features=$n
  [ "$n" != national ] || label=national
  if [ -n "$reuse" ] && [ -d "$reuse/$label/china-index" ]; then
    map=$reuse/$label
    count_features
    awk -F'\t' -v n="$features" '$1 == n {found = 1} END {exit !found}' "$tsv" ||
      build_row "$features" "$map/time.txt" "$map/china-index" built | tee -a "$tsv"
    return 0
  fi
  if [ "$n" = national ] && [ -d "$(dirname "$sample")/china-index" ]; then
    map=$(dirname "$sample")  # bench/run.sh's layout: the build's time in china-build.time
    count_features
    awk -F'\t' -v n="$features" '$1 == n {found = 1} END {exit !found}' "$tsv" ||
      build_row "$features" "$map/china-build.time" "$map/china-index" built | tee -a "$tsv"
    return 0
  fi
  map=$out/$label
  mkdir -p "$map"
  local s sources=(china)
  if [ "$n" = national ]; then
    ln -sfn "$sample" "$map/china.jsonl"
    [ ! -f "$(dirname "$sample")/world.jsonl" ] || sources+=(world)
    for s in "${sources[@]}"; do
      ln -sfn "$(dirname "$sample")/$s.jsonl" "$map/$s.jsonl"
      cp "$(dirname "$sample")/$s.config.json" "$map/"
    done
  else
    [ -f "$map/china.jsonl" ] || "$tool" synthesize "$sample" "$n" "$map/china.jsonl" --seed 1
    cp "$config" "$map/china.config.json"
  fi
  count_features
  local outcome=built
  for s in "${sources[@]}"; do
    rm -rf "$map/$s-index"
    built+=("$map/$s-index")
    local timefile=$map/time.txt
    [ "$s" = china ] || timefile=$map/$s-time.txt
    "${untimed[@]}" /usr/bin/time -v -o "$timefile" "$tool" build "$map/$s.jsonl" "$map/$s-index" \
      --config "$map/$s.config.json" --jobs "$jobs" "${memory[@]}" >"$map/build-$s.log" 2>&1 ||
      outcome=refused
    if [ "$s" = china ]; then
      build_row "$features" "$timefile" "$map/china-index" "$outcome" | tee -a "$tsv"
      builds=$((builds + 1))
      [ "$outcome" = built ] || { tail -2 "$map/build-$s.log"; return 1; }
    fi
  done
}

# Warm keystrokes: sample_bench's library and brute-force scan.
warm() {
  local dir=$1 env=(VN_BENCH_SAMPLE="$map" VN_BENCH_INDEX="$map" VN_BENCH_LABEL="$label"
    VN_BENCH_OUT="$dir" VN_BENCH_SEQUENCES="$sequences")
  [ "$features" -le "$checkAll" ] || env+=(VN_BENCH_CHECKED="$checked" VN_BENCH_WARMUP=2)
  env "${env[@]}" "${timed[@]}" "$build/bench/sample_bench" \
    --benchmark_filter='^keystroke/.*/(vnsearch|brute)/' >"$dir/sample_bench.txt" 2>&1
  # Exactness per search from the first table of keystroke-LABEL.md, then
  # a row per keyword length from length-case-LABEL.txt.
  awk -F' [|] ' -v OFS='\t' -v n="$features" -v l="$label" -v q="$sequences" '
    FILENAME ~ /keystroke-/ && NF == 15 && $4 ~ /^[0-9.]+$/ {
      e = $7; next_ = e; sub(/^next /, "", next_); sub(/ %.*/, "", next_)
      count = e; sub(/.*count /, "", count); sub(/ %.*/, "", count)
      compared = $3; if (e ~ /of the first/) { compared = e; sub(/.*first /, "", compared); sub(/ keys.*/, "", compared) }
      if (e == "not compared") next_ = count = compared = ""
      s = substr($1, 3); k = s SUBSEP $2
      exact[k] = next_ OFS count OFS compared
      all[k] = n OFS l OFS s OFS $2 OFS "all" OFS $3 OFS $4 OFS $5 OFS $6
      order[++searches] = k
      next
    }
    FILENAME ~ /length-case-/ && !/^#/ {
      k = $1 SUBSEP $2
      rows[k] = rows[k] n OFS l OFS $1 OFS $2 OFS $3 OFS $4 OFS $5 OFS $6 OFS "" OFS exact[k] OFS q "\n"
    }
    END {
      for (i = 1; i <= searches; ++i) {
        k = order[i]
        printf "%s", rows[k]
        print all[k], exact[k], q
      }
    }' "$dir/keystroke-$label.md" FS=' ' "$dir/length-case-$label.txt" >"$dir/warm.rows"
  put "$out/warm.tsv" "$(printf 'features\tlabel\tsample\tsearch\tlength\tkeystrokes\tmedian_us\tp99_us\treads_per_key\texact_next_pct\texact_count_pct\tcompared_keystrokes\tsequences')" "$label" "$dir/warm.rows"
}

# Cold reads: cold_bench `process`, each sample of the map.
cold() {
  local dir=$1 s
  : >"$dir/cold.rows"
  for s in china world; do
    [ -d "$map/$s-index" ] && [ -f "$map/$s.jsonl" ] || continue
    "${untimed[@]}" "$build/bench/cold_bench" "$map" "$map" "$sequences" process "$s" \
      >"$dir/cold-$s.md"
    awk -F' [|] ' -v OFS='\t' -v n="$features" -v l="$label" -v q="$sequences" '
      /^## / { split($0, w, " "); s = w[2]; search = w[4]; next }
      NF == 8 && $2 ~ /^[0-9]+$/ {
        row = n OFS l OFS s OFS search OFS substr($1, 3) OFS $2
        for (f = 3; f <= 5; ++f) { split($f, v, " / "); row = row OFS v[1] OFS v[2] OFS v[3] }
        print row, q
      }' "$dir/cold-$s.md" >>"$dir/cold.rows"
  done
  put "$out/cold.tsv" "$(printf 'features\tlabel\tsample\tsearch\tstep\tn\tcold_median\tcold_p99\tcold_max\tcalls_median\tcalls_p99\tcalls_max\tpages_median\tpages_p99\tpages_max\tsequences')" "$label" "$dir/cold.rows"
}

# Peak resident memory of a process that only searches, a page of 200
# read after every keystroke of the keywords sample_bench typed.
memory_figures() {
  local dir=$1 s
  : >"$dir/memory.rows"
  for s in china world; do
    [ -f "$dir/keys-$label-$s.txt" ] && [ -d "$map/$s-index" ] || continue
    "${untimed[@]}" /usr/bin/time -v -o "$dir/time-process-$s.txt" "$build/bench/search_process" \
      "$map/$s-index" "$dir/keys-$label-$s.txt" "$s" every-key >"$dir/process-$s.txt"
    local peak typed pages
    peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$dir/time-process-$s.txt")
    typed=$(sed -n 's/^typed \([0-9]*\) keystrokes.*/\1/p' "$dir/process-$s.txt")
    pages=$(sed -n 's/.*read \([0-9]*\) pages.*/\1/p' "$dir/process-$s.txt")
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$features" "$label" "$s" "$peak" "$typed" "$pages" >>"$dir/memory.rows"
  done
  put "$out/memory.tsv" "$(printf 'features\tlabel\tsample\tpeak_kb\tkeystrokes\tpages')" "$label" "$dir/memory.rows"
}

builds=0  # sizes built in this run, for the build's plot
for n in "${sizes[@]}"; do
  prepare "$n" || continue
  dir=$out/$label
  mkdir -p "$dir"
  if has warm; then warm "$dir"; fi
  if has cold; then cold "$dir"; fi
  if has memory; then memory_figures "$dir"; fi
  [ "${VN_SCALE_KEEP:-0}" = 1 ] || [ ${#built[@]} -eq 0 ] || rm -rf "${built[@]}"
done

# The plot's data: per map and search of the china sample, the worst
# median and p99 of any keyword length (warm, us) and of any keystroke
# (cold, new pages), one block per search in order of features.
plot_data() {
  awk -F'\t' -v OFS='\t' -v warm="$out/warm.tsv" '
    FNR == 1 || $3 != "china" { next }
    FILENAME == warm && $5 != "all" {
      k = $1 OFS $4; seen[k] = 1
      if (!(k in wm) || $7 + 0 > wm[k]) wm[k] = $7 + 0
      if (!(k in wp) || $8 + 0 > wp[k]) wp[k] = $8 + 0
    }
    FILENAME != warm && $5 ~ /^key / {
      k = $1 OFS $4; seen[k] = 1
      if (!(k in cm) || $13 + 0 > cm[k]) cm[k] = $13 + 0
      if (!(k in cp) || $14 + 0 > cp[k]) cp[k] = $14 + 0
    }
    END {
      for (k in seen)
        print k, (k in wm ? wm[k] : "NaN"), (k in wp ? wp[k] : "NaN"), (k in cm ? cm[k] : "NaN"),
          (k in cp ? cp[k] : "NaN")
    }' "$out/warm.tsv" "$out/cold.tsv" | sort -t$'\t' -k2,2 -k1,1n
}

[ ! -f "$out/warm.tsv" ] && [ ! -f "$out/cold.tsv" ] ||
  "$root/bench/scale_summary.sh" "$out" >"$out/summary.md"

if command -v gnuplot >/dev/null; then
  # A plot of builds made here only: reused maps may have been built with
  # other jobs. (One built size alone gives gnuplot no range to plot.)
  [ "$builds" -eq 0 ] ||
    gnuplot -e "tsv='$tsv'; png='$root/docs/build_scale.png'; jobs=$jobs" "$root/bench/scale.gp" ||
    echo "no plot of the builds" >&2
  if [ -f "$out/warm.tsv" ] && [ -f "$out/cold.tsv" ]; then
    plot_data >"$out/search_scale.tsv"
    searches=$(cut -f2 "$out/search_scale.tsv" | uniq | tr '\n' ' ')
    gnuplot -e "dat='$out/search_scale.tsv'; searches='$searches'; png='$root/docs/search_scale.png'" \
      "$root/bench/search_scale.gp"
  fi
fi
