// The HORIZ SIT page's text fields, plan-view scale and projection, and the predicted positions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "OrbiterTestHost.h"
#include "gpcsw/HorizSitPage.h"
#include "gpcsw/LandingGuidance.h"
#include "panels/MDU.h"

namespace entry_test {
namespace {

using namespace dps::landing;

class HorizSitPageTest : public orbiter_test::OrbiterTestHost {
  protected:
    HorizSitPageTest() {
        s.primaryName = "KSC15";
        s.secondaryName = "KSC33";
        s.landingHeading = 150.2505;
        s.hacRadius_m = HAC_R1_m;
        s.runwayPosition = _V(-30000, -2000, -8000);
        // Flying along the runway heading at 200 m/s.
        const double h = s.landingHeading * RAD;
        s.horizonAirspeed = _V(200 * std::sin(h), -20, 200 * std::cos(h));
    }
    static int AttributeCount(const std::vector<vc::MDU::LineRecord>& list, int attribute) {
        int n = 0;
        for (const auto& r : list) n += r.attribute == attribute;
        return n;
    }
    HorizSitState s;
};

TEST_F(HorizSitPageTest, TextFieldsBySelection) {
    struct Case {
        bool sec;
        int mode;
        bool sideR, showSide;
        std::string row6, row7, row12, row13;
    } const cases[] = {
        {false, 0, false, true, "PRI KSC15    3*", "SEC KSC33    4", "G&N L OVHD 6", "HSI L"},
        {true, 1, true, true, "PRI KSC15    3", "SEC KSC33    4*", "G&N R STRT 6", "HSI R"},
        {false, 0, true, false, "PRI KSC15    3*", "SEC KSC33    4", "G&N   OVHD 6", ""},
    };
    for (const Case& c : cases) {
        vc::MDU mdu(nullptr, "CRT1", 4);
        s.secondary = c.sec;
        s.approachMode = c.mode;
        s.sideR = c.sideR;
        s.showSide = c.showSide;
        PaintHorizSitBody(s, mdu);
        auto row = [&](int r) {
            std::string t = mdu.GetRowText(r);
            return t.substr(0, t.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(row(6), c.row6);
        EXPECT_EQ(row(7), c.row7);
        EXPECT_EQ(row(12), c.row12);
        EXPECT_EQ(row(13), c.row13);
    }
}

TEST_F(HorizSitPageTest, ScaleFitsTheTouchdownPointAndTheFarSideOfTheHAC) {
    struct Case {
        VECTOR3 p;
        double perPixel;
    } const cases[] = {
        {_V(0, 0, 0), 20000 * 0.0078125},                               // close in: the smallest scale
        {_V(-100000, 0, 0), (100304.8) * 0.0078125},                    // the touchdown point is the farther
        {_V(200000, 0, 0), (200000 - X_HAC_m + HAC_R1_m) * 0.0078125},  // beyond the runway: the HAC
        {_V(-2e6, 0, 0), 500000 * 0.0078125},                           // far away: the largest scale
    };
    for (const Case& c : cases) EXPECT_NEAR(HorizSitScale(c.p, HAC_R1_m), c.perPixel, 1e-9) << c.p.x;
}

TEST_F(HorizSitPageTest, TrackUpPlanViewTurnsHalfRoundForTheOtherRunway) {
    vc::MDU pri(nullptr, "CRT1", 4);
    PaintHorizSitBody(s, pri);
    // On the extended centreline before the threshold, flying along the runway: the touchdown point
    // lies straight ahead (up the page), the HAC exit between it and the orbiter.
    s.runwayPosition = _V(-30000, 0, -8000);
    vc::MDU ahead(nullptr, "CRT1", 4);
    PaintHorizSitBody(s, ahead);
    const auto& td = ahead.ellipses[0];
    EXPECT_EQ((td.x1 + td.x2) / 2, ORBITER_X);
    EXPECT_LT((td.y1 + td.y2) / 2, ORBITER_Y);
    const double k = HorizSitScale(s.runwayPosition, s.hacRadius_m);
    EXPECT_EQ((td.y1 + td.y2) / 2, ORBITER_Y + static_cast<int>(std::floor(-30304.8 / k + 0.5)));

    // The same track against the other runway's heading: every point turns about the orbiter by 180.
    s.landingHeading += 180;
    vc::MDU sec(nullptr, "CRT1", 4);
    PaintHorizSitBody(s, sec);
    const auto& td2 = sec.ellipses[0];
    EXPECT_EQ((td2.x1 + td2.x2) / 2 - ORBITER_X, -((td.x1 + td.x2) / 2 - ORBITER_X));
    EXPECT_EQ((td2.y1 + td2.y2) / 2 - ORBITER_Y, -((td.y1 + td.y2) / 2 - ORBITER_Y));
}

TEST_F(HorizSitPageTest, PredictedPositionsAlongAStraightPath) {
    // No acceleration at 200 m/s: 4, 8 and 12 km straight up the page.
    s.horizonAcceleration = _V(0, 0, 0);
    vc::MDU mdu(nullptr, "CRT1", 4);
    PaintHorizSitBody(s, mdu);
    ASSERT_EQ(AttributeCount(mdu.ellipses, 1), 3);
    const double k = HorizSitScale(s.runwayPosition, s.hacRadius_m);
    int i = 1;
    for (const auto& e : mdu.ellipses) {
        if (e.attribute != 1) continue;
        EXPECT_EQ((e.x1 + e.x2) / 2, ORBITER_X);
        EXPECT_NEAR((e.y1 + e.y2) / 2, ORBITER_Y - 4000.0 * i / k, 1.0) << i;
        ++i;
    }
    EXPECT_EQ(AttributeCount(mdu.lines, 1), 6);  // the orbiter symbol
}

TEST_F(HorizSitPageTest, NoPredictedPositionsAtWheelStop) {
    s.horizonAirspeed = _V(0, 0, 0);
    s.horizonAcceleration = _V(0, 0, 0);
    vc::MDU mdu(nullptr, "CRT1", 4);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    PaintHorizSitBody(s, mdu);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    EXPECT_EQ(AttributeCount(mdu.ellipses, 1), 0);
    EXPECT_EQ(mdu.ellipses.size(), 2u);  // touchdown point and HAC
    EXPECT_EQ(AttributeCount(mdu.lines, 1), 6);

    // Braking to a stop within the minute: the markers end where the path stops, never NaN.
    const double h = s.landingHeading * RAD;
    s.horizonAirspeed = _V(30 * std::sin(h), 0, 30 * std::cos(h));
    s.horizonAcceleration = _V(-3 * std::sin(h), 0, -3 * std::cos(h));
    vc::MDU braking(nullptr, "CRT1", 4);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    PaintHorizSitBody(s, braking);
    fedisableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    EXPECT_LE(AttributeCount(braking.ellipses, 1), 1);
}

}  // namespace
}  // namespace entry_test
