# Plot of bench/scale.sh's searches against the number of features: per
# search of the china sample, the worst median and p99 of any keyword
# length (warm keystrokes, microseconds) and of any keystroke from a cold
# page cache (new 4 KB pages), with the targets as dashed lines; every y
# axis logarithmic (a keystroke that reads no new page is drawn nowhere).
#   gnuplot -e "dat='search_scale.tsv'; searches='road-pinyin ...'; png='search_scale.png'" \
#     bench/search_scale.gp
set terminal pngcairo size 1200,900 font ",10"
set output png
set datafile separator "\t"
set logscale x
set xrange [150000:20000000]
set format x "%.0s%c"
set xlabel "features (national sample: 848,609)"
set grid
# Nine searches: a ninth colour and point besides gnuplot's eight.
set linetype 9 lc rgb "#8c564b" pt 10
set arrow 1 from 848609, graph 0 to 848609, graph 1 nohead dt 3 lc "gray40"
set multiplot layout 2,2 title "Keystrokes at scale: worst keyword length of each search (china sample and maps generated from it)"

set title "warm, median of the worst length"
set ylabel "microseconds"
set logscale y
set yrange [0.1:3000]  # room for the key above the lines
set key top left font ",9" maxrows 5
plot for [i = 1:words(searches)] dat using 1:(strcol(2) eq word(searches, i) ? $3 : NaN) \
     with linespoints lt i lw 2 title word(searches, i), \
     30 with lines dt 2 lc "black" title "target 30 us"

set title "warm, p99 of the worst length"
unset key
set yrange [*:*]
plot for [i = 1:words(searches)] dat using 1:(strcol(2) eq word(searches, i) ? $4 : NaN) \
     with linespoints lt i lw 2 title word(searches, i), \
     300 with lines dt 2 lc "black" title "target 300 us"

set title "cold (fresh process), median new pages of the worst keystroke"
set ylabel "new 4 KB pages"
plot for [i = 1:words(searches)] dat using 1:(strcol(2) eq word(searches, i) ? $5 : NaN) \
     with linespoints lt i lw 2 title word(searches, i), \
     4 with lines dt 2 lc "black" title "target 4"

set title "cold (fresh process), p99 new pages of the worst keystroke"
plot for [i = 1:words(searches)] dat using 1:(strcol(2) eq word(searches, i) ? $6 : NaN) \
     with linespoints lt i lw 2 title word(searches, i), \
     32 with lines dt 2 lc "black" title "target 32"
unset multiplot
