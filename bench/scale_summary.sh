#!/usr/bin/env bash
# The Markdown tables of bench/scale.sh's searches, one per map, from the
# TSVs it wrote: per search, the worst median and p99 of any keyword
# length (warm, microseconds; the length in brackets) with the exactness
# against the brute-force scan, the worst median and p99 of any keystroke
# from a cold page cache (new 4 KB pages and cold reads; the key in
# brackets), the page of 50 and the open, and the search process's peak
# memory; then the maps side by side, and per map which targets are met.
#
#   bench/scale_summary.sh OUTDIR > OUTDIR/summary.md
set -euo pipefail
out=${1:?usage: scale_summary.sh OUTDIR}
awk -F'\t' '
  function worst(table, k, value, where) {
    if (!((k, table) in best) || value + 0 > best[k, table] + 0) {
      best[k, table] = value
      at[k, table] = where
    }
  }
  FNR == 1 { next }
  FILENAME ~ /warm[.]tsv$/ {
    k = $2 SUBSEP $3 SUBSEP $4
    if (!(k in known)) { known[k] = 1; order[++n] = k }
    if (!($2 in features)) { features[$2] = $1; maps[++m] = $2 }
    if ($5 == "all") {
      exact[k] = $10 == "" ? "not compared" : $10 " %, " $11 " % of " $12
      keys[k] = $6
    } else {
      worst("wm", k, $7, $5)
      worst("wp", k, $8, $5)
    }
  }
  FILENAME ~ /cold[.]tsv$/ {
    k = $2 SUBSEP $3 SUBSEP $4
    if (!(k in known)) { known[k] = 1; order[++n] = k }
    if (!($2 in features)) { features[$2] = $1; maps[++m] = $2 }
    if ($5 ~ /^key /) {
      key = $5; sub(/^key /, "", key)
      worst("cm", k, $13, key)
      worst("cp", k, $14, key)
      worst("rm", k, $7, key)
      worst("rp", k, $8, key)
    } else if ($5 == "page of 50") {
      page[k] = $13 " / " $14 "; " $7 " / " $8
      pageP99[k] = $14
      pageReadsP99[k] = $8
    } else if ($5 == "open") {
      open[k] = $13 " / " $15 "; " $7 " / " $9
      openMedian[k] = $13
      openReads[k] = $7
    }
    sequences[$2, $3] = $16
  }
  FILENAME ~ /memory[.]tsv$/ {
    memory[$2] = memory[$2] sprintf("%s %.1f MB (%d keystrokes); ", $3, $4 / 1024, $5)
    peak[$2, $3] = $4 / 1024
    samples[$2] = samples[$2] " " $3
  }
  function cell(t, k) {
    if (!((k, t) in best)) return "–"
    return sprintf(t ~ /^w/ ? "%.1f (%s)" : "%d (%s)", best[k, t], at[k, t])
  }
  # The searches of `map` over `limit` in table `t` (or in `values`, by
  # search), each with its value and where: "met" when none is.
  function over(map, t, limit, values, unit,   j, k, p, text, v) {
    text = ""
    for (j = 1; j <= n; ++j) {
      k = order[j]
      split(k, p, SUBSEP)
      if (p[1] != map) continue
      if (t != "") {
        if (!((k, t) in best) || best[k, t] + 0 <= limit) continue
        v = sprintf(t ~ /^w/ ? "%.1f" : "%d", best[k, t]) unit " (" at[k, t] ")"
      } else {
        if (!(k in values) || values[k] + 0 <= limit) continue
        v = values[k] unit
      }
      text = text (text == "" ? "" : ", ") p[2] " " p[3] " " v
    }
    return text == "" ? "met" : text
  }
  END {
    for (i = 2; i <= m; ++i)  # the maps by their number of features
      for (j = i; j > 1 && features[maps[j]] + 0 < features[maps[j - 1]] + 0; --j) {
        t = maps[j]; maps[j] = maps[j - 1]; maps[j - 1] = t
      }
    for (i = 1; i <= m; ++i) {
      map = maps[i]
      printf "**%s** (%s features)", map, features[map]
      mem = memory[map]
      sub(/; $/, "", mem)
      if (mem != "") printf "; search_process every-key, peak resident: %s", mem
      printf "\n\n| search | keystrokes | warm median µs (length) | warm p99 µs (length) | exact: next, count of keystrokes | cold: new pages median (key) | p99 (key) | cold reads median (key) | p99 (key) | page of 50: new pages median / p99; cold reads median / p99 | open: new pages median / max; cold reads median / max |\n"
      printf "|---|--:|--:|--:|---|--:|--:|--:|--:|--:|--:|\n"
      for (j = 1; j <= n; ++j) {
        split(order[j], p, SUBSEP)
        if (p[1] != map) continue
        k = order[j]
        printf "| %s %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", p[2], p[3],
          k in keys ? keys[k] : "–", cell("wm", k), cell("wp", k),
          k in exact ? exact[k] : "–", cell("cm", k), cell("cp", k), cell("rm", k), cell("rp", k),
          k in page ? page[k] : "–", k in open ? open[k] : "–"
      }
      printf "\n"
    }
    # Across the maps: the warm worst of each search, and the largest map
    # over the national sample.
    big = ""
    for (i = 1; i <= m; ++i)
      if (maps[i] != "national" && (big == "" || features[maps[i]] + 0 > features[big] + 0)) big = maps[i]
    printf "Warm, worst median / p99 of any keyword length (µs), every map"
    if (big != "") printf "; the last columns %s over national", big
    printf ":\n\n| search |"
    for (i = 1; i <= m; ++i) printf " %s |", maps[i]
    if (big != "") printf " ×median | ×p99 |"
    printf "\n|---|"
    for (i = 1; i <= m + (big != "" ? 2 : 0); ++i) printf "--:|"
    printf "\n"
    for (j = 1; j <= n; ++j) {
      split(order[j], p, SUBSEP)
      name = p[2] SUBSEP p[3]
      if (name in done) continue
      done[name] = 1
      printf "| %s %s |", p[2], p[3]
      for (i = 1; i <= m; ++i) {
        k = maps[i] SUBSEP name
        if ((k, "wm") in best) printf " %.1f / %.1f |", best[k, "wm"], best[k, "wp"]
        else printf " – |"
      }
      if (big != "") {
        a = "national" SUBSEP name; b = big SUBSEP name
        if ((a, "wm") in best && (b, "wm") in best && best[a, "wm"] > 0 && best[a, "wp"] > 0)
          printf " %.2f | %.2f |", best[b, "wm"] / best[a, "wm"], best[b, "wp"] / best[a, "wp"]
        else printf " – | – |"
      }
      printf "\n"
    }
    printf "\nTargets, per map: met, or the searches that miss them with their worst value (the keyword length or key in brackets):\n\n"
    printf "| target |"
    for (i = 1; i <= m; ++i) printf " %s |", maps[i]
    printf "\n|---|"
    for (i = 1; i <= m; ++i) printf "---|"
    printf "\n"
    split("wm:30: µs:warm median <= 30 µs at every length|wp:300: µs:warm p99 <= 300 µs at every length|cm:4::cold keystroke median <= 4 new pages|cp:32::cold keystroke p99 <= 32 new pages|page:64::page of 50 p99 <= 64 new pages|open:10::open <= 10 new pages (median)|rm:4::keystroke median <= 4 cold reads|rp:32::keystroke p99 <= 32 cold reads|pageReads:64::page of 50 p99 <= 64 cold reads|openReads:10::open <= 10 cold reads (median)", targets, "|")
    for (t = 1; t in targets; ++t) {
      split(targets[t], f, ":")
      printf "| %s |", f[4]
      for (i = 1; i <= m; ++i) {
        if (f[1] == "page") cellText = over(maps[i], "", f[2], pageP99, f[3])
        else if (f[1] == "open") cellText = over(maps[i], "", f[2], openMedian, f[3])
        else if (f[1] == "pageReads") cellText = over(maps[i], "", f[2], pageReadsP99, f[3])
        else if (f[1] == "openReads") cellText = over(maps[i], "", f[2], openReads, f[3])
        else cellText = over(maps[i], f[1], f[2], none, f[3])
        printf " %s |", cellText
      }
      printf "\n"
    }
    printf "| search process peak <= 16 MB |"
    for (i = 1; i <= m; ++i) {
      cellText = ""
      ns = split(samples[maps[i]], ss, " ")
      for (j = 1; j <= ns; ++j)
        cellText = cellText (cellText == "" ? "" : ", ") sprintf("%s %.1f MB %s", ss[j], peak[maps[i], ss[j]], peak[maps[i], ss[j]] <= 16 ? "met" : "missed")
      printf " %s |", cellText == "" ? "–" : cellText
    }
    printf "\n"
  }' $(for f in warm cold memory; do [ ! -f "$out/$f.tsv" ] || echo "$out/$f.tsv"; done)
