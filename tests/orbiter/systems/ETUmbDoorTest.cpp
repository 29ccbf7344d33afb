// ET umbilical doors: doors and latches move on their commands with the interlocks, report their end
// switches, drive the door animations and keep their positions in the scenario.
#include <gtest/gtest.h>

#include "SystemsFixture.h"
#include "systems/ETUmbDoorSystem.h"

namespace systems_test {
namespace {

using Doors = ETUmbDoorSystem;

// Drives the umbilical doors through one line bundle and reads their end switches back from a
// second one. A test loads an orbiter, optionally with a scenario block, sets command lines, lets
// simulated time run and then compares positions and switches. Positions are fractions of a
// stroke: a door runs from 0 closed to 1 open, its latch from 0 latched to 1 released, and the
// centerline latch ends at 1 when stowed. The helpers look the subsystem up through the loaded
// orbiter, so a load must come first.
class ETUmbDoorTest : public SystemsFixture {
  protected:
    Doors& System() const {
        return *dynamic_cast<Doors*>(sts->GetSubsystemDirector()->FindSubsystem("ETUmbDoors"));
    }
    // Commands and switches share the Line numbering but live in different bundles, so a command
    // line that is set says nothing about the switch of the same name.
    void Command(Doors::Line line, bool on) { SetLine("ETUmbDoors", line, on); }
    bool Switch(int line) const { return IsSet("ETUmbDoor microswitches", line); }
    std::vector<bool> Switches() const {
        std::vector<bool> s;
        for (int i = 0; i < Doors::LINE_COUNT; ++i) s.push_back(Switch(i));
        return s;
    }
    double Pos(Doors::Position p) const { return System().GetPosition(p); }
};

TEST_F(ETUmbDoorTest, FreshDoorsAreClosedAndLatchedWithTheCenterlineLatchStowed) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    // Checked before the first Pos call, because System dereferences the lookup result.
    ASSERT_NE(sts->GetSubsystemDirector()->FindSubsystem("ETUmbDoors"), nullptr);
    Frames(1);
    EXPECT_EQ(Switches(), (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
    EXPECT_EQ(Pos(Doors::CENTERLINE_LATCH), 1.0);
}

TEST_F(ETUmbDoorTest, ALatchedDoorOpensOnlyOnceItsLatchIsReleased) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    Command(Doors::LEFT_DOOR_OPEN, true);
    // The open command stays set from here to the end of the test, so the door starts by itself
    // once the latch clears.
    RunFor(3.0);
    EXPECT_EQ(Pos(Doors::LEFT_DOOR), 0.0);
    EXPECT_TRUE(Switch(Doors::LEFT_DOOR_CLOSE));

    Command(Doors::LEFT_DOOR_RELEASE, true);
    const double release = RunUntil([&] { return Pos(Doors::LEFT_LATCH) > Doors::LATCH_CLEAR; }, 10.0);
    // With a 6 s stroke starting at 0, reaching 0.95 takes 5.7 s.
    EXPECT_NEAR(release, 0.95 * 6.0, 0.1);
    EXPECT_EQ(Pos(Doors::RIGHT_LATCH), 0.0);  // the other door's latch stays
    const double open = RunUntil([&] { return Switch(Doors::LEFT_DOOR_OPEN); }, 40.0);
    // Timed from the moment the latch cleared: the switch trips at 0.99 of a 24 s stroke, about
    // 23.76 s.
    EXPECT_NEAR(open, 0.99 * 24.0, 0.3);
    EXPECT_FALSE(Switch(Doors::LEFT_DOOR_CLOSE));
    EXPECT_TRUE(Switch(Doors::LEFT_DOOR_RELEASE));
    EXPECT_FALSE(Switch(Doors::LEFT_DOOR_LATCH));
    // The switch trips just short of the end, so the last 0.24 s or so of travel must run before
    // the position is exactly 1.
    RunFor(1.0);
    EXPECT_EQ(Pos(Doors::LEFT_DOOR), 1.0);
    // The right door never moved.
    EXPECT_TRUE(Switch(Doors::RIGHT_DOOR_CLOSE));
}

TEST_F(ETUmbDoorTest, DoorMotionFollowsTheInterlocksAndCloseWins) {
    struct Case {
        const char* what;
        // One door value and one latch value serve both sides.
        double door, centerline, latch;
        bool close, open;
        int direction;  // -1 closing, 0 still, 1 opening
    };
    const Case cases[] = {
        {"part-way opens whatever the latch", 0.5, 0.0, 0.0, false, true, 1},
        {"part-way closes whatever the centerline latch", 0.5, 0.0, 0.0, true, false, -1},
        {"open door with the centerline latch deployed stays", 1.0, 0.5, 1.0, true, false, 0},
        {"open door with the centerline latch stowed closes", 1.0, 1.0, 1.0, true, false, -1},
        {"closed latched door stays", 0.0, 1.0, 0.0, false, true, 0},
        {"close and open together: close", 0.5, 1.0, 1.0, true, true, -1},
        {"no command: still", 0.5, 1.0, 1.0, false, false, 0},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps earlier commands and positions from leaking into the
        // next.
        Restart();
        char doors[64], latches[64];
        std::snprintf(doors, sizeof doors, "  ET_DOORS %f %f\n", c.door, c.door);
        std::snprintf(latches, sizeof latches, "  ET_DOOR_LATCHES %f %f %f\n", c.centerline, c.latch,
                      c.latch);
        ASSERT_NE(LoadOrbiter(std::string("@SUBSYSTEM ETUmbDoors\n") + doors + latches + "@ENDSUBSYSTEM\n"),
                  nullptr);
        Command(Doors::RIGHT_DOOR_CLOSE, c.close);
        Command(Doors::RIGHT_DOOR_OPEN, c.open);
        RunFor(1.0);
        const double moved = Pos(Doors::RIGHT_DOOR) - c.door;
        // Exact comparison works because 0, 0.5 and 1 survive the six-decimal text unchanged. A
        // moving door covers one second of travel, about 0.042 from 0.5.
        if (c.direction == 0)
            EXPECT_EQ(moved, 0.0) << c.what;
        else
            EXPECT_NEAR(moved, c.direction * Doors::DOOR_RATE, 0.003) << c.what;
        // Only the right door is commanded, so the left one shows that the commands are separate.
        EXPECT_EQ(Pos(Doors::LEFT_DOOR), c.door) << c.what;
    }
}

TEST_F(ETUmbDoorTest, LatchesMoveBothWaysAndTheCenterlineLatchOnlyStows) {
    // The values are centerline, left, right.
    ASSERT_NE(LoadOrbiter("@SUBSYSTEM ETUmbDoors\n  ET_DOOR_LATCHES 0.2 0.5 0.5\n@ENDSUBSYSTEM\n"), nullptr);
    Command(Doors::RIGHT_DOOR_LATCH, true);
    Command(Doors::LEFT_DOOR_RELEASE, true);
    Command(Doors::LEFT_DOOR_LATCH, true);  // latch wins over release
    Command(Doors::CENTERLINE_LATCH_STOW, true);
    RunFor(1.0);
    EXPECT_NEAR(Pos(Doors::RIGHT_LATCH), 0.5 - Doors::LATCH_RATE, 0.005);
    EXPECT_NEAR(Pos(Doors::LEFT_LATCH), 0.5 - Doors::LATCH_RATE, 0.005);
    EXPECT_NEAR(Pos(Doors::CENTERLINE_LATCH), 0.2 + Doors::LATCH_RATE, 0.005);
    EXPECT_FALSE(Switch(Doors::CENTERLINE_LATCH_STOW));
    // Seven seconds in all cover the longest remaining travel: the centerline latch needs 0.8 of a
    // 6 s stroke, 4.8 s.
    RunFor(6.0);
    EXPECT_EQ(Pos(Doors::CENTERLINE_LATCH), 1.0);
    EXPECT_EQ(Pos(Doors::RIGHT_LATCH), 0.0);
    EXPECT_TRUE(Switch(Doors::CENTERLINE_LATCH_STOW));
    EXPECT_TRUE(Switch(Doors::RIGHT_DOOR_LATCH));
}

TEST_F(ETUmbDoorTest, LoadedOpenDoorsShowTheirSwitchesAndSaveTheSame) {
    const std::string block =
        "@SUBSYSTEM ETUmbDoors\n  ET_DOORS 1 1\n  ET_DOOR_LATCHES 1 1 1\n@ENDSUBSYSTEM\n";
    ASSERT_NE(LoadOrbiter(block), nullptr);
    Frames(1);
    // Every switch is the reverse of the fresh state except the last, the centerline stow switch,
    // as that latch is stowed in both.
    EXPECT_EQ(Switches(), (std::vector<bool>{false, true, false, true, false, true, false, true, true}));
    const std::string saved = SavedVesselBlock();
    const std::string expected =
        "@SUBSYSTEM ETUmbDoors\n  ET_DOORS 1.000000 1.000000\n  ET_DOOR_LATCHES 1.000000 1.000000 1.000000\n"
        "@ENDSUBSYSTEM";
    EXPECT_NE(saved.find(expected), std::string::npos) << saved;

    Restart();
    ASSERT_NE(LoadOrbiter(saved), nullptr);
    EXPECT_EQ(SavedVesselBlock(), saved);
}

TEST_F(ETUmbDoorTest, BadScenarioValuesAreHarmless) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    Doors& d = System();
    struct Case {
        const char* key;
        const char* value;
        // Whether the key was recognised, even if no value could be read from it.
        bool taken;
    };
    const Case cases[] = {
        {"et_doors", " 1 1", true},  // keys are read in any letter case
        {"ET_DOORS", nullptr, true},
        {"ET_DOOR_LATCHES", nullptr, true},
        {"ET_DOORS", " 0.5", true},
        {"ET_DOORS", " x 0.3", true},
        {"ET_DOOR_LATCHES", " 0.7 nan 3", true},
        // Only the whole key: a shorter or longer one is another key.
        {"ET_DOOR_LATCHE", " 0.6", false},
        {"ET_DOORSX", " 0.2 0.2", false},
        {"ET_DOOR", " 1 1", false},
        {"APU1_State", " 2", false},
    };
    // All cases act on the same object in order, so the positions below are their combined result.
    // A wrongly accepted key would show there too: ET_DOORSX would leave the left door at 0.2
    // instead of 0.5.
    for (const Case& c : cases) EXPECT_EQ(d.OnParseKeyValue(c.key, c.value), c.taken) << c.key;
    EXPECT_EQ(d.GetPosition(Doors::LEFT_DOOR), 0.5);   // " x 0.3" read nothing
    EXPECT_EQ(d.GetPosition(Doors::RIGHT_DOOR), 1.0);  // " 0.5" set only the left door
    EXPECT_EQ(d.GetPosition(Doors::CENTERLINE_LATCH), 0.7);
    EXPECT_EQ(d.GetPosition(Doors::LEFT_LATCH), 0.0);   // not a number: kept
    EXPECT_EQ(d.GetPosition(Doors::RIGHT_LATCH), 1.0);  // beyond the stroke: held at its end
}

}  // namespace
}  // namespace systems_test
