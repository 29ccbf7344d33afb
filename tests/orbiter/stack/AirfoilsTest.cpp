// The airfoil callbacks against coefficients computed by hand from small tables. Every table value
// is linear in each axis, so interpolation between the table points is exact.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aero/AeroTables.h"
#include "aero/Airfoils.h"
#include "physics/vessel_physics.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using Aerodynamics::AerosurfacePositions;
using Out = std::array<double, 3>;
using Fn = std::function<Out(double, double, double)>;

// Lookups: basic (Mach, alpha, speedbrake), elevon (Mach, alpha, elevon), horizontal (Mach, alpha,
// |beta|, speedbrake), aileron (Mach, alpha, mean elevon).
Out Basic(double m, double a, double sb) {
    // An Out holds lift, drag and pitching moment in that order, while the callbacks return their
    // results as cl, cm, cd, so index 1 pairs with cd and index 2 with cm. Basic(0.5, 0, 0) gives
    // 0.1 + 0.05 * 0.5 = 0.125 for lift, 0.02 for drag and 0 for the moment.
    return {0.1 + 0.01 * a + 0.001 * sb + 0.05 * m, 0.02 + 0.002 * a + 0.0005 * sb, -0.001 * a + 0.0002 * sb};
}
Out Elevon(double, double a, double e) {
    return {0.003 * e, 0.0001 * e + 0.0001 * a, -0.002 * e};
}
Out BodyFlap(double, double, double) {
    // The constant 1.0 makes a leak easy to see: if this table were added, each coefficient would
    // be off by a whole unit, far outside the 1e-12 tolerance.
    return {1.0, 1.0, 1.0};
}  // must never reach the sums
Out Horizontal(double m, double a, double b, double sb) {
    // The three values here are the side force, the yawing moment and the rolling moment. The
    // table is entered with |beta|, so the caller has to put the sign of the sideslip back.
    return {-0.01 * b + 0.001 * a, 0.002 * b + 0.0001 * sb, -0.003 * b + 0.01 * m};
}
Out Aileron(double, double a, double e) {
    return {0.0001 * e, 0.0002, 0.001 + 0.0001 * a};
}

//! The text of a three-axis table: first line the columns, then a block per (a, x).
std::string Table3(const std::vector<double>& as, const std::vector<double>& xs,
                   const std::vector<double>& ys, const Fn& f) {
    std::ostringstream t;
    // Seventeen significant digits let a double survive the trip through text unchanged, which the
    // 1e-12 comparisons rely on.
    t.precision(17);
    auto list = [&t](const std::vector<double>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) t << (i ? "," : "") << v[i];
        t << "\n";
    };
    list(ys);
    for (double a : as)
        for (double x : xs) {
            t << a << "," << x << "\n";
            // Each block has one row per coefficient and one column per y. Basic at Mach 0.5 and
            // alpha 0 with columns 0 and 100 gives the rows 0.125,0.225 then 0.02,0.07 then
            // 0,0.02.
            for (int o = 0; o < 3; ++o) {
                std::vector<double> row;
                for (double y : ys) row.push_back(f(a, x, y)[static_cast<std::size_t>(o)]);
                list(row);
            }
        }
    return t.str();
}

void Fill(Aerodynamics::ThreeDLookup& table, const std::string& text) {
    // The table is reached by reference and outlives a single test, so it is emptied before
    // reading. A failed ASSERT here leaves only Fill; SetUp carries on with the next table.
    table.Clear();
    ASSERT_TRUE(table.ReadTable(text, true));
    ASSERT_TRUE(table.IsComplete());
}

// SetUp writes the hand-made functions into the shared aerodynamic tables and loads an orbiter.
// The tests then place it with FlyAt, call the callbacks directly, and compare the results with
// the same functions evaluated in the test.
class AirfoilsTest : public OrbiterFixture {
  protected:
    void SetUp() override {
        OrbiterFixture::SetUp();
        const std::vector<double> mach = {0.5, 2.0}, alpha = {0.0, 20.0};
        Fill(Aerodynamics::BasicTable(), Table3(mach, alpha, {0.0, 100.0}, Basic));
        Fill(Aerodynamics::ElevonTable(), Table3(mach, alpha, {-20.0, 20.0}, Elevon));
        Fill(Aerodynamics::BodyFlapTable(), Table3(mach, alpha, {-10.0, 20.0}, BodyFlap));
        Fill(Aerodynamics::AileronTable(), Table3(mach, alpha, {-20.0, 20.0}, Aileron));
        // Four axes: Mach sub-tables, each over (speedbrake, alpha) blocks with |beta| columns.
        std::string text = "0.5,2.0\nlabel\nlabel\n";
        for (double m : mach) {
            // The first sub-table follows the three header lines directly; each later one is set
            // off by a blank line and a label line.
            if (m != mach.front()) text += "\nlabel\n";
            // Here the block axes are speedbrake and alpha and the columns are |beta|, so the
            // lambda puts the arguments back into the order Horizontal takes and binds the Mach
            // number of this sub-table.
            text += Table3({0.0, 100.0}, alpha, {0.0, 10.0},
                           [m](double sb, double a, double b) { return Horizontal(m, a, b, sb); });
        }
        WriteRunFile("Config/Test_Horizontal.csv", text);
        Aerodynamics::HorizontalTable().LoadFile("Config/Test_Horizontal.csv", true);
        ASSERT_TRUE(Aerodynamics::HorizontalTable().IsComplete());
        sts = Load("  CONFIGURATION 3\n");
        ASSERT_NE(sts, nullptr);
    }
    void TearDown() override {
        // The tables are emptied again so that no later test sees these invented coefficients.
        Aerodynamics::BasicTable().Clear();
        Aerodynamics::ElevonTable().Clear();
        Aerodynamics::BodyFlapTable().Clear();
        Aerodynamics::AileronTable().Clear();
        Aerodynamics::HorizontalTable().Clear();
        OrbiterFixture::TearDown();
    }
    //! Puts the orbiter in free flight at an altitude above the mean surface.
    void FlyAt(double altitude_m) {
        VESSELSTATUS2 vs;
        // Reading the current state first keeps the fields that are not set below, such as the
        // attitude, as the vessel had them.
        sts->GetStatusEx(&vs);
        const double r = oapiGetSize(oapiGetGbodyByName("Earth")) + altitude_m;
        vs.status = 0;
        vs.rpos = _V(r, 0, 0);
        // The velocity is at right angles to the radius, so the vessel flies level at the moment
        // it is placed.
        vs.rvel = _V(0, 0, 7000);
        sts->DefSetStateEx(&vs);
    }
    // Returned by reference so that a test can clear the record and then count only the forces
    // added by its next call.
    std::vector<orvex::host::physics::VesselPhysics::PointForce>& Forces() {
        return host->vesselByName("Atlantis")->physics->userForces;
    }

    Atlantis* sts = nullptr;
};

// The tables are in degrees and the callbacks take radians; this is the number of degrees in a
// radian.
constexpr double kDeg = 57.29577951308232;

TEST_F(AirfoilsTest, VerticalCoefficientsAddBasicAndElevonAtTheSurfacePositions) {
    struct Case {
        double mach, alpha_deg;
        AerosurfacePositions s;
    } const cases[] = {
        {0.8, 5.0, {-10.0, 6.0, 15.0, 40.0, 0.0}},
        {1.25, 12.5, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {3.0, 30.0, {25.0, 25.0, -5.0, 100.0, 7.0}},  // beyond the tables: linear extrapolation
    };
    FlyAt(50000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mach);
        // The elevon table is entered with the mean of both sides. In the first case that is (-10
        // + 6) / 2 = -2, so the lift is 0.23 from Basic minus 0.006 from Elevon, 0.224.
        const double mean = (c.s.leftElevon_deg + c.s.rightElevon_deg) / 2.0;
        const Out b = Basic(c.mach, c.alpha_deg, c.s.speedbrake_pct), e = Elevon(c.mach, c.alpha_deg, mean);
        double cl = 0, cm = 0, cd = 0;
        AerosurfacePositions s = c.s;
        Aerodynamics::VerticalAirfoilCallback(sts, c.alpha_deg / kDeg, c.mach, 1e7, &s, &cl, &cm, &cd);
        EXPECT_NEAR(cl, b[0] + e[0], 1e-12);
        EXPECT_NEAR(cd, b[1] + e[1], 1e-12);
        EXPECT_NEAR(cm, b[2] + e[2], 1e-12);
        // The stack airfoil: every surface at 0, lift x 0.8, moment x 0.5, drag x 2.5.
        const Out b0 = Basic(c.mach, c.alpha_deg, 0.0), e0 = Elevon(c.mach, c.alpha_deg, 0.0);
        // This callback takes neither a vessel nor a surface record, so the deflections of the
        // case cannot influence it.
        Aerodynamics::StackAirfoilCallback(c.alpha_deg / kDeg, c.mach, 1e7, &cl, &cm, &cd);
        EXPECT_NEAR(cl, 0.8 * (b0[0] + e0[0]), 1e-12);
        EXPECT_NEAR(cm, 0.5 * (b0[2] + e0[2]), 1e-12);
        EXPECT_NEAR(cd, 2.5 * (b0[1] + e0[1]), 1e-12);
    }
}

TEST_F(AirfoilsTest, HorizontalCoefficientsFollowTheSideslipSignAndRollTheVessel) {
    FlyAt(60000.0);
    AerosurfacePositions s{-4.0, 8.0, 0.0, 30.0, 0.0};
    const double mach = 1.5;
    // The horizontal callback is not handed alpha or the dynamic pressure, so the expected values
    // use what the vessel itself reports after FlyAt.
    const double alpha = sts->GetAOA() * kDeg;
    const double q = sts->GetDynPressure();
    const Out ail = Aileron(mach, alpha, (s.leftElevon_deg + s.rightElevon_deg) / 2.0);
    const double diff = s.rightElevon_deg - s.leftElevon_deg;
    for (double beta_deg : {5.0, -5.0}) {
        SCOPED_TRACE(beta_deg);
        const double sign = beta_deg < 0 ? -1.0 : 1.0;
        Out lat = Horizontal(mach, alpha, std::fabs(beta_deg), s.speedbrake_pct);
        // Only the sideslip part changes sign with beta; the aileron part follows the elevon
        // difference, here 8 - (-4) = 12. The yawing moment is therefore 0.013 + 0.0024 = 0.0154
        // at +5 degrees and -0.013 + 0.0024 = -0.0106 at -5.
        for (std::size_t i = 0; i < 3; ++i) lat[i] = sign * lat[i] + ail[i] * diff;
        const double beta = beta_deg / kDeg;
        // Forces pile up from one call to the next, so without this the second sideslip angle
        // would find four of them.
        Forces().clear();
        double cl = 0, cm = 0, cd = 0;
        Aerodynamics::HorizontalAirfoilCallback(sts, beta, mach, 1e7, &s, &cl, &cm, &cd);
        EXPECT_NEAR(cl, std::cos(beta) * lat[0], 1e-12);
        EXPECT_NEAR(cd, std::sin(beta) * lat[0], 1e-12);
        EXPECT_NEAR(cm, lat[1], 1e-12);
        ASSERT_EQ(Forces().size(), 2u);
        // The roll has no output argument. It is applied as two opposite forces of roll / 2, one
        // metre either side of the centre, which add up to a moment of roll and no net force.
        const double roll = q * lat[2] * 249.9091776 * 23.7914688;
        EXPECT_EQ(Forces()[0].r, _V(-1, 0, 0));
        EXPECT_NEAR(Forces()[0].F.y, -roll / 2.0, 1e-6 * std::fabs(roll) + 1e-9);
        EXPECT_EQ(Forces()[1].r, _V(1, 0, 0));
        EXPECT_NEAR(Forces()[1].F.y, roll / 2.0, 1e-6 * std::fabs(roll) + 1e-9);
    }
}

TEST_F(AirfoilsTest, OrbiterAirfoilsFallSilentAbove150KilometresAndTheStackOneDoesNot) {
    FlyAt(150001.0);
    AerosurfacePositions s{5.0, 5.0, 0.0, 50.0, 0.0};
    // Starting from 9 shows that the callback writes zeros rather than leaving its outputs
    // untouched.
    double cl = 9, cm = 9, cd = 9;
    Aerodynamics::VerticalAirfoilCallback(sts, 0.2, 10.0, 1e5, &s, &cl, &cm, &cd);
    EXPECT_EQ(cl, 0.0);
    EXPECT_EQ(cm, 0.0);
    EXPECT_EQ(cd, 0.0);
    Forces().clear();
    cl = cm = cd = 9;
    Aerodynamics::HorizontalAirfoilCallback(sts, 0.1, 10.0, 1e5, &s, &cl, &cm, &cd);
    EXPECT_EQ(cl, 0.0);
    EXPECT_EQ(cd, 0.0);
    EXPECT_TRUE(Forces().empty());
    Aerodynamics::StackAirfoilCallback(0.2, 10.0, 1e5, &cl, &cm, &cd);
    // The horizontal call left cl at 0, so a nonzero value can only come from the stack callback.
    EXPECT_NE(cl, 0.0);
}

TEST_F(AirfoilsTest, TheConfigurationHandsTheAerosurfaceRecordToBothAirfoils) {
    // The host calls the airfoils with the vessel's own record: a deflection written there is what
    // the next evaluation sees.
    FlyAt(40000.0);
    const auto& airfoils = host->vesselByName("Atlantis")->physics->airfoils;
    ASSERT_EQ(airfoils.size(), 2u);
    sts->GetAerosurfaces() = {10.0, 10.0, 0.0, 0.0, 0.0};
    double cl = 0, cm = 0, cd = 0;
    // The deflection is passed only through the airfoil's context pointer. With both elevons at 10
    // the lift is 0.125 + 0.03 = 0.155; a context pointing at another record would miss the 0.03.
    airfoils[0]->ex(sts, 0.0, 0.5, 1e7, airfoils[0]->context, &cl, &cm, &cd);
    EXPECT_NEAR(cl, Basic(0.5, 0, 0)[0] + Elevon(0.5, 0, 10)[0], 1e-12);
}

}  // namespace
}  // namespace orbiter_test
