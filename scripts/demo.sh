#!/usr/bin/env bash
# The library as a newcomer meets it: installs what is missing, builds the
# library and the vnsearch command into build/, prepares the small sample
# (one province) and builds its index, then runs a scripted search of each
# kind and prints every keystroke's answer and the results, and at the end
# a few lines about the index.
#   ./scripts/demo.sh
# Without node/npm or network for the sample, the builder fixture
# (tests/data/builder_fixture.jsonl) is indexed instead, and the demo says so.
# Each step prints one line; its commands' output goes to a log in build/,
# shown when the step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

cat <<'TEXT'
vnsearch demo: installs the packages it lacks (apt-get), builds
libvnsearch.so and the vnsearch command into build/, prepares the small
sample (one province, from npm) and indexes it into build/demo/, then runs
a scripted search of each kind. On a fresh machine it takes a few minutes
(up to 10), most of it installing packages; the compile is about two
minutes of one core. Run again, it takes seconds.
TEXT
echo

steps=6
step=0
started=0
# Starts step N's line; done_step ends it with the time it took.
begin() {
  step=$((step + 1))
  started=$SECONDS
  printf '[%d/%d] %s ... ' "$step" "$steps" "$1"
}
done_step() {
  echo "done, $((SECONDS - started)) s${1:+ ($1)}"
}
# Ends the line with the failure and the last lines of the step's log.
failed() {
  echo "FAILED"
  echo "--- last lines of $1:" >&2
  tail -40 "$1" >&2
  exit 1
}

mkdir -p build
begin "installing missing packages (scripts/install-deps.sh demo)"
deps_log=build/demo.deps.log
./scripts/install-deps.sh demo >"$deps_log" 2>&1 || failed "$deps_log"
done_step "$(grep -o '^installing for demo: [^(]*' "$deps_log" || echo "none missing")"

begin "configuring the build (cmake, build/demo.configure.log)"
cmake -S . -B build >build/demo.configure.log 2>&1 || failed build/demo.configure.log
done_step

begin "compiling libvnsearch.so and vnsearch (build/demo.build.log)"
cmake --build build -j"$(nproc)" --target vnsearch_tool >build/demo.build.log 2>&1 ||
  failed build/demo.build.log
done_step "build/libvnsearch.so, build/vnsearch"

tool=build/vnsearch
data=build/demo
mkdir -p "$data"

sample=china
begin "preparing the small sample (scripts/data/prepare.sh, $data/prepare.log)"
if command -v node >/dev/null && command -v npm >/dev/null &&
  ./scripts/data/prepare.sh small "$data/source" >"$data/prepare.log" 2>&1; then
  source_file=$data/source/china.jsonl
  index=$data/china
  done_step "one province in $data/source"
else
  sample=fixture
  source_file=tests/data/builder_fixture.jsonl
  index=$data/fixture
  echo "unavailable (needs node, npm and the npm registry; see $data/prepare.log)"
  echo "      indexing the builder fixture $source_file instead"
fi

begin "indexing $source_file (vnsearch build, $data/index.log)"
if [ "$sample" = china ]; then
  "$tool" build "$source_file" "$index" --config "$data/source/china.config.json" \
    --quiet >"$data/index.log" 2>&1 || failed "$data/index.log"
else
  "$tool" build "$source_file" "$index" --quiet >"$data/index.log" 2>&1 ||
    failed "$data/index.log"
fi
done_step "$index"

step=$((step + 1))
echo "[$step/$steps] scripted searches on $index: each command, then its answers"
# Prints the command, then runs it; outside input never reaches a shell.
run() {
  echo
  echo "\$ vnsearch $*"
  "$tool" "$@"
}

if [ "$sample" = china ]; then
  run search --index "$index" --type ada NX
  run search --index "$index" --type ada --area 640000 YC
  run search --index "$index" --type road --input pinyin --area 640104 WHJ
  run search --index "$index" --type road --input fullpinyin --area 640104 HUAJIE
  run search --index "$index" --type ada --input fullpinyin --area 640000 ZHONG
  run search --index "$index" --type road --input english --area 640100 WENH
  run search --index "$index" --type road --input hanzi 文化
  # The sample's Chinese-character index folds traditional characters:
  # typed 長城 finds 长城中路 and 长城东路, and 長城東路 their crossings.
  run search --index "$index" --type road --input hanzi 長城
  run search --index "$index" --type crossroad --road 長城東路 --area 640202
  run search --index "$index" --type poi --category 7 FHB
  run search --index "$index" --type tel --max 5 09513
  run search --index "$index" --type crossroad --road 文化街 --area 640104
  run nearby --index "$index" --lon 104.54 --lat 38.87 --category 7 --max 5
  run nearby --index "$index" --lon 104.54 --lat 38.87 --keyword 社区 --max 5
  run nearest --index "$index" --lon 104.54 --lat 38.87 --radius 3000 --max 5
else
  run search --index "$index" --type ada GD
  run search --index "$index" --type ada --area 440000 S
  run search --index "$index" --type road --input pinyin DSH
  run search --index "$index" --type road --input fullpinyin SANHUAN
  run search --index "$index" --type road --input english CHANG
  run search --index "$index" --type road --input hanzi 长街
  run search --index "$index" --type poi --category 1 --input english HOT
  run search --index "$index" --type tel 0106511
  run search --index "$index" --type crossroad --road 长安街 --area 110101
  run nearby --index "$index" --lon 116.41 --lat 39.91 --category 5
  run nearby --index "$index" --lon 116.41 --lat 39.91 --keyword 北京
  run nearest --index "$index" --lon 116.41 --lat 39.91 --radius 2000 --category 1
fi

# A few lines about the index: the builder's own summary, its size on
# disk, and what the structural check of every file says.
echo
echo "=== the index: $index ==="
grep -m1 '^built ' "$data/index.log" | sed 's/^/  /' || true
echo "  $(du -sh "$index" | cut -f1) on disk in $(find "$index" -type f | wc -l) files, from $source_file"
if "$tool" check "$index" >"$data/check.log" 2>&1; then
  echo "  vnsearch check: every file is sound in its structure ($data/check.log)"
else
  echo "  vnsearch check found faults: see $data/check.log"
fi

# An OpenStreetMap extract that a Debian package ships, imported and built
# (docs/importing-osm.md) and searched by English name.
osm=/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2
echo
if [ -r "$osm" ]; then
  echo "=== an OpenStreetMap extract: $osm ==="
  "$tool" import "$osm" "$data/oakland.jsonl" --config generic --quiet | sed 's/^/  /'
  "$tool" build "$data/oakland.jsonl" "$data/oakland" --config "$data/oakland.config.json" \
    --quiet >"$data/oakland.log" 2>&1 || failed "$data/oakland.log"
  run search --index "$data/oakland" --type road --input english WOOD
  run search --index "$data/oakland" --type crossroad --input english --road "Wood Street"
else
  echo "(apt-get install python-osmnx-doc to see an OpenStreetMap extract imported here)"
fi
echo
echo "Interactive keypad (Esc quits):"
echo "  build/vnsearch keypad --index $index --type road --input pinyin"
echo "  build/vnsearch keypad --index $index --type road --input fullpinyin"
