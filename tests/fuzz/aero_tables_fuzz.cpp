// An aerodynamic table file, read as a three-axis table (stored and body-axis rows) and as a
// four-axis table, then looked up across and beyond every axis.
#include <cmath>
#include <limits>

#include "aero/Lookup.h"
#include "fuzz_host.h"

namespace {

using Aerodynamics::Coefficients;

const char* const kFile = "Config/Fuzz_Aero.csv";

// Mach, angle of attack [deg] and the third axis (control surface [deg] or speedbrake [%]) at and
// between the shipped tables' axis values, far beyond them, and not numbers at all: the orbiter
// looks up whatever its state gives.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kMach[] = {-1, 0, 0.3, 0.95, 1.5, 3, 25, 1e9, kNaN, kInf, -kInf};
const double kAlpha[] = {-90, -10, 0, 5, 12.5, 40, 1e9, kNaN, kInf};
const double kThird[] = {-40, -10, 0, 10, 50, 100, kNaN, -kInf};
const double kSideslip[] = {0, 5, 1e9, kNaN};

volatile double sink = 0;

void Consume(const Coefficients& c) {
    sink = sink + c[0] + c[1] + c[2];
}

template <class Table>
void LookUp3(Table& table) {
    for (double m : kMach)
        for (double a : kAlpha)
            for (double s : kThird) Consume(table.GetValues(m, a, s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvex::testing::TestHost host;
    host.writeFile(kFile, orvex::fuzz::Text(data, size));
    for (bool asStored : {true, false}) {
        Aerodynamics::ThreeDLookup three;
        three.LoadFile(kFile, asStored);
        LookUp3(three);
    }
    Aerodynamics::FourDLookup four;
    four.LoadFile(kFile, false);
    for (double m : kMach)
        for (double a : kAlpha)
            for (double s : kThird)
                for (double b : kSideslip) Consume(four.GetValues(m, a, b, s));
    return 0;
}
