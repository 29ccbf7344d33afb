// The orbiter's service operations and their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OrbiterFixture.h"
#include "dps/MasterTimingUnit.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace orbiter_test {
namespace {

// Calls the orbiter's service methods directly and checks their results, limits and refusals.
// Static formulas are tried on tables of numbers without an orbiter; the other tests load one,
// change its state through the services or the GPC system, and step the host where the change
// needs a step to show. Several services report failure through their return value and leave the
// output argument alone, so tests fill that argument with an impossible value first.
class ServicesTest : public OrbiterFixture {
  protected:
    // Counts equal lines in the whole log so far. Compare two counts taken before and after a call
    // to learn what that call logged.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(Log().begin(), Log().end(), line));
    }
};

TEST_F(ServicesTest, PureServiceFormulas) {
    struct Percent {
        double level;
        short shown;
    } const percents[] = {{100.0, 99}, {99.0, 99}, {98.99, 98}, {50.7, 50}, {0.0, 0}, {-3.0, 0}};
    // The shown percentage is cut, not rounded, and held within 0 to 99: 98.99 shows 98, 100 shows
    // 99, and -3 shows 0.
    for (const Percent& p : percents) EXPECT_EQ(Atlantis::ETPropellantPercent(p.level), p.shown) << p.level;

    struct Reference {
        double t;
        double value;
    } const references[] = {{0, 0},     {29.9, 21.33 * 29.9}, {30, 640},   {50, 974},
                            {70, 1407}, {90, 1875},           {110, 2187}, {120, 2187 + 156}};
    // The curve is made of straight pieces. Just below 30 it is 21.33 times t, about 637.8 at
    // 29.9, and at 30 the next piece starts from 640. The value at 120 continues the slope between
    // 90 and 110: (2187 - 1875) / 20 = 15.6, and ten more units give 156.
    for (const Reference& r : references)
        EXPECT_NEAR(Atlantis::FirstStageReference(r.t), r.value, 1e-9) << r.t;

    struct Velocity {
        VECTOR3 v, r;
        int result;
        VECTOR3 fps;
    } const velocities[] = {
        {_V(0, 0, 0), _V(6.4e6, 0, 0), 1, {}},
        {_V(100, 0, 0), _V(0, 0, 0), 1, {}},
        {_V(0, 100, 0), _V(6.4e6, 0, 0), 0, _V(328.0839895, 0, 0)},
        // Falling straight down: the whole speed lies along the velocity and along "down".
        {_V(-100, 0, 0), _V(6.4e6, 0, 0), 0, _V(328.0839895, 0, 328.0839895)},
    };
    // A zero velocity or a zero position has no direction, so both return 1. For the rest, 100 m/s
    // becomes 328.084 ft/s.
    for (const Velocity& c : velocities) {
        VECTOR3 out = _V(-1, -1, -1);
        EXPECT_EQ(Atlantis::SurfaceVelocityFPS(c.v, c.r, out), c.result);
        const VECTOR3 expected = c.result == 0 ? c.fps : _V(-1, -1, -1);  // nothing written on failure
        EXPECT_NEAR(out.x, expected.x, 1e-6);
        EXPECT_NEAR(out.y, expected.y, 1e-6);
        EXPECT_NEAR(out.z, expected.z, 1e-6);
    }
    // Descending obliquely: the first part is the speed, the last its share toward the body centre.
    VECTOR3 out;
    // The position lies along -z, so "down" is +z. The speed is sqrt(30*30 + 40*40) = 50, of which
    // 40 points down.
    ASSERT_EQ(Atlantis::SurfaceVelocityFPS(_V(0, 30, 40), _V(0, 0, -6.4e6), out), 0);
    EXPECT_NEAR(out.x, 50 * 3.280839895, 1e-9);
    EXPECT_NEAR(out.y, 0.0, 1e-9);
    EXPECT_NEAR(out.z, 40 * 3.280839895, 1e-9);
}

TEST_F(ServicesTest, SPECAndDISPNumbersByOPS) {
    struct Case {
        int ops;
        std::vector<int> valid;
    } const cases[] = {
        {0, {1, 2, 6}},
        {1, {0, 1, 6, 18, 23, 50, 51, 53}},
        {2, {0, 1, 2, 6, 18, 19, 20, 21, 22, 23, 25, 33, 34, 55}},
        {3, {0, 1, 6, 18, 21, 22, 23, 50, 51, 53, 55}},
        {4, {}},
        {5, {}},
        {6, {0, 1, 6, 18, 23, 50, 51, 53}},
        {7, {}},
        {8, {0, 1, 2, 6, 18, 19, 23, 40, 41, 42, 43, 44, 45, 55}},
        {9, {0, 1, 2, 6, 55, 62, 100, 101, 102, 104, 105, 106, 112, 113}},
        {10, {}},
    };
    for (const Case& c : cases) {
        // Walking from -1 to 120 also proves that each number missing from a row is refused, on
        // both sides of the listed range. An empty row means that the OPS accepts no number at
        // all.
        for (int spec = -1; spec <= 120; ++spec) {
            const bool valid = std::find(c.valid.begin(), c.valid.end(), spec) != c.valid.end();
            EXPECT_EQ(Atlantis::IsValidSPECInOPS(c.ops, spec), valid) << "OPS " << c.ops << " SPEC " << spec;
        }
    }
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_TRUE(sts->IsValidSPEC(0, 0));   // major mode 101: OPS 1
    // The OPS is the hundreds of the major mode, so 8 gives 0. SPEC 6 is valid in OPS 0 and 1
    // alike; it is the refusal of SPEC 0 that shows the change.
    sts->GetGPCSystem()->SetMajorMode(8);  // OPS 0
    host->step();
    EXPECT_FALSE(sts->IsValidSPEC(0, 0));
    EXPECT_TRUE(sts->IsValidSPEC(0, 6));
}

TEST_F(ServicesTest, ServiceEdgeCases) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);

    // Orbiter alone: no tank, no boosters.
    EXPECT_FALSE(sts->HasTank());
    EXPECT_EQ(sts->GetETPropellantPercent(), -1);
    EXPECT_EQ(sts->GetETPropellantLevel(), -1.0);
    // Booster numbers in and out of range give the same -1 when there are no boosters.
    for (short booster : {-1, 0, 1, 2}) EXPECT_EQ(sts->GetSRBThrustLevel(booster), -1) << booster;

    // Display processors are asked for just outside their numbering, on either side; the answer is
    // null, so a caller has to check it.
    EXPECT_EQ(sts->GetIDP(0), nullptr);
    EXPECT_EQ(sts->GetIDP(5), nullptr);
    EXPECT_EQ(sts->ReservedDoubleA(), 0.0);
    EXPECT_EQ(sts->ReservedDoubleB(), 0.0);
    EXPECT_EQ(sts->ReservedFifty(1, 2), 50.0);
    EXPECT_FALSE(sts->ReservedCheck("x"));
    EXPECT_TRUE(sts->HasExternalAirlock());
    EXPECT_FALSE(sts->HasHydraulicPressure());
    EXPECT_EQ(sts->GetGearState(), AnimState::CLOSED);
    EXPECT_EQ(sts->GetGPCMajorMode(), 101);
    EXPECT_EQ(sts->GetPropellantLevel(nullptr), 0.0);
    const VECTOR3& ofs = sts->GetOrbiterCoGOffset();
    EXPECT_TRUE(ofs == _V(0, 0, 0));
    EXPECT_TRUE(std::isfinite(sts->GetKEAS()));
    EXPECT_GE(sts->GetKEAS(), 0.0);

    // Outside major mode 102 the first-stage reference writes nothing.
    double reference = -7.0;
    EXPECT_EQ(sts->GetFirstStageReference(0, reference), 1);
    EXPECT_EQ(reference, -7.0);
    sts->GetGPCSystem()->SetMajorMode(102);
    host->step();
    EXPECT_EQ(sts->GetFirstStageReference(0, reference), 0);
    // The same as FirstStageReference gives for time 0, now that the mode allows it to write.
    EXPECT_EQ(reference, 0.0);

    // The launch services reach the sequencer and the operating program without a failed lookup.
    const int before = Count("ERROR: Could not find GPC software");
    EXPECT_TRUE(sts->SetLaunchMJD(60000.0));
    sts->StartRSLS();
    EXPECT_EQ(sts->GetSSMEPercentChamberPress(1), 0);
    EXPECT_EQ(Count("ERROR: Could not find GPC software") - before, 0);
    // Engine numbers outside 1..3 are refused before any lookup.
    for (int engine : {0, 4, -1}) EXPECT_EQ(sts->GetSSMEPercentChamberPress(engine), 0);
    EXPECT_EQ(Count("ERROR: Could not find GPC software") - before, 0);

    // No launch platform: the launch signals do nothing.
    EXPECT_EQ(sts->GetLaunchPlatform(), nullptr);
    // Nothing is returned here to compare; the calls must simply get through with a null platform.
    sts->SignalGPCStart();
    sts->StartSparks();
    sts->SignalT0();
    sts->SendPSN4();
}

TEST_F(ServicesTest, SpeedbrakeCommandsRecordTheirEvent) {
    Atlantis* sts = Load("  SPEEDBRAKE 1 0.5 0.5\n");
    ASSERT_NE(sts, nullptr);
    ASSERT_EQ(sts->GetSpeedbrakePosition(), 0.5);
    struct Case {
        double command;
        int state;
        const char* event;  //!< null: none
    } const cases[] = {{0.5, 2, nullptr}, {0.8, 4, "OPEN"}, {0.2, 3, "CLOSE"}, {0.5, 3, nullptr}};
    // No step runs between the commands, so the position stays at 0.5 and each command is judged
    // against it: 0.8 opens, 0.2 closes. The state carries over from row to row. A command equal
    // to the position records no event, and the last row keeps state 3 from the closing command
    // before it.
    for (const Case& c : cases) {
        const std::size_t events = host->recordedEvents().size();
        sts->SetSpeedbrake(c.command);
        EXPECT_EQ(sts->GetSpeedbrakeCommand(), c.command);
        EXPECT_EQ(sts->GetSpeedbrakeState(), c.state) << c.command;
        if (c.event) {
            // Has to hold before back() is called, which is undefined on an empty list.
            ASSERT_EQ(host->recordedEvents().size(), events + 1);
            EXPECT_EQ(host->recordedEvents().back().type, "SPEEDBRAKE");
            EXPECT_EQ(host->recordedEvents().back().event, c.event);
        } else {
            EXPECT_EQ(host->recordedEvents().size(), events) << c.command;
        }
    }
}

TEST_F(ServicesTest, BayDoorDragFactorsFollowTheDoorPosition) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    struct Case {
        double position, first, second;
    } const cases[] = {{0.0, 0.0, 0.0},
                       {0.2, std::sqrt(0.6), 0.0},
                       {0.3656, 1.0, 0.0},
                       {0.5, 1.0, std::sqrt(3 * (0.5 - 0.3656))},
                       {1.0, 1.0, 1.0}};
    // Each factor is the square root of three times the travel, held at 1. The first counts from
    // 0, the second from 0.3656: at 0.5 the first has reached its limit, while the second is
    // sqrt(3 * 0.1344), about 0.635.
    for (const Case& c : cases) {
        sts->SetBayDoorPosition(c.position);
        EXPECT_NEAR(sts->GetBayDoorDragFactor(0), c.first, 1e-12) << c.position;
        EXPECT_NEAR(sts->GetBayDoorDragFactor(1), c.second, 1e-12) << c.position;
    }
    // Latch number 3 is accepted and 4 is refused, with the result telling which.
    EXPECT_FALSE(sts->SetBayDoorLatchPosition(4, 1.0));
    EXPECT_TRUE(sts->SetBayDoorLatchPosition(3, 1.0));
}

TEST_F(ServicesTest, LiftOffStartsTheMissionClock) {
    Atlantis* sts = Load("  CONFIGURATION 0\n");
    ASSERT_NE(sts, nullptr);
    EXPECT_FALSE(sts->GetLiftOffFlag());
    EXPECT_TRUE(sts->HasTank());
    host->runFor(1.0);
    EXPECT_EQ(sts->GetMET(), 0.0);  // on the pad MET stays 0
    // Two clocks are involved: the timing unit starts from this call, while the vessel's own MET
    // is checked at the end and has not moved.
    sts->TriggerLiftOff();
    EXPECT_TRUE(sts->GetLiftOffFlag());
    host->step();  // the clock takes the start at its next step
    EXPECT_TRUE(sts->GetMTU()->IsMETRunning());
    short d = -1, h = -1, m = -1, s = -1;
    EXPECT_EQ(sts->GetMETComponents(0, d, h, m, s), 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(s, 0);
    // The half second keeps the reading away from a change of second, so the length of a step
    // cannot tip the result: 0 days, 0 hours, 1 minute and 5 seconds make 65.
    host->runFor(65.5);
    EXPECT_EQ(sts->GetMETComponents(0, d, h, m, s), 0);
    EXPECT_EQ(d * 86400 + h * 3600 + m * 60 + s, 65);
    // The vessel's own MET stays 0 until the stack leaves the pad (the post-step's state machine).
    EXPECT_EQ(sts->GetMET(), 0.0);
    EXPECT_EQ(sts->GetETPropellantPercent(), 99);  // the pad stack's full tank
}

}  // namespace
}  // namespace orbiter_test
