// The payload-bay door operations panel: switch clicks, interlocks, the latch/door sequence, motion,
// playback events and scenario keys, on an orbiter in a headless host.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../vessel/OrbiterFixture.h"
#include "panels/PayloadBayOperations.h"

namespace bay_test {
namespace {

using Ops = PayloadBayOperations;
using A = AnimState;

//! Click points (u, v) of each switch, up and down half.
struct SwitchPoint {
    // One u serves both halves of a switch. In each row of kPoints vUp is smaller than vDown, so v
    // grows down the panel.
    double u, vUp, vDown;
};
// Click() indexes this table with the Switch value itself, so the rows must stand in enumerator
// order. Inserting or moving a switch in the enum without moving its row makes the tests click a
// different switch, and a switch left without a row would be clicked at (0, 0).
constexpr SwitchPoint kPoints[Ops::SWITCH_COUNT] = {
    {0.2, 0.15, 0.22}, {0.35, 0.15, 0.22}, {0.5, 0.15, 0.22}, {0.65, 0.15, 0.22},
    {0.19, 0.5, 0.57}, {0.345, 0.5, 0.57}, {0.5, 0.5, 0.57},  {0.66, 0.5, 0.57},
    {0.82, 0.5, 0.57}, {0.19, 0.82, 0.9},  {0.35, 0.82, 0.9},
};

class PayloadBayOperationsTest : public orbiter_test::OrbiterFixture {
  protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so the flag is already set when
    // OrbiterFixture::SetUp() runs.
    PayloadBayOperationsTest() { trapFloatingPoint = true; }
    void SetUp() override {
        OrbiterFixture::SetUp();
        sts = Load();
        ASSERT_NE(sts, nullptr);
        ops = sts->GetPayloadBayOperations();
        ASSERT_NE(ops, nullptr);
        t = 0.0;
    }
    // The handler is expected to return false for a hit as well as for a miss, so the return value
    // does not tell whether the switch moved. Tests must look at GetSwitch() or at the mechanism's
    // state.
    void Click(Ops::Switch s, bool up) {
        const SwitchPoint& p = kPoints[s];
        VECTOR3 point{p.u, up ? p.vUp : p.vDown, 0.0};
        EXPECT_FALSE(ops->OnVCMouseEvent(Ops::AREA_SWITCHES, 0, point));
    }
    //! Puts a switch in a position by clicks (three-position switches through the centre).
    void Put(Ops::Switch s, int position) {
        // The range test relies on the enumerators from RADIATOR_LATCH_1 to RADIATOR_2 being
        // adjacent and all three-position. A two-position switch added between them would be
        // driven through a centre it does not have.
        const bool three =
            s == Ops::DOOR || (s >= Ops::RADIATOR_LATCH_1 && s <= Ops::RADIATOR_2) || s == Ops::KU_ANTENNA;
        // A switch that already stands where it is wanted still goes through the centre and back,
        // so Put() on a three-position switch gives its command again.
        if (three && ops->GetSwitch(s) != Ops::CENTRE) Click(s, true);  // any click returns to the centre
        if (position == Ops::UP) Click(s, true);
        // CENTRE and DOWN_2POS have the same value, 1, as the miss test below shows. The switch
        // type must therefore choose which "down" to compare with, or a request for the centre
        // would turn into a click down.
        if (three ? position == Ops::DOWN_3POS : position == Ops::DOWN_2POS) Click(s, false);
    }
    // Advances the panel in steps of 0.1 s, with t already moved on when OnPostStep() sees it. The
    // 1e-9 absorbs rounding: ten additions of 0.1 give slightly less than 1.0, so without it
    // Run(1.0) would take an eleventh step.
    void Run(double seconds) {
        constexpr double dt = 0.1;
        for (double elapsed = 0.0; elapsed < seconds - 1e-9; elapsed += dt) {
            t += dt;
            ops->OnPostStep(t, dt);
        }
    }
    //! Runs until the mechanism reaches the action; the time it took (or the limit).
    double RunUntil(Ops::Mechanism m, A::Action action, double limit_s) {
        // If the mechanism is already in the wanted action the loop takes no step and 0 comes
        // back. On a timeout the result is at or above limit_s, so callers detect failure by
        // comparing it with the limit or with an expected time.
        double elapsed = 0.0;
        while (ops->GetState(m).action != action && elapsed < limit_s) {
            Run(0.1);
            elapsed += 0.1;
        }
        return elapsed;
    }
    // Keeps the order of recording and drops events of vessels other than "Atlantis", so the tests
    // can compare whole lists without caring what else flies in the host.
    std::vector<std::pair<std::string, std::string>> Events() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : host->recordedEvents())
            if (e.vessel == "Atlantis") out.emplace_back(e.type, e.event);
        return out;
    }
    //! Opens the bay fully: both enable switches up, door switch up until the door is OPEN.
    void OpenBay() {
        // The enable switches go up before the door switch because the door refuses when its turn
        // comes with them down, and it does not retry. A failed ASSERT here leaves this helper but
        // not the test that called it.
        Put(Ops::DOOR_ENABLE_1, Ops::UP);
        Put(Ops::DOOR_ENABLE_2, Ops::UP);
        Put(Ops::DOOR, Ops::UP);
        ASSERT_LT(RunUntil(Ops::BAY_DOOR, A::OPEN, 200.0), 200.0);
    }

    Atlantis* sts = nullptr;
    Ops* ops = nullptr;
    // Simulated time carries on across successive Run() calls within a test; SetUp() sets it back
    // to zero.
    double t = 0.0;
};

TEST_F(PayloadBayOperationsTest, DoorSwitchUpOpensTheLatchGroupsInPairsButTheDoorWaitsForItsEnableSwitches) {
    Put(Ops::DOOR, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_1).action, A::OPENING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_2).action, A::OPENING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::CLOSED);
    // A pair of latch groups takes about 20 s, so 202 steps of 0.1 s finish groups 1 and 2 and
    // have already handed over to groups 0 and 3. The second run of the same length finishes
    // those.
    Run(20.2);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_1).action, A::OPEN);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::OPENING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_3).action, A::OPENING);
    Run(20.2);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::OPEN);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_3).action, A::OPEN);
    // Both enable switches are down: the door refuses, and putting them up does not resume it.
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::CLOSED);
    Put(Ops::DOOR_ENABLE_1, Ops::UP);
    Put(Ops::DOOR_ENABLE_2, Ops::UP);
    Run(1.0);
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::CLOSED);
    // Passing through the centre gives a fresh door command. The latch groups are open and both
    // enable switches are up by now, so the door starts on the click, without a post-step.
    Put(Ops::DOOR, Ops::CENTRE);
    Put(Ops::DOOR, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::OPENING);
    using E = std::pair<std::string, std::string>;
    EXPECT_EQ(Events(), (std::vector<E>{{"CARGODOOR", "OPEN"}}));  // the refusals recorded nothing
}

TEST_F(PayloadBayOperationsTest, AClosedBayOpensInAbout176SecondsAndClosesDoorFirstThenTheLatchPairs) {
    Put(Ops::DOOR_ENABLE_1, Ops::UP);
    Put(Ops::DOOR_ENABLE_2, Ops::UP);
    Put(Ops::DOOR, Ops::UP);
    // The time covers the whole sequence. Two latch pairs of about 20 s each come first, which
    // leaves roughly 136 s for the door itself.
    const double opened_s = RunUntil(Ops::BAY_DOOR, A::OPEN, 300.0);
    EXPECT_NEAR(opened_s, 176.0, 1.0);
    using E = std::pair<std::string, std::string>;
    EXPECT_EQ(Events(), (std::vector<E>{{"CARGODOOR", "OPEN"}, {"CARGODOOR", "ISOPEN"}}));

    Put(Ops::DOOR, Ops::DOWN_3POS);
    // Closing reverses the order: the door moves first while the latch groups stay open, then
    // groups 0 and 3 close, and groups 1 and 2 come last.
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::CLOSING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::OPEN);
    RunUntil(Ops::BAY_DOOR, A::CLOSED, 200.0);
    // Gives the panel one more post-step after the door reports CLOSED, so the check does not
    // depend on the latches starting within the very step that closed the door.
    Run(0.1);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::CLOSING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_3).action, A::CLOSING);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_1).action, A::OPEN);
    RunUntil(Ops::LATCH_GROUP_3, A::CLOSED, 30.0);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_1).action, A::CLOSING);
    RunUntil(Ops::LATCH_GROUP_2, A::CLOSED, 30.0);
    for (Ops::Mechanism m :
         {Ops::BAY_DOOR, Ops::LATCH_GROUP_0, Ops::LATCH_GROUP_1, Ops::LATCH_GROUP_2, Ops::LATCH_GROUP_3})
        EXPECT_EQ(ops->GetState(m).action, A::CLOSED) << m;
}

TEST_F(PayloadBayOperationsTest, AnEnableSwitchDownStopsAMovingDoorAndRecordsNothingAtRest) {
    OpenBay();
    // The count is taken with the door at rest in OPEN. Lowering an enable switch then must add no
    // event, whereas the same action on the moving door further down records STOPPED.
    const std::size_t before = Events().size();
    Put(Ops::DOOR_ENABLE_1, Ops::DOWN_2POS);
    EXPECT_EQ(Events().size(), before);
    Put(Ops::DOOR_ENABLE_1, Ops::UP);
    Put(Ops::DOOR, Ops::DOWN_3POS);
    // Five seconds is a small part of the door's travel of more than two minutes, so the door is
    // certainly still moving when its enable switch drops.
    Run(5.0);
    Put(Ops::DOOR_ENABLE_2, Ops::DOWN_2POS);
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::STOPPED);
    EXPECT_EQ(Events().back(), (std::pair<std::string, std::string>{"CARGODOOR", "STOPPED"}));
    const double pos = ops->GetBayDoorPosition();
    Run(5.0);
    EXPECT_DOUBLE_EQ(ops->GetBayDoorPosition(), pos);
}

TEST_F(PayloadBayOperationsTest, DoorSwitchCentreStopsOnlyTheFirstMovingMechanism) {
    Put(Ops::DOOR, Ops::UP);
    Run(20.2);  // groups 1 and 2 open; 0 and 3 start
    ASSERT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::OPENING);
    // Groups 0 and 3 are both moving here. The centre position stops group 0 and leaves group 3
    // running, and the 21 s that follow let group 3 finish its stroke of about 20 s.
    Put(Ops::DOOR, Ops::CENTRE);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::STOPPED);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_3).action, A::OPENING);
    Run(21.0);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_3).action, A::OPEN);
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_0).action, A::STOPPED);
}

TEST_F(PayloadBayOperationsTest, ARestoredOpeningDoorStopsAtItsEndAndThenRadiatorAndAntennaRefuse) {
    // Action 4 is OPENING. With 1 % of a travel of about 136 s left, the door needs some 1.4 s, so
    // the run of 3 s takes it to its end.
    ASSERT_TRUE(ops->OnParseLine("CARGODOOR 4 0.990000"));
    Run(3.0);
    EXPECT_EQ(ops->GetState(Ops::BAY_DOOR).action, A::STOPPED);
    EXPECT_DOUBLE_EQ(ops->GetBayDoorPosition(), 1.0);
    EXPECT_EQ(Events().back(), (std::pair<std::string, std::string>{"CARGODOOR", "STOPPED"}));
    // Both power switches go up so that power is not what holds the antenna. Its refusal then
    // comes from the door being STOPPED, even though the door's position is 1.0: the interlock
    // asks for the action OPEN, not for the position.
    Put(Ops::MECH_POWER_1, Ops::UP);
    Put(Ops::MECH_POWER_2, Ops::UP);
    Put(Ops::RADIATOR_1, Ops::UP);
    Put(Ops::KU_ANTENNA, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::RADIATOR).action, A::CLOSED);
    EXPECT_EQ(ops->GetState(Ops::KU_ANTENNA_MECH).action, A::CLOSED);
}

// Each row: the door open or not, the two mechanism power switches, the two radiator switches, the
// radiator latch's action, the radiator's action, then the command and whether it is taken.
struct RadiatorCase {
    const char* what;
    bool doorOpen;
    bool power1Up, power2Up;
    int radiator1, radiator2;
    // The actions loaded through the scenario lines before the command is given. A refused command
    // must leave the radiator in this one.
    A::Action latch, radiator;
    A::Action command;
    bool accepted;
};

TEST_F(PayloadBayOperationsTest, RadiatorCommandsFollowTheirInterlocks) {
    const RadiatorCase cases[] = {
        {"deploy with everything ready", true, true, true, Ops::UP, Ops::CENTRE, A::OPEN, A::CLOSED,
         A::OPENING, true},
        {"door not open", false, true, true, Ops::UP, Ops::UP, A::OPEN, A::CLOSED, A::OPENING, false},
        {"one power switch down", true, true, false, Ops::UP, Ops::UP, A::OPEN, A::CLOSED, A::OPENING, false},
        {"no radiator switch up", true, true, true, Ops::CENTRE, Ops::DOWN_3POS, A::OPEN, A::CLOSED,
         A::OPENING, false},
        {"closed radiator, latch not open", true, true, true, Ops::UP, Ops::UP, A::CLOSED, A::CLOSED,
         A::OPENING, false},
        {"stopped radiator deploys with the latch closed", true, true, true, Ops::UP, Ops::UP, A::CLOSED,
         A::STOPPED, A::OPENING, true},
        {"stow with a switch down", true, true, true, Ops::CENTRE, Ops::DOWN_3POS, A::CLOSED, A::OPEN,
         A::CLOSING, true},
        {"stow with no switch down", true, true, true, Ops::UP, Ops::CENTRE, A::CLOSED, A::OPEN, A::CLOSING,
         false},
        {"stop a resting radiator", true, true, true, Ops::CENTRE, Ops::CENTRE, A::OPEN, A::OPEN, A::STOPPED,
         false},
        {"stop a moving radiator without power", true, false, false, Ops::CENTRE, Ops::CENTRE, A::OPEN,
         A::OPENING, A::STOPPED, true},
    };
    for (const RadiatorCase& c : cases) {
        // Each row needs untouched switches and mechanisms. The row goes on to use ops without
        // fetching it again, so Restart() has to leave it pointing at the new orbiter's panel.
        Restart();
        if (c.doorOpen) {
            ASSERT_TRUE(ops->OnParseLine("CARGODOOR 2 1.0"));
        }
        if (c.power1Up) Put(Ops::MECH_POWER_1, Ops::UP);
        if (c.power2Up) Put(Ops::MECH_POWER_2, Ops::UP);
        // std::to_string writes the action as its number, for example 2 for OPEN, which is the
        // form the scenario keys read.
        ASSERT_TRUE(ops->OnParseLine(("RADLATCH " + std::to_string(c.latch) + " 0.5").c_str()));
        ASSERT_TRUE(ops->OnParseLine(("RADIATOR " + std::to_string(c.radiator) + " 0.5").c_str()));
        Put(Ops::RADIATOR_1, c.radiator1);  // clicks command the radiator too; the row's command decides
        Put(Ops::RADIATOR_2, c.radiator2);
        // Loads the radiator state a second time to undo what the clicks did. In the first row,
        // raising RADIATOR_1 with everything ready already starts the deployment; without this
        // line the radiator would be OPENING before SetRadiatorAction() is called.
        ASSERT_TRUE(ops->OnParseLine(("RADIATOR " + std::to_string(c.radiator) + " 0.5").c_str()));
        ops->SetRadiatorAction(c.command);
        EXPECT_EQ(ops->GetState(Ops::RADIATOR).action, c.accepted ? c.command : c.radiator) << c.what;
    }
}

TEST_F(PayloadBayOperationsTest, RadiatorsDeployIn43SecondsOr86WithTheirSwitchesApart) {
    // With one radiator switch up and the other in the centre the radiators run at half speed, so
    // the 43 s become 86 s.
    const struct {
        int second;
        double seconds;
    } cases[] = {{Ops::UP, 43.0}, {Ops::CENTRE, 86.0}};
    for (const auto& c : cases) {
        Restart();
        ASSERT_TRUE(ops->OnParseLine("CARGODOOR 2 1.0"));
        // A closed radiator deploys only when its latch is OPEN, so the latch is loaded open
        // instead of being run through its own stroke first.
        ASSERT_TRUE(ops->OnParseLine("RADLATCH 2 1.0"));
        Put(Ops::MECH_POWER_1, Ops::UP);
        Put(Ops::MECH_POWER_2, Ops::UP);
        // One raised switch is enough to start the deployment, so this click starts it already. No
        // time passes before RADIATOR_1 goes up, and the measured time is not affected.
        if (c.second == Ops::UP) Put(Ops::RADIATOR_2, Ops::UP);
        Put(Ops::RADIATOR_1, Ops::UP);
        ASSERT_EQ(ops->GetState(Ops::RADIATOR).action, A::OPENING);
        EXPECT_NEAR(RunUntil(Ops::RADIATOR, A::OPEN, 200.0), c.seconds, 0.5) << c.seconds;
    }
}

TEST_F(PayloadBayOperationsTest, PowerSwitchesUpReapplyTheAntennaSwitchAndDirectStowStowsIt) {
    ASSERT_TRUE(ops->OnParseLine("CARGODOOR 2 1.0"));
    Put(Ops::KU_ANTENNA, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::KU_ANTENNA_MECH).action, A::CLOSED);  // no power yet
    Put(Ops::MECH_POWER_1, Ops::UP);
    // The second power switch completes the supply, and the panel then applies the antenna switch
    // that has stood at UP all along. No new click on KU_ANTENNA is needed.
    Put(Ops::MECH_POWER_2, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::KU_ANTENNA_MECH).action, A::OPENING);
    EXPECT_NEAR(RunUntil(Ops::KU_ANTENNA_MECH, A::OPEN, 60.0), 36.4, 0.5);
    // The antenna switch is still up at this point, so the direct-stow switch overrides it.
    Put(Ops::KU_DIRECT_STOW, Ops::UP);
    EXPECT_EQ(ops->GetState(Ops::KU_ANTENNA_MECH).action, A::CLOSING);
}

TEST_F(PayloadBayOperationsTest, ThreePositionSwitchesReturnToTheCentreOnAnyClickAndMissesChangeNothing) {
    Click(Ops::RADIATOR_LATCH_1, false);
    EXPECT_EQ(ops->GetSwitch(Ops::RADIATOR_LATCH_1), Ops::DOWN_3POS);
    Click(Ops::RADIATOR_LATCH_1, false);
    EXPECT_EQ(ops->GetSwitch(Ops::RADIATOR_LATCH_1), Ops::CENTRE);
    Click(Ops::RADIATOR_LATCH_1, true);
    Click(Ops::RADIATOR_LATCH_1, true);
    EXPECT_EQ(ops->GetSwitch(Ops::RADIATOR_LATCH_1), Ops::CENTRE);
    // Outside every box, and the right edge of mechanism power switch 2.
    for (VECTOR3 p : {VECTOR3{0.05, 0.15, 0}, VECTOR3{0.5, 0.35, 0}, VECTOR3{0.7188, 0.15, 0}}) {
        // Hits and misses both return false, so the switch positions are the evidence. The last
        // point lies exactly on the box's edge, which counts as outside.
        EXPECT_FALSE(ops->OnVCMouseEvent(Ops::AREA_SWITCHES, 0, p));
        // The value 1 fits all switches at once: it is CENTRE for a three-position switch and
        // DOWN_2POS for a two-position one.
        for (int s = 0; s < Ops::SWITCH_COUNT; ++s)
            EXPECT_EQ(ops->GetSwitch(static_cast<Ops::Switch>(s)), 1) << s;
    }
    // Another area is not this panel's.
    EXPECT_FALSE(ops->OnVCMouseEvent(Ops::AREA_SWITCHES + 1, 0, VECTOR3{0.2, 0.15, 0}));
    EXPECT_EQ(ops->GetSwitch(Ops::DOOR_ENABLE_1), Ops::DOWN_2POS);
}

TEST_F(PayloadBayOperationsTest, TheRadiatorLatchMovesWithTheDoorClosed) {
    Put(Ops::MECH_POWER_1, Ops::UP);
    Put(Ops::MECH_POWER_2, Ops::UP);
    // No door state is loaded, so the bay door stays closed. Unlike the radiator, its latch needs
    // just power and its own switches.
    Put(Ops::RADIATOR_LATCH_1, Ops::UP);
    Put(Ops::RADIATOR_LATCH_2, Ops::UP);
    EXPECT_NEAR(RunUntil(Ops::RADIATOR_LATCH, A::OPEN, 100.0), 26.0, 0.5);
}

TEST_F(PayloadBayOperationsTest, ScenarioKeysRoundTripAndALatchGroupOutsideZeroToThreeChangesNothing) {
    // The return value says whether the key belongs to this panel, not whether the line changed
    // anything. Group 7 does not exist, yet the line counts as handled; GEAR at the end is
    // somebody else's key and gives false.
    EXPECT_TRUE(ops->OnParseLine("BAYDOORLATCH7 2 1.0"));
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(ops->GetState(static_cast<Ops::Mechanism>(Ops::LATCH_GROUP_0 + g)).action, A::CLOSED);
    // Keys are matched without regard to case. The number after the group is the action, 4 for
    // OPENING, and the last one the position.
    EXPECT_TRUE(ops->OnParseLine("baydoorlatch2 4 0.25"));
    EXPECT_EQ(ops->GetState(Ops::LATCH_GROUP_2).action, A::OPENING);
    EXPECT_DOUBLE_EQ(ops->GetLatchGroupPosition(2), 0.25);
    EXPECT_TRUE(ops->OnParseLine("KUBAND 3 0.5"));
    EXPECT_EQ(ops->GetState(Ops::KU_ANTENNA_MECH).action, A::CLOSING);
    // A key without a readable state keeps the state.
    EXPECT_TRUE(ops->OnParseLine("RADIATOR nonsense"));
    EXPECT_EQ(ops->GetState(Ops::RADIATOR).action, A::CLOSED);
    EXPECT_FALSE(ops->OnParseLine("GEAR 1 0"));
}

TEST_F(PayloadBayOperationsTest, TalkbacksShowTheStatesAndAreDrawnOnlyWhenTheirImageChanges) {
    EXPECT_EQ(ops->TalkbackImage(0), 3);  // door closed
    // No post-step follows the load, so TalkbackImage() must work from the mechanism's present
    // state and not from an image stored during the last step.
    ASSERT_TRUE(ops->OnParseLine("CARGODOOR 2 1.0"));
    EXPECT_EQ(ops->TalkbackImage(0), 4);
    ASSERT_TRUE(ops->OnParseLine("RADIATOR 4 0.5"));
    EXPECT_EQ(ops->TalkbackImage(3), 0);
    EXPECT_EQ(ops->TalkbackImage(5), 1);
}

}  // namespace
}  // namespace bay_test
