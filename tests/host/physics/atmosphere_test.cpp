// Earth model: US Standard Atmosphere 1976, frames, rotation, gravity and the Sun.
#include <cstdio>
#include <filesystem>

#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

struct Us76Row {
    double z_m, T_K, p_Pa, rho;
};

// Values from the published US Standard Atmosphere 1976 tables (geometric altitude).
const Us76Row kTable[] = {
    {0, 288.15, 101325.0, 1.2250},         {5000, 255.68, 54048.0, 0.73643},
    {11000, 216.77, 22700.0, 0.36480},     {20000, 216.65, 5529.3, 0.088910},
    {32000, 228.49, 889.06, 0.013555},     {50000, 270.65, 79.779, 1.0269e-3},
    {70000, 219.58, 5.2209, 8.2829e-5},    {86000, 186.87, 0.37338, 6.958e-6},
    {100000, 195.08, 0.032011, 5.604e-7},  {120000, 360.0, 2.5382e-3, 2.222e-8},
    {150000, 634.39, 4.5422e-4, 2.076e-9},
};

TEST(Us76Atmosphere, MatchesTheStandardTable) {
    for (const Us76Row& r : kTable) {
        const ATMPARAM a = earth::atmosphere(r.z_m);
        EXPECT_NEAR(a.T, r.T_K, 0.01 * r.T_K * 0.1) << "z " << r.z_m;
        EXPECT_NEAR(a.p, r.p_Pa, 2e-3 * r.p_Pa) << "z " << r.z_m;
        EXPECT_NEAR(a.rho, r.rho, 3e-3 * r.rho) << "z " << r.z_m;
    }
}

// A point climbs from the base of its own layer, with the base values worked out once for all
// points: at every base, the layer below and the layer above must meet, as the table meets them.
TEST(Us76Atmosphere, LayersMeetWithoutAJumpAtEveryBase) {
    const double R0 = 6356766.0;  // the standard's radius for geopotential altitude
    for (double H : {11000.0, 20000.0, 32000.0, 47000.0, 51000.0, 71000.0}) {
        const double z = R0 * H / (R0 - H);  // geometric altitude of the base
        const ATMPARAM below = earth::atmosphere(z - 1e-3), above = earth::atmosphere(z + 1e-3);
        EXPECT_NEAR(above.T / below.T, 1, 1e-6) << "base " << H << " m";
        EXPECT_NEAR(above.p / below.p, 1, 1e-6) << "base " << H << " m";
        EXPECT_NEAR(above.rho / below.rho, 1, 1e-6) << "base " << H << " m";
    }
}

// Above 500 km the standard's gases are in diffusive equilibrium at its thermosphere temperature:
// each falls off with its own molecular mass. Number densities at 500 km [m^-3] of atomic
// oxygen, helium, nitrogen and hydrogen reproduce the standard's density and pressure at 500 and
// 1000 km; between those the profile follows from the physics alone.
ATMPARAM DiffusiveEquilibrium(double z_m) {
    struct Gas {
        double n500, M, alpha;  // [m^-3], [kg/kmol], thermal diffusion factor
    };
    const Gas gases[] = {{1.8358e13, 15.9994, 0},
                         {3.2155e12, 4.0026, -0.40},
                         {2.6398e11, 28.0134, 0},
                         {8.0e10, 1.00797, -0.25}};
    const double R0 = 6356766.0, g0 = 9.80665, Rstar = 8314.32, k = 1.380622e-23, NA = 6.022169e26;
    const auto T = [&](double z) {
        const double xi = (z - 120000.0) * (R0 + 120000.0) / (R0 + z);
        return 1000.0 - 640.0 * std::exp(-1.875e-5 * xi);
    };
    // Integral of g / (R* T) from 500 km to z (Simpson's rule).
    const int n = 200;
    const double h = (z_m - 500000.0) / n;
    double I = 0;
    for (int i = 0; i <= n; ++i) {
        const double z = 500000.0 + i * h;
        const double f = g0 * std::pow(R0 / (R0 + z), 2) / (Rstar * T(z));
        I += f * (i == 0 || i == n ? 1 : i % 2 ? 4 : 2);
    }
    I *= h / 3;
    double number = 0, mass = 0;
    for (const Gas& gas : gases) {
        const double ni = gas.n500 * std::pow(T(500000.0) / T(z_m), 1 + gas.alpha) * std::exp(-gas.M * I);
        number += ni;
        mass += ni * gas.M / NA;
    }
    return ATMPARAM{T(z_m), number * k * T(z_m), mass};
}

TEST(Us76Atmosphere, ThermosphereAbove500kmFollowsTheStandardThrough1000km) {
    for (double z_km = 425; z_km < 1000; z_km += 25) {
        const ATMPARAM ref = DiffusiveEquilibrium(z_km * 1000);
        const ATMPARAM a = earth::atmosphere(z_km * 1000);
        EXPECT_NEAR(a.T, ref.T, 0.05) << "z " << z_km << " km";
        EXPECT_NEAR(a.rho, ref.rho, 5e-3 * ref.rho) << "z " << z_km << " km";
        EXPECT_NEAR(a.p, ref.p, 5e-3 * ref.p) << "z " << z_km << " km";
    }
}

TEST(Us76Atmosphere, SpeedOfSoundAtSeaLevelIs661KnotsAndProfileIsSmoothAbove86km) {
    EXPECT_NEAR(earth::speedOfSound(earth::atmosphere(0).T), 661.47 * 1852.0 / 3600.0, 0.02);
    // Density falls monotonically, with no jump at the joins of the model.
    double prev = earth::atmosphere(0).rho;
    for (double z = 500; z <= 1.2e6; z += 500) {
        const double rho = earth::atmosphere(z).rho;
        ASSERT_LT(rho, prev) << "z " << z;
        ASSERT_GT(rho, prev * 0.8) << "z " << z;
        prev = rho;
    }
}

TEST(EarthFrames, AxisTiltRotationSpeedAndConversionsAgree) {
    const MATRIX3 obl = earth::obliquityMatrix();
    const VECTOR3 axis = mul(obl, _V(0, 1, 0));
    EXPECT_NEAR(axis.x, 0, 1e-15);
    EXPECT_NEAR(axis.y, std::cos(23.4458878 * RAD), 1e-15);
    EXPECT_NEAR(axis.z, std::sin(23.4458878 * RAD), 1e-15);
    // Equator speed the flight software assumes.
    const VECTOR3 r = mul(earth::planetMatrix(1.0), earth::equToLocal(0.3, 0, earth::kRadius));
    EXPECT_NEAR(length(crossp(earth::rotationVector(), r)), 464.581, 5e-4);
    // The surface moves east: along the horizon frame's x axis.
    const MATRIX3 H = mul(earth::planetMatrix(1.0), earth::horizonAxesLocal(0.3, 0));
    const VECTOR3 vh = tmul(H, crossp(earth::rotationVector(), r));
    EXPECT_NEAR(vh.x, 464.581, 5e-4);
    EXPECT_NEAR(vh.z, 0, 1e-9);
    // A planet-fixed point turns with the rotation angle: numerical derivative matches w x r.
    const double dt = 1.0;
    const VECTOR3 r2 =
        mul(earth::planetMatrix(1.0 + earth::kRotationRate * dt), earth::equToLocal(0.3, 0, earth::kRadius));
    EXPECT_NEAR(length((r2 - r) / dt - crossp(earth::rotationVector(), r)), 0, 0.02);
    double lng, lat, rad;
    earth::localToEqu(earth::equToLocal(-80.6 * RAD, 28.6 * RAD, 7e6), lng, lat, rad);
    EXPECT_NEAR(lng, -80.6 * RAD, 1e-14);
    EXPECT_NEAR(lat, 28.6 * RAD, 1e-14);
    EXPECT_NEAR(rad, 7e6, 1e-8);
}

TEST(EarthGravity, J2TermMatchesTheRadialAndNorthwardFormula) {
    // At latitude 30 deg and r = 7000 km (equatorial frame y = axis).
    const double r = 7.0e6, phi = 30 * RAD;
    const VECTOR3 e{r * std::cos(phi), r * std::sin(phi), 0};
    const VECTOR3 g = tmul(earth::obliquityMatrix(), earth::gravity(mul(earth::obliquityMatrix(), e), true));
    const double R = earth::kRadius, mu = earth::kMu, J2 = earth::kJ2;
    const double ar =
        1.5 * mu * R * R * J2 * (3 * std::sin(phi) * std::sin(phi) - 1) / std::pow(r, 4) - mu / (r * r);
    const double an = -3 * mu * R * R * J2 * std::sin(phi) * std::cos(phi) / std::pow(r, 4);
    const VECTOR3 up = e / r;
    const VECTOR3 north{-std::sin(phi), std::cos(phi), 0};
    EXPECT_NEAR(dotp(g, up), ar, 1e-9);
    EXPECT_NEAR(dotp(g, north), an, 1e-9);
    EXPECT_NEAR(length(earth::gravity(_V(r, 0, 0), false)), mu / (r * r), 1e-12);
    EXPECT_NEAR(GGRAV * earth::kMass, 3.986004418e14, 1e3);
}

TEST(SolarEphemeris, SunIsUpAtNoonAndDownAtMidnightAtTheLaunchSite) {
    // 2026-06-21: local noon at KSC (80.6 deg W) is near 17:22 UTC.
    const double mjd0 = 61212.0;  // 2026-06-21 00:00 UTC
    auto sunElevation = [&](double hoursUtc) {
        const double mjd = mjd0 + hoursUtc / 24.0;
        const MATRIX3 P = earth::planetMatrix(earth::rotationAngle(mjd));
        const VECTOR3 site = mul(P, earth::equToLocal(-80.6 * RAD, 28.6 * RAD, earth::kRadius));
        const VECTOR3 toSun = unit(earth::sunPosition(mjd) - site);
        return std::asin(dotp(toSun, unit(site))) * DEG;
    };
    // Near the solstice the noon sun stands 90 - (28.6 - 23.44) ~ 84.8 deg high.
    EXPECT_NEAR(sunElevation(17.37), 84.8, 1.0);
    EXPECT_LT(sunElevation(5.37), -30.0);
    const double r = length(earth::sunPosition(mjd0));
    EXPECT_NEAR(r / earth::kAU, 1.016, 0.002);  // near aphelion
}

TEST_F(PhysicsTest, HostListsTheSunAsAStarAndEarthWithItsConstants) {
    ASSERT_TRUE(t.load(oneVessel("  STATUS Landed Earth\n  POS 0 0\n  HEADING 0\n")));
    ASSERT_EQ(oapiGetGbodyCount(), 2u);
    OBJHANDLE sun = nullptr;
    for (DWORD i = 0; i < oapiGetGbodyCount(); ++i)
        if (oapiGetObjectType(oapiGetGbodyByIndex(static_cast<int>(i))) == OBJTP_STAR)
            sun = oapiGetGbodyByIndex(i);
    ASSERT_NE(sun, nullptr);
    VECTOR3 sp;
    oapiGetGlobalPos(sun, &sp);
    EXPECT_NEAR(length(sp) / earth::kAU, 0.983, 0.002);  // 2000-01-01: near perihelion
    OBJHANDLE e = v().GetGravityRef();
    EXPECT_EQ(oapiGetObjectType(e), OBJTP_PLANET);
    EXPECT_NEAR(oapiGetMass(e) * 6.67259e-11, 3.986004418e14, 1e4);
    EXPECT_EQ(oapiGetSize(e), 6.371e6);
    EXPECT_EQ(oapiGetPlanetJCoeff(e, 0), 1.0826e-3);
    MATRIX3 obl;
    oapiGetPlanetObliquityMatrix(e, &obl);
    EXPECT_NEAR(obl.m32, std::sin(23.4458878 * RAD), 1e-15);
    EXPECT_TRUE(v().NonsphericalGravityEnabled());
    t.host().settings.nonsphericalGravity = false;
    EXPECT_FALSE(v().NonsphericalGravityEnabled());
}

}  // namespace
}  // namespace orvex::physics_test

namespace orvex::physics_test {
namespace {

TEST(Us76Atmosphere, DensityTableOfTheDataTreeFollowsTheHostAtmosphere) {
    const std::filesystem::path file = orvex::host::Host::defaultDataRoot() / "Config" / "Orvex_Density.csv";
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) GTEST_SKIP() << "no " << file;
    double z = 0, rho = 0;
    int rows = 0;
    while (std::fscanf(f, "%lf%lf", &z, &rho) == 2) {
        ++rows;
        EXPECT_NEAR(rho, earth::atmosphere(z).rho, 1e-3 * earth::atmosphere(z).rho) << "altitude " << z;
    }
    std::fclose(f);
    EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace orvex::physics_test
