#include "earth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvex::host::physics::earth {

const MATRIX3 kObliquityMatrix = [] {
    const double c = std::cos(kObliquity), s = std::sin(kObliquity);
    return _M(1, 0, 0, 0, c, -s, 0, s, c);
}();

double rotationAngle(double mjd) {
    // Greenwich mean sidereal angle; whole days split off first to keep the fraction exact.
    const double d = mjd - 51544.5;
    const double whole = std::floor(d);
    const double frac = d - whole;
    double deg = 280.46061837 + 360.0 * frac + 0.98564736629 * whole + 0.98564736629 * frac;
    deg = std::fmod(deg, 360.0);
    if (deg < 0) deg += 360.0;
    return deg * RAD;
}

MATRIX3 planetMatrix(double angle) {
    // A point at longitude l ends at equatorial longitude l + angle.
    const double c = std::cos(angle), s = std::sin(angle);
    const MATRIX3 spin = _M(c, 0, -s, 0, 1, 0, s, 0, c);
    return mul(obliquityMatrix(), spin);
}

// d/dt of (cos a, 0, sin a) is (-sin a, 0, cos a) = crossp((0, -1, 0), r): the vector points along
// -axis in crossp terms.
const VECTOR3 kRotationVector = mul(obliquityMatrix(), _V(0, -kRotationRate, 0));

VECTOR3 equToLocal(double lng, double lat, double rad) {
    const double cl = std::cos(lat);
    return _V(rad * cl * std::cos(lng), rad * std::sin(lat), rad * cl * std::sin(lng));
}

void localToEqu(const VECTOR3& loc, double& lng, double& lat, double& rad) {
    rad = length(loc);
    if (rad <= 0.0) {
        lng = lat = 0.0;
        return;
    }
    lat = std::asin(std::clamp(loc.y / rad, -1.0, 1.0));
    lng = std::atan2(loc.z, loc.x);
}

MATRIX3 horizonAxesLocal(double lng, double lat) {
    const double cl = std::cos(lat), sl = std::sin(lat), cn = std::cos(lng), sn = std::sin(lng);
    const VECTOR3 up{cl * cn, sl, cl * sn};
    const VECTOR3 north{-sl * cn, cl, -sl * sn};
    const VECTOR3 east = crossp(up, north);  // (-sin lng, 0, cos lng)
    return _M(east.x, up.x, north.x, east.y, up.y, north.y, east.z, up.z, north.z);
}

VECTOR3 sunPosition(double mjd) {
    const double n = mjd - 51544.5;
    const double L = (280.460 + 0.9856474 * n) * RAD;
    const double g = (357.528 + 0.9856003 * n) * RAD;
    const double lambda = L + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * RAD;
    const double r = (1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2 * g)) * kAU;
    return _V(r * std::cos(lambda), 0.0, r * std::sin(lambda));
}

namespace {

constexpr double kR = 287.05287;   // [J/(kg K)] specific gas constant of air
constexpr double kG0 = 9.80665;    // [m/s^2]
constexpr double kR0 = 6356766.0;  // [m] radius for geopotential altitude
constexpr double kGamma = 1.4;

struct Layer {
    double H;      // [m] geopotential base
    double lapse;  // [K/m]
};
constexpr std::array<Layer, 7> kLayers{{{0, -6.5e-3},
                                        {11000, 0},
                                        {20000, 1.0e-3},
                                        {32000, 2.8e-3},
                                        {47000, 0},
                                        {51000, -2.8e-3},
                                        {71000, -2.0e-3}}};
constexpr double kTopH = 84852.0;  // geopotential top of the lower atmosphere (86 km geometric)

double layerTop(std::size_t i) {
    return i + 1 < kLayers.size() ? kLayers[i + 1].H : kTopH;
}

// Temperature and pressure of a layer at a height h [m] above its base, from those at the base.
void climb(std::size_t i, double h, double& T, double& p) {
    const double a = kLayers[i].lapse;
    if (a == 0.0) {
        p *= std::exp(-kG0 * h / (kR * T));
    } else {
        const double T1 = T + a * h;
        p *= std::pow(T1 / T, -kG0 / (a * kR));
        T = T1;
    }
}

// Temperature and pressure at each layer's base. The layers below a point are crossed whole,
// the same way for every point above them, so they are crossed once: from these, a point takes
// the one step through its own layer, with the same numbers as the whole climb from sea level.
struct LayerBase {
    double T, p;
};
const std::array<LayerBase, kLayers.size()> kLayerBases = [] {
    // Read through volatile, so that the library works the chain out at run time as it does for
    // every point, rather than the compiler folding it with a rounding of its own.
    volatile double seaT = 288.15, seaP = kSeaLevelPressure;
    std::array<LayerBase, kLayers.size()> b{};
    double T = seaT, p = seaP;
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
        b[i] = {T, p};
        climb(i, layerTop(i) - kLayers[i].H, T, p);
    }
    return b;
}();

ATMPARAM lower(double z) {
    const double H = kR0 * z / (kR0 + z);
    std::size_t i = 0;
    while (i + 1 < kLayers.size() && H > layerTop(i)) ++i;  // the first layer whose top is not below
    double T = kLayerBases[i].T, p = kLayerBases[i].p;
    climb(i, std::min(H, layerTop(i)) - kLayers[i].H, T, p);
    return ATMPARAM{T, p, p / (kR * T)};
}

// Upper atmosphere, from the tables of the U.S. Standard Atmosphere 1976 (NOAA, NASA, USAF;
// geometric altitude): altitude [m], T [K], p [Pa], rho [kg/m^3]. Rows every 50 km from 300 km
// on, where oxygen gives way to helium and the density's scale height grows from 60 to 220 km:
// across a wider gap the interpolation is off by up to a factor of two.
struct Node {
    double z, T, lnp, lnrho;
};
constexpr int kUpperNodes = 23;

struct Upper {
    std::array<Node, kUpperNodes> n;
    std::array<double, kUpperNodes> dT, dp, dr;  // slopes for Hermite interpolation

    Upper() {
        const ATMPARAM a86 = lower(86000.0);
        const double tab[kUpperNodes][4] = {
            {86000, a86.T, a86.p, a86.rho},         {90000, 186.87, 0.18359, 3.416e-6},
            {100000, 195.08, 0.032011, 5.604e-7},   {110000, 240.00, 7.1042e-3, 9.708e-8},
            {120000, 360.00, 2.5382e-3, 2.222e-8},  {130000, 469.27, 1.2505e-3, 8.152e-9},
            {150000, 634.39, 4.5422e-4, 2.076e-9},  {200000, 854.56, 8.4736e-5, 2.541e-10},
            {300000, 976.01, 8.7704e-6, 1.916e-11}, {350000, 990.06, 3.4498e-6, 7.014e-12},
            {400000, 995.83, 1.4518e-6, 2.803e-12}, {450000, 998.22, 6.4468e-7, 1.184e-12},
            {500000, 999.24, 3.0236e-7, 5.215e-13}, {550000, 999.67, 1.5138e-7, 2.384e-13},
            {600000, 999.85, 8.2130e-8, 1.137e-13}, {650000, 999.93, 4.8865e-8, 5.712e-14},
            {700000, 999.97, 3.1908e-8, 3.070e-14}, {750000, 999.99, 2.2599e-8, 1.788e-14},
            {800000, 999.99, 1.7036e-8, 1.136e-14}, {850000, 1000.0, 1.3415e-8, 7.824e-15},
            {900000, 1000.0, 1.0873e-8, 5.759e-15}, {950000, 1000.0, 8.9816e-9, 4.453e-15},
            {1000000, 1000.0, 7.5138e-9, 3.561e-15}};
        for (int i = 0; i < kUpperNodes; ++i)
            n[i] = Node{tab[i][0], tab[i][1], std::log(tab[i][2]), std::log(tab[i][3])};
        slopes([](const Node& x) { return x.T; }, dT);
        slopes([](const Node& x) { return x.lnp; }, dp);
        slopes([](const Node& x) { return x.lnrho; }, dr);
        // Match the lower atmosphere's gradients at 86 km so the join is smooth.
        const ATMPARAM b = lower(85999.0);
        dT[0] = (a86.T - b.T) / 1.0;
        dp[0] = std::log(a86.p / b.p);
        dr[0] = std::log(a86.rho / b.rho);
    }

    // Monotone (Fritsch-Carlson) slopes: no overshoot between table rows.
    template <class F>
    void slopes(F f, std::array<double, kUpperNodes>& d) {
        std::array<double, kUpperNodes - 1> s{};
        for (int i = 0; i + 1 < kUpperNodes; ++i) s[i] = (f(n[i + 1]) - f(n[i])) / (n[i + 1].z - n[i].z);
        d[0] = s[0];
        d[kUpperNodes - 1] = s[kUpperNodes - 2];
        for (int i = 1; i + 1 < kUpperNodes; ++i) {
            if (s[i - 1] * s[i] <= 0) {
                d[i] = 0;
            } else {
                const double h0 = n[i].z - n[i - 1].z, h1 = n[i + 1].z - n[i].z;
                const double w1 = 2 * h1 + h0, w2 = h1 + 2 * h0;
                d[i] = (w1 + w2) / (w1 / s[i - 1] + w2 / s[i]);
            }
        }
    }

    static double hermite(double y0, double y1, double d0, double d1, double h, double t) {
        const double t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * d0 + (-2 * t3 + 3 * t2) * y1 +
               (t3 - t2) * h * d1;
    }

    ATMPARAM at(double z) const {
        if (z >= n.back().z) {
            const Node& e = n.back();
            const double dz = z - e.z;
            return ATMPARAM{e.T, std::exp(e.lnp + dp.back() * dz), std::exp(e.lnrho + dr.back() * dz)};
        }
        int i = 0;
        while (z > n[i + 1].z) ++i;
        const double h = n[i + 1].z - n[i].z, t = (z - n[i].z) / h;
        return ATMPARAM{hermite(n[i].T, n[i + 1].T, dT[i], dT[i + 1], h, t),
                        std::exp(hermite(n[i].lnp, n[i + 1].lnp, dp[i], dp[i + 1], h, t)),
                        std::exp(hermite(n[i].lnrho, n[i + 1].lnrho, dr[i], dr[i + 1], h, t))};
    }
};

const Upper& upper() {
    static const Upper u;  // constant table, built once
    return u;
}

}  // namespace

ATMPARAM atmosphere(double z) {
    z = std::max(z, -5000.0);
    if (z <= 86000.0) return lower(z);
    return upper().at(z);
}

double speedOfSound(double T) {
    return std::sqrt(kGamma * kR * std::max(T, 1.0));
}

VECTOR3 gravity(const VECTOR3& r, bool j2) {
    const double r2 = dotp(r, r);
    if (r2 <= 1.0) return {};
    const double rl = std::sqrt(r2);
    VECTOR3 a = r * (-kMu / (r2 * rl));
    if (j2) {
        const MATRIX3& obl = kObliquityMatrix;
        const VECTOR3 e = tmul(obl, r);  // equatorial frame, y = axis
        const double zr2 = e.y * e.y / r2;
        const double k = -1.5 * kJ2 * kMu * kRadius * kRadius / (r2 * r2 * rl);
        const VECTOR3 ae{k * e.x * (1 - 5 * zr2), k * e.y * (3 - 5 * zr2), k * e.z * (1 - 5 * zr2)};
        a += mul(obl, ae);
    }
    return a;
}

}  // namespace orvex::host::physics::earth
