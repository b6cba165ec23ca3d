# Plot of bench/scale.sh: wall clock and peak memory of a build against the
# number of features (built sizes only).
#   gnuplot -e "tsv='scale.tsv'; png='build_scale.png'; jobs=8" bench/scale.gp
set terminal pngcairo size 900,480 font ",11"
set output png
set datafile separator "\t"
set logscale xy
set logscale y2
set xrange [50000:30000000]
set format x "%.0s%c"
set xlabel "features"
set ylabel "seconds"
set y2label "peak memory (MB)"
set ytics nomirror
set y2tics
set key top left
set grid
if (!exists("jobs")) jobs = 8
set title sprintf("vnsearch build, %d jobs, default budget; sources generated from the national China sample", jobs)
plot tsv every ::1 using 1:(strcol(6) eq "built" ? $2 : NaN) with linespoints lw 2 title "wall clock", \
     tsv every ::1 using 1:(strcol(6) eq "built" ? $3 : NaN) with linespoints lw 2 title "CPU time", \
     tsv every ::1 using 1:(strcol(6) eq "built" ? $4 / 1024 : NaN) axes x1y2 with linespoints lw 2 dt 2 title "peak memory"
