// The state-vector software on an orbiter in a headless host: re-seeding interval, frames, the target
// vessel, the launch position and its scenario keys.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gpcsw/SimpleGPCSystem.h"
#include "gpcsw/StateVectorSoftware.h"
#include "physics/earth.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

namespace earth = orvex::host::physics::earth;

constexpr double kFrame = 0.02;  //!< [s] the test host's frame

//! Default-state lines of a circular orbit at an altitude, starting on the equatorial x axis.
std::string OrbitLines(double altitude, double inclination, double along = 0) {
    const double r = earth::kRadius + altitude, vc = std::sqrt(earth::kMu / r);
    const VECTOR3 pos = _V(r * std::cos(along), 0, r * std::sin(along));
    const VECTOR3 vel = _V(-vc * std::sin(along) * std::cos(inclination), vc * std::sin(inclination),
                           vc * std::cos(along) * std::cos(inclination));
    const MATRIX3 obl = earth::obliquityMatrix();
    const VECTOR3 rg = mul(obl, pos), vg = mul(obl, vel);
    char text[512];
    std::snprintf(
        text, sizeof text,
        "  STATUS Orbiting Earth\n  RPOS %.17g %.17g %.17g\n  RVEL %.17g %.17g %.17g\n  AROT 0 0 0\n"
        "  VROT 0 0 0\n",
        rg.x, rg.y, rg.z, vg.x, vg.y, vg.z);
    return text;
}

std::string SoftwareBlock(const std::string& keys) {
    return "  @SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE StateVectorSoftware\n" + keys +
           "  @ENDSOFTWARE\n  @ENDSUBSYSTEM\n";
}

class StateVectorSoftwareTest : public OrbiterFixture {
  protected:
    StateVectorSoftwareTest() { trapFloatingPoint = true; }
    //! An orbiter in a 400-km orbit in OPS 201, with extra vessels after it, stepped once.
    Atlantis* LoadInOrbit(const std::string& extraLines = "", const std::string& otherVessels = "") {
        test->addClass("Box", "Mass = 20000\nSize = 5\nInertia = 2 2 2\n");
        host->loadScenarioText("BEGIN_VESSELS\nAtlantis:OrvexVessel\n  CONFIGURATION 3\n  OPS 201\n" +
                               OrbitLines(400e3, 51.6 * RAD) + extraLines + "END\n" + otherVessels +
                               "END_VESSELS\n");
        Atlantis* sts = Orbiter();
        if (sts) test->step();
        return sts;
    }
    dps::StateVectorSoftware* Software(Atlantis* sts) {
        return dynamic_cast<dps::StateVectorSoftware*>(
            sts->GetGPCSystem()->FindSoftware("StateVectorSoftware"));
    }
    //! The orbiter's state in the equatorial frame, from the host.
    static void HostState(VESSEL* v, VECTOR3& pos, VECTOR3& vel) {
        MATRIX3 obl;
        oapiGetPlanetObliquityMatrix(v->GetGravityRef(), &obl);
        v->GetRelativePos(v->GetGravityRef(), pos);
        v->GetRelativeVel(v->GetGravityRef(), vel);
        pos = tmul(obl, pos);
        vel = tmul(obl, vel);
    }
    int PosLinesSince(std::size_t mark) const {
        int n = 0;
        for (std::size_t i = mark; i < Log().size(); ++i) n += Log()[i].rfind("Pos: ", 0) == 0;
        return n;
    }
};

TEST_F(StateVectorSoftwareTest, IsActiveInOrbitAndAnswersFromTheTrueState) {
    Atlantis* sts = LoadInOrbit();
    ASSERT_NE(sts, nullptr);
    dps::StateVectorSoftware* sv = Software(sts);
    ASSERT_NE(sv, nullptr);
    const auto& active = sts->GetGPCSystem()->GetActiveSoftware();
    EXPECT_NE(std::find(active.begin(), active.end(), sv), active.end());

    test->runFor(30);
    VECTOR3 pos, vel, cur, curVel;
    HostState(sts, pos, vel);
    sv->GetCurrentStateVectors(cur, curVel);
    EXPECT_EQ(cur, _V(pos.x, pos.z, pos.y));
    EXPECT_EQ(curVel, _V(vel.x, vel.z, vel.y));
    // The prediction for now agrees with the host within metres. The MET is the last pre-step's, one
    // frame before the host's state at the end of that frame.
    VECTOR3 p, v;
    ASSERT_TRUE(sv->GetPropagatedStateVectors(sts->GetMET() + kFrame, p, v));
    // The conic from the nearest node (up to 30 s away) leaves out J2: metres, and up to 0.4 m/s.
    EXPECT_LT(length(p - pos), 20.0);
    EXPECT_LT(length(v - vel), 0.5);
    double ra = 0, ta = 0, rp = 0, tp = 0;
    ASSERT_TRUE(sv->GetApogeeData(ra, ta));
    ASSERT_TRUE(sv->GetPerigeeData(rp, tp));
    EXPECT_NEAR(ra, earth::kRadius + 400e3, 20e3);
    EXPECT_NEAR(rp, earth::kRadius + 400e3, 20e3);
    EXPECT_GE(ta, sts->GetMET());
    EXPECT_GE(tp, sts->GetMET());
    EXPECT_FALSE(sv->GetTimeAtAltitude(121920).has_value()) << "a circular orbit never comes down";

    // Outside 104 … 303 it stops.
    sts->GetGPCSystem()->SetMajorMode(304);
    test->step();
    EXPECT_EQ(std::find(active.begin(), active.end(), sv), active.end());
}

TEST_F(StateVectorSoftwareTest, ReseedsEveryFourSecondsTimesTheTimeAcceleration) {
    Atlantis* sts = LoadInOrbit();
    ASSERT_NE(sts, nullptr);
    ASSERT_NE(Software(sts), nullptr);
    test->runFor(10);
    std::size_t mark = Log().size();
    test->runFor(40.1);
    EXPECT_NEAR(PosLinesSince(mark), 10, 1);
    // Each line is "Pos: x y z Vel: x y z", the equatorial-frame state at that update.
    std::string last;
    for (const std::string& line : Log()) {
        if (line.rfind("Pos: ", 0) == 0) last = line;
    }
    VECTOR3 pos, vel, p, v;
    HostState(sts, pos, vel);
    ASSERT_EQ(
        std::sscanf(last.c_str(), "Pos: %lf %lf %lf Vel: %lf %lf %lf", &p.x, &p.y, &p.z, &v.x, &v.y, &v.z), 6)
        << last;
    EXPECT_NEAR(length(p), length(pos), 1e3);
    EXPECT_LT(length(p - pos), 4.1 * length(vel));  // at most one interval old
    EXPECT_NEAR(length(v), length(vel), 1.0);

    oapiSetTimeAcceleration(10);
    test->runFor(50);
    mark = Log().size();
    test->runFor(400.1);
    EXPECT_NEAR(PosLinesSince(mark), 10, 1);
}

TEST_F(StateVectorSoftwareTest, AMissingTargetLoadsWithoutTargetAndIsNotSavedAgain) {
    Atlantis* sts = LoadInOrbit(SoftwareBlock("  TARGET_VESSEL Nobody Here\n"));
    ASSERT_NE(sts, nullptr);
    dps::StateVectorSoftware* sv = Software(sts);
    ASSERT_NE(sv, nullptr);
    EXPECT_FALSE(sv->HasTarget());
    EXPECT_TRUE(LoggedContaining("Nobody Here"));
    test->runFor(10);
    VECTOR3 p{1, 1, 1}, v{1, 1, 1};
    EXPECT_FALSE(sv->GetPropagatedTargetStateVectors(sts->GetMET(), p, v));
    EXPECT_EQ(p, _V(0, 0, 0));
    const std::string block = SavedVesselBlock();
    EXPECT_NE(block.find("@BEGINSOFTWARE StateVectorSoftware"), std::string::npos);
    EXPECT_EQ(block.find("TARGET_VESSEL"), std::string::npos);
}

TEST_F(StateVectorSoftwareTest, FollowsATargetUntilItIsDeleted) {
    Atlantis* sts = LoadInOrbit(SoftwareBlock("  TARGET_VESSEL ISS\n"),
                                "ISS:Box\n" + OrbitLines(420e3, 51.6 * RAD, 0.01) + "END\n");
    ASSERT_NE(sts, nullptr);
    dps::StateVectorSoftware* sv = Software(sts);
    ASSERT_NE(sv, nullptr);
    ASSERT_TRUE(sv->HasTarget());
    test->runFor(20);
    VESSEL* iss = test->vessel("ISS");
    ASSERT_NE(iss, nullptr);
    VECTOR3 pos, vel, p, v;
    HostState(iss, pos, vel);
    ASSERT_TRUE(sv->GetPropagatedTargetStateVectors(sts->GetMET() + kFrame, p, v));
    EXPECT_LT(length(p - pos), 20.0);
    EXPECT_NE(SavedVesselBlock().find("TARGET_VESSEL ISS"), std::string::npos);

    ASSERT_TRUE(oapiDeleteVessel(iss->GetHandle()));
    test->runFor(10);
    EXPECT_FALSE(sv->HasTarget());
    EXPECT_TRUE(LoggedContaining("Target vessel ISS no longer exists"));
    EXPECT_FALSE(sv->GetPropagatedTargetStateVectors(sts->GetMET(), p, v));
    EXPECT_EQ(SavedVesselBlock().find("TARGET_VESSEL"), std::string::npos);
}

TEST_F(StateVectorSoftwareTest, LaunchPositionIsTakenAtLiftOffAndKeptInTheScenario) {
    Atlantis* sts = LoadInOrbit();
    ASSERT_NE(sts, nullptr);
    dps::StateVectorSoftware* sv = Software(sts);
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->GetLaunchSitePosition(), _V(0, 0, 0));
    sts->GetGPCSystem()->SetMajorMode(102);
    test->step();
    VECTOR3 pos, vel;
    HostState(sts, pos, vel);
    const VECTOR3 t0 = sv->GetLaunchSitePosition();
    EXPECT_LT(length(t0 - pos), 200.0);  // taken at the start of the frame
    EXPECT_GT(length(t0), earth::kRadius);
    const auto& active = sts->GetGPCSystem()->GetActiveSoftware();
    EXPECT_EQ(std::find(active.begin(), active.end(), sv), active.end());

    // Saved while active, read back by a fresh orbiter.
    sts->GetGPCSystem()->SetMajorMode(201);
    test->step();
    const std::string block = SavedVesselBlock();
    const auto at = block.find("T0_POS ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = block.substr(at, block.find('\n', at) - at);
    Restart();
    Atlantis* again = LoadInOrbit(SoftwareBlock("  " + line + "\n"));
    ASSERT_NE(again, nullptr);
    EXPECT_LT(length(Software(again)->GetLaunchSitePosition() - t0), 1.0);
}

TEST_F(StateVectorSoftwareTest, GPCSoftwareBlocksLostWhenARunIsSavedBeforeItsFirstFrame) {
    // Saved at time 0, as a run of no frames or a script's save before its first wait does.
    const std::string scenario = "BEGIN_VESSELS\nAtlantis:OrvexVessel\n  CONFIGURATION 3\n  OPS 201\n" +
                                 OrbitLines(400e3, 51.6 * RAD) +
                                 SoftwareBlock("  T0_POS 1.25 -2.5 6378137.125\n") + "END\nEND_VESSELS\n";
    ASSERT_TRUE(host->loadScenarioText(scenario));
    const std::string first = host->saveScenarioText();
    EXPECT_NE(first.find("  @BEGINSOFTWARE StateVectorSoftware\n  T0_POS 1.25 -2.5 6378137.125\n"),
              std::string::npos)
        << first;
    Restart();
    ASSERT_TRUE(host->loadScenarioText(first));
    EXPECT_EQ(host->saveScenarioText(), first);
    // Once the mode is entered the software is active and saves the same block.
    test->step();
    EXPECT_NE(SavedVesselBlock().find("T0_POS 1.25 -2.5 6378137.125\n"), std::string::npos);
}

// Regression: saved during the ascent (102, 103, where the software is inactive) the launch position
// was not written, and the resumed switch to 102 took it again from the airborne orbiter.
TEST_F(StateVectorSoftwareTest, LaunchPositionLostWhenARunIsSavedDuringTheAscent) {
    for (unsigned int mode : {102u, 103u}) {
        SCOPED_TRACE(mode);
        Restart();
        Atlantis* sts = LoadInOrbit();
        ASSERT_NE(sts, nullptr);
        sts->GetGPCSystem()->SetMajorMode(102);
        test->step();
        const VECTOR3 t0 = Software(sts)->GetLaunchSitePosition();
        sts->GetGPCSystem()->SetMajorMode(mode);
        test->runFor(10);  // some 76 km on
        EXPECT_EQ(sts->GetGPCMajorMode(), static_cast<int>(mode));
        const std::string saved = host->saveScenarioText();
        EXPECT_NE(saved.find("@BEGINSOFTWARE StateVectorSoftware\n  T0_POS "), std::string::npos) << saved;

        Restart();
        ASSERT_TRUE(host->loadScenarioText(saved));
        Atlantis* again = Orbiter();
        ASSERT_NE(again, nullptr);
        test->step();  // enters the saved mode
        EXPECT_EQ(again->GetGPCMajorMode(), static_cast<int>(mode));
        EXPECT_LT(length(Software(again)->GetLaunchSitePosition() - t0), 1.0);
        auto launchLine = [](const std::string& text) {
            const auto at = text.find("T0_POS ");
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        };
        EXPECT_EQ(launchLine(host->saveScenarioText()), launchLine(saved));
    }
}

TEST_F(StateVectorSoftwareTest, SaveInAModeWhereItIsInactiveWritesNoBlockBeforeALaunchPositionIsHeld) {
    // On the pad (101) nothing is held yet: the scenario keeps the text it has.
    Atlantis* sts = LoadInOrbit();
    ASSERT_NE(sts, nullptr);
    sts->GetGPCSystem()->SetMajorMode(101);
    test->step();
    EXPECT_EQ(SavedVesselBlock().find("StateVectorSoftware"), std::string::npos);
}

TEST_F(StateVectorSoftwareTest, BadLaunchPositionIsLoggedAndIgnored) {
    Atlantis* sts = LoadInOrbit(SoftwareBlock("  T0_POS 1 two 3\n"));
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(Software(sts)->GetLaunchSitePosition(), _V(0, 0, 0));
    EXPECT_TRUE(LoggedContaining("Bad T0_POS"));
}

}  // namespace
}  // namespace orbiter_test
