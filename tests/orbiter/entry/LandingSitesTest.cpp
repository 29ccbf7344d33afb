// The landing-site table and the runway frame with its heading-alignment cone.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cmath>

#include "OrbiterTestHost.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/LandingSites.h"

namespace entry_test {
namespace {

using namespace dps;

// Fixture that works on Earth as the host provides it. Frame builds on Local, so runway ends and
// expected points come from the same conversion and can be compared to a micrometre.
class LandingSitesTest : public orbiter_test::OrbiterTestHost {
  protected:
    // Point in Earth's own local frame at the given radius. Latitude and longitude are in radians,
    // as the site table stores them.
    VECTOR3 Local(double lat, double lng, double radius) const {
        VECTOR3 p;
        AerojetDAP::ConvertEquToLocal(p, oapiGetGbodyByName("Earth"), lat, lng, radius);
        return p;
    }
    // The secondary runway is the same strip landed on from the other end, so the ends swap places
    // and the heading is the opposite one. Side is +1 for R and -1 for L.
    RunwayFrame Frame(const LandingSiteData& s, bool sec, double side, double R) const {
        const VECTOR3 e1 = Local(s.end1Latitude, s.end1Longitude, R),
                      e2 = Local(s.end2Latitude, s.end2Longitude, R);
        return sec ? BuildRunwayFrame(e2, e1, LandingHeading(s, true), side)
                   : BuildRunwayFrame(e1, e2, LandingHeading(s, false), side);
    }
};

TEST_F(LandingSitesTest, TheDefaultSiteIsKennedyRunway15And33) {
    const auto sites = BuiltInLandingSites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].primaryName, "KSC15");
    EXPECT_EQ(sites[0].secondaryName, "KSC33");
    // The table holds radians; 1e-12 rad is only a few micrometres on the ground.
    EXPECT_NEAR(sites[0].end1Latitude, 28.632944 * RAD, 1e-12);
    EXPECT_NEAR(sites[0].end2Longitude, -80.682654 * RAD, 1e-12);
    // Headings are in degrees, and the two directions differ by exactly 180.
    EXPECT_DOUBLE_EQ(LandingHeading(sites[0], false), 150.2505);
    EXPECT_DOUBLE_EQ(LandingHeading(sites[0], true), 330.2505);
}

TEST_F(LandingSitesTest, RunwayFramePutsTheThresholdAtTheOriginAndTheConeBeforeIt) {
    const LandingSiteData site = BuiltInLandingSites()[0];
    const double R = oapiGetSize(oapiGetGbodyByName("Earth"));
    for (bool sec : {false, true}) {
        for (double side : {1.0, -1.0}) {
            const RunwayFrame f = Frame(site, sec, side, R);
            ASSERT_TRUE(f.valid);
            const VECTOR3 t = sec ? Local(site.end2Latitude, site.end2Longitude, R)
                                  : Local(site.end1Latitude, site.end1Longitude, R);
            const VECTOR3 far = sec ? Local(site.end1Latitude, site.end1Longitude, R)
                                    : Local(site.end2Latitude, site.end2Longitude, R);
            EXPECT_LT(length(RunwayRelativePosition(f, t)), 1e-6);
            // The far end must have no cross-track offset, so the x axis has to run through both
            // ends.
            const VECTOR3 pf = RunwayRelativePosition(f, far);
            EXPECT_GT(pf.x, 4000.0);  // the strip lies ahead along x
            EXPECT_NEAR(pf.y, 0.0, 1e-6);
            const VECTOR3 hac = RunwayRelativePosition(f, f.hacCentre);
            EXPECT_NEAR(hac.x, landing::X_HAC_m, 1e-6) << sec << side;
            // Changing the side only mirrors the centre across the runway axis; its x stays the
            // same.
            EXPECT_NEAR(hac.y, side * landing::HAC_OFFSET_m, 1e-6) << sec << side;
            EXPECT_NEAR(hac.z, 0.0, 1e-6);
        }
    }
}

TEST_F(LandingSitesTest, SideRLiesToTheRightOfTheLandingDirection) {
    // Landing heading 150 deg: seen from the side-L centre, the side-R centre lies toward 240 deg.
    const LandingSiteData site = BuiltInLandingSites()[0];
    OBJHANDLE earth = oapiGetGbodyByName("Earth");
    const double R = oapiGetSize(earth);
    double lngR = 0, latR = 0, lngL = 0, latL = 0, r = 0;
    oapiLocalToEqu(earth, Frame(site, false, 1.0, R).hacCentre, &lngR, &latR, &r);
    oapiLocalToEqu(earth, Frame(site, false, -1.0, R).hacCentre, &lngL, &latL, &r);
    // Flat-earth bearing over a short distance: the longitude difference is shrunk by the cosine
    // of the latitude to make east and north comparable.
    const double bearing = std::atan2((lngR - lngL) * std::cos(latL), latR - latL) * DEG;
    // atan2 gives -180 to 180, so 240.25 arrives as -119.75 and needs the 360 added. The expected
    // value is 150.2505 + 90.
    EXPECT_NEAR(bearing < 0 ? bearing + 360.0 : bearing, 240.2505, 0.5);
}

TEST_F(LandingSitesTest, CoincidentRunwayEndsGiveAnInvalidFrameWithoutNaN) {
    const VECTOR3 p = Local(0.5, -1.4, 6.371e6);
    // Two equal ends give no landing direction to normalise.
    const RunwayFrame f = BuildRunwayFrame(p, p, 150.0, 1.0);
    EXPECT_FALSE(f.valid);
    // Even an invalid frame must give finite coordinates.
    const VECTOR3 q = RunwayRelativePosition(f, p);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
}

}  // namespace
}  // namespace entry_test
