#!/bin/sh
# Regenerates data/Config/Orvex_Density.csv, the air density table of the orbiter's entry guidance,
# from the host's own atmosphere (US Standard Atmosphere 1976, host/physics/earth.cpp), so that
# guidance and the flight physics agree: "altitude_m density_kg_m3" every 500 m from 0 to 200 km.
#   scripts/make_density_table.sh [build-dir]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target orvex_density_table
"$build/host/physics/orvex_density_table" 200 500 > "$root/data/Config/Orvex_Density.csv"
