// The orbiter's rudder in the air: a positive rudder level yaws the nose to starboard, the sense the
// landing autopilot's yaw loop closes on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Atlantis.h"
#include "vessel/OrbiterFixture.h"

namespace entry_test {
namespace {

class LandingRudderTest : public orbiter_test::OrbiterFixture {};

TEST_F(LandingRudderTest, RudderYawsTheNoseInsteadOfPitchingIt) {
    // The approach scenario's glide with its APUs running, but in a mode whose software leaves the
    // surfaces alone; flown twice, with the rudder at 0 and at 1, so that what the air does to the
    // untrimmed orbiter in both cancels.
    std::ifstream in(std::string(ORVEX_DATA_DIR) + "/Scenarios/Orvex/Approach.scn");
    std::stringstream text;
    text << in.rdbuf();
    std::string scenario = text.str();
    scenario.replace(scenario.find("OPS 304"), 7, "OPS 201");
    auto fly = [&](double rudder, VECTOR3& w) {
        Restart();
        ASSERT_TRUE(host->loadScenarioText(scenario));
        Atlantis* sts = Orbiter();
        ASSERT_NE(sts, nullptr);
        test->step(5);
        ASSERT_TRUE(sts->ControlSurfacesExist());
        for (int i = 0; i < 40; ++i) {
            sts->SetControlSurfaceLevel(AIRCTRL_RUDDER, rudder);
            test->step();
        }
        sts->GetAngularVel(w);
    };
    VECTOR3 free, turned;
    fly(0.0, free);
    fly(1.0, turned);
    const VECTOR3 d = turned - free;
    // Nose to starboard is a negative host yaw rate; the pitch rate stays an order smaller.
    EXPECT_LT(d.y, -0.01);
    EXPECT_LT(std::abs(d.x), 0.1 * std::abs(d.y));
}

}  // namespace
}  // namespace entry_test
