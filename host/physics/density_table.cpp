// Prints the host atmosphere's density profile in the form the orbiter's entry guidance reads
// from Config/Orvex_Density.csv: "altitude_m density_kg_m3" per line, altitude ascending.
//
//   orvex_density_table [top_km] [step_m] > data/Config/Orvex_Density.csv
#include <cstdio>
#include <cstdlib>

#include "physics/earth.h"

int main(int argc, char** argv) {
    const double top = argc > 1 ? std::atof(argv[1]) * 1000.0 : 200000.0;
    const double step = argc > 2 ? std::atof(argv[2]) : 500.0;
    if (!(top > 0) || !(step > 0)) {
        std::fprintf(stderr, "usage: orvex_density_table [top_km > 0] [step_m > 0]\n");
        return 2;
    }
    for (double z = 0; z <= top + 1e-6; z += step)
        std::printf("%.1f %.10e\n", z, orvex::host::physics::earth::atmosphere(z).rho);
    return 0;
}
