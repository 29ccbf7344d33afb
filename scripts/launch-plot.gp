# Altitude, speed, acceleration and dynamic pressure of a launch trace against mission elapsed time.
#   gnuplot -e "trace='run/launch/trace.csv'; output='run/launch/launch.png'" scripts/launch-plot.gp
# The trace is the runner's CSV with the orbiter's columns (met_s is empty until the launch time is
# known; those rows are left out).
if (!exists("trace")) trace = "run/launch/trace.csv"
if (!exists("output")) output = "run/launch/launch.png"

set datafile separator ","
set terminal pngcairo size 1200,1400 font "Liberation Sans,11"
set output output
set multiplot layout 4,1 title "Launch: ".trace
set grid
set key top left
set xrange [-10:*]
set lmargin 12

set ylabel "altitude [km]"
plot trace using "met_s":(column("altitude_m")/1000.0) with lines lw 2 title "altitude"

set ylabel "speed [m/s]"
plot trace using "met_s":"inertial_speed_m_s" with lines lw 2 title "inertial", \
     ""    using "met_s":"relative_speed_m_s" with lines lw 2 title "relative to the surface"

set ylabel "acceleration [g]"
plot trace using "met_s":"acceleration_g" with lines lw 2 title "sensed acceleration"

set ylabel "dynamic pressure [kPa]"
set xlabel "mission elapsed time [s]"
plot trace using "met_s":(column("dynamic_pressure_pa")/1000.0) with lines lw 2 title "dynamic pressure"

unset multiplot
