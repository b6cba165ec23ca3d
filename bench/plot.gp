# Keystroke latency against keyword length: this library and the
# alternatives asked the same question, one panel per sample. Run by
# bench/run.sh:
#   gnuplot -e "dat='OUT/length-LABEL.dat'; png='docs/keystroke_latency.png'" bench/plot.gp
set terminal pngcairo size 1000,420 font ",10"
set output png
set multiplot layout 1,2
set logscale y
set xlabel "keyword length (keys)"
set ylabel "median latency per keystroke (µs)"
set key top right
set grid ytics
do for [i=0:1] {
  set title (i == 0 ? "china" : "world")
  plot dat index i using 1:2 with linespoints title "vnsearch", \
       dat index i using 1:3 with linespoints title "brute-force scan", \
       dat index i using 1:5 with linespoints title "incremental filter", \
       dat index i using 1:4 with linespoints title "SQLite FTS5 trigram"
}
unset multiplot
