/*
 * Loads scenario texts into a test host and checks the resulting vessels, settings, log lines and
 * saved text. Most tests follow one path: prepare() defines the classes a scenario names, load()
 * builds the vessels, and save() or the log shows what was read. Round trips use a second host, so
 * only the text can carry state across. Further tests cover broken input, file paths, the
 * AnimState record and attachment points defined by a class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/files.h"
#include "test_support.h"

using orvex::testing::addTestVesselClass;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

namespace {

// The focus is on B, the second vessel, so a host that merely picked the first one would be
// noticed. A's lines are indented by four blanks, a tab and two blanks to show that the indent
// carries no meaning, and the crate's block is empty.
const char* kScenario =
    "BEGIN_DESC\n"
    "Two test vessels and a crate.\n"
    "END_DESC\n"
    "\n"
    "BEGIN_ENVIRONMENT\n"
    "  MJD 51544.7500000000\n"
    "  NONSPHERICAL_GRAVITY FALSE\n"
    "  SOUND TRUE\n"
    "END_ENVIRONMENT\n"
    "\n"
    "BEGIN_FOCUS\n"
    "  VESSEL B\n"
    "END_FOCUS\n"
    "\n"
    "BEGIN_VESSELS\n"
    "A:TestVessel\n"
    "    COUNTER 3\n"
    "\tNOTE hello world\n"
    "  DOOR 4 0.25\n"
    "END\n"
    "B:TestVessel\n"
    "  COUNTER 9\n"
    "END\n"
    "Box:Crate\n"
    "END\n"
    "END_VESSELS\n";

// Must run before load(), because a vessel of an unknown class makes the load fail.
void prepare(TestHost& t) {
    addTestVesselClass(t, "LogFrames = FALSE\n");
    t.addClass("Crate", "Mass = 100\n");
}

}  // namespace

// The saved text is not compared with kScenario, since a save adds the host's default state lines.
// Only from the first save on must the text stay the same.
TEST(Scenario, SaveLoadSaveGivesIdenticalText) {
    std::string first;
    {
        TestHost t;
        prepare(t);
        ASSERT_TRUE(t.load(kScenario));
        first = t.save();
    }
    TestHost t2;
    prepare(t2);
    ASSERT_TRUE(t2.load(first));
    EXPECT_EQ(t2.save(), first);
}

TEST(Scenario, ARunSavedMidwayLoadsAndSavesToTheSameText) {
    std::string midway;
    {
        TestHost t;
        prepare(t);
        ASSERT_TRUE(t.load(kScenario));
        // With frames of 0.02 s, 1.37 s is 68.5 frames, so the run ends after the 69th frame at
        // 1.38 s.
        t.runFor(1.37);
        midway = t.save();
    }
    char mjd[64];
    // 1.38 s is about 0.0000159722 days, so the expected line reads MJD 51544.7500159722.
    std::snprintf(mjd, sizeof mjd, "  MJD %.10f\n", 51544.75 + 1.38 / 86400.0);  // 69 frames of 0.02 s
    EXPECT_NE(midway.find(mjd), std::string::npos) << midway;
    EXPECT_NE(midway.find("  COUNTER 72\n"), std::string::npos) << midway;  // 3 + 69 frames
    TestHost t2;
    prepare(t2);
    ASSERT_TRUE(t2.load(midway));
    EXPECT_EQ(t2.save(), midway);
}

// The writers give each line an indent of two blanks whatever the loaded text had. RAW_LINE does
// not occur in kScenario; the test vessel adds it when it saves.
TEST(Scenario, WritersIndentAndRawLinesStayAsWritten) {
    TestHost t;
    prepare(t);
    ASSERT_TRUE(t.load(kScenario));
    const std::string s = t.save();
    // The host's default state lines come first; the vessel's own lines follow.
    const std::string blockA =
        "  COUNTER 3\n"
        "  NOTE hello world\n"
        "  DOOR 4 0.25\n"
        "  RAW_LINE kept\n"
        "END\n";
    // The block is searched for as one string, which also proves the order of its lines and that
    // nothing stands between them or before END.
    ASSERT_NE(s.find(blockA), std::string::npos) << s;
    EXPECT_LT(s.find("A:TestVessel\n"), s.find(blockA));
    EXPECT_GT(s.find("B:TestVessel\n"), s.find(blockA));
    EXPECT_NE(s.find("BEGIN_DESC\nTwo test vessels and a crate.\nEND_DESC\n"), std::string::npos);
    EXPECT_NE(s.find("BEGIN_FOCUS\n  VESSEL B\nEND_FOCUS\n"), std::string::npos);
}

TEST(Scenario, EnvironmentSetsStartTimeAndSettings) {
    TestHost t;
    prepare(t);
    ASSERT_TRUE(t.load(kScenario));
    // Exact equality is possible because 51544.75 has a finite binary form.
    EXPECT_EQ(oapiGetSimMJD(), 51544.75);
    EXPECT_FALSE(t.host().settings.nonsphericalGravity);
    EXPECT_TRUE(t.host().settings.soundEnabled);
    EXPECT_EQ(oapiGetFocusObject(), oapiGetVesselByName("B"));
    const std::string s = t.save();
    EXPECT_NE(s.find("  NONSPHERICAL_GRAVITY FALSE\n  SOUND TRUE\n"), std::string::npos);
}

// The six blanks before SOMETHING are stripped, while the two blanks inside the line are kept in
// the report. COUNTER is a key the vessel knows, so only two lines count as unknown.
TEST(Scenario, ReaderHandsOverOneBlockWithoutIndentationAndReportsItsEnd) {
    TestHost t;
    prepare(t);
    ASSERT_TRUE(
        t.load("BEGIN_VESSELS\n"
               "A:TestVessel\n"
               "      SOMETHING ELSE  here\n"
               "  COUNTER 1\n"
               "END\n"
               "B:TestVessel\n"
               "  OTHER\n"
               "END\n"
               "END_VESSELS\n"));
    EXPECT_TRUE(t.logContains("(Host) Vessel \"A\": unknown scenario line \"SOMETHING ELSE  here\""));
    EXPECT_TRUE(t.logContains("(Host) Vessel \"B\": unknown scenario line \"OTHER\""));
    EXPECT_EQ(t.host().unknownLines(), 2);
    // A's block ends before B's lines: A read exactly its own lines.
    const auto lines = orvex::testing::callbackLines(t);
    const auto endA = std::find(lines.begin(), lines.end(), "TV A: end of block");
    const auto ctorB = std::find(lines.begin(), lines.end(), "TV B: constructor fmodel=1");
    // Both iterators point into the same vector, so comparing them compares log order: A has met
    // the end of its block before B is even constructed.
    EXPECT_LT(endA, ctorB);
}

// A missing focus vessel is reported but does not fail the load.
TEST(Scenario, FocusOnAMissingVesselFallsBackToTheFirst) {
    TestHost t;
    prepare(t);
    ASSERT_TRUE(
        t.load("BEGIN_FOCUS\n  VESSEL Ghost\nEND_FOCUS\nBEGIN_VESSELS\nA:TestVessel\nEND\nEND_VESSELS\n"));
    EXPECT_TRUE(t.logContains("(Host) Focus vessel \"Ghost\" does not exist"));
    EXPECT_EQ(oapiGetFocusObject(), oapiGetVesselByName("A"));
}

TEST(Scenario, BrokenScenariosGiveAClearLineAndNoCrash) {
    const std::pair<const char*, const char*> cases[] = {
        {"garbage here\n", "line 1: unexpected line \"garbage here\""},
        {"BEGIN_VESSELS\nNoColon\n  X 1\nEND\nEND_VESSELS\n", "line 2: expected a vessel header NAME:CLASS"},
        {"BEGIN_VESSELS\nA :  \nEND\nEND_VESSELS\n", "expected a vessel header NAME:CLASS"},
        {"BEGIN_ENVIRONMENT\n  MJD tomorrow\nEND_ENVIRONMENT\n", "line 2: MJD needs a number"},
        {"BEGIN_ENVIRONMENT\n  SOUND loud\nEND_ENVIRONMENT\n", "SOUND needs TRUE or FALSE"},
        {"BEGIN_ENVIRONMENT\n  GRAVITY 1\nEND_ENVIRONMENT\n", "unknown environment key \"GRAVITY\""},
        {"BEGIN_VESSELS\nA:TestVessel\n  COUNTER 1\n", "line 2: block not closed at the end of the file"},
        {"BEGIN_FOCUS\n  CAMERA x\nEND_FOCUS\n", "unexpected focus line \"CAMERA x\""},
        {"BEGIN_VESSELS\nA:Nonexistent\nEND\nEND_VESSELS\n", "unknown vessel class"},
    };
    for (const auto& [text, message] : cases) {
        // Each case gets its own host, so a message logged for an earlier case cannot satisfy a
        // later one.
        TestHost t;
        prepare(t);
        EXPECT_FALSE(t.load(text)) << text;
        EXPECT_TRUE(t.logContains(message)) << text;
        // After a failed load the host must still step and save; the results do not matter here,
        // only that both calls return.
        t.step(2);
        t.save();
    }
}

TEST(Scenario, MissingScenarioFileIsAnError) {
    TestHost t;
    EXPECT_FALSE(t.host().loadScenarioFile("Scenarios/NoSuch.scn"));
    EXPECT_TRUE(t.logContains("(Host) Cannot read scenario \"Scenarios/NoSuch.scn\""));
    // A path that leaves the root is refused for its form, with another message than a file that
    // cannot be read.
    EXPECT_FALSE(t.host().loadScenarioFile("../outside.scn"));
    EXPECT_TRUE(t.logContains("Refused path"));
}

TEST(Scenario, ScenarioFilesAreFoundUnderTheRootAndSavedIntoTheRunDirectory) {
    TestHost t;
    prepare(t);
    t.writeFile("Scenarios/Test/One.scn", scenarioWith({{"A", "TestVessel"}}));
    // Backslashes are accepted as separators, so this names the file written above with slashes.
    ASSERT_TRUE(t.host().loadScenarioFile("Scenarios\\Test\\One.scn"));
    ASSERT_TRUE(t.host().saveScenarioFile("Scenarios/Test/Saved.scn"));
    // No frame runs between the two saves, so the file must hold exactly the text a fresh save
    // gives.
    EXPECT_EQ(t.readFile("Scenarios/Test/Saved.scn"), t.save());
    EXPECT_FALSE(t.host().saveScenarioFile("/tmp/x.scn"));
}

// A step that passes the end is cut to it and changes the action: 0.9 + 0.25 would be 1.15, so the
// state becomes OPEN at 1.0, and 0.1 - 0.25 becomes CLOSED at 0.0. Move returns true for that last
// step too, and false once the state is at rest or stopped.
TEST(AnimStateRecord, MoveRunsToTheEndAndStops) {
    struct Case {
        AnimState::Action action;
        double pos, step;
        AnimState::Action endAction;
        double endPos;
        bool moved;
    };
    const Case cases[] = {
        {AnimState::OPENING, 0.5, 0.25, AnimState::OPENING, 0.75, true},
        {AnimState::OPENING, 0.9, 0.25, AnimState::OPEN, 1.0, true},
        {AnimState::CLOSING, 0.1, 0.25, AnimState::CLOSED, 0.0, true},
        {AnimState::CLOSING, 0.5, 0.25, AnimState::CLOSING, 0.25, true},
        {AnimState::STOPPED, 0.5, 0.25, AnimState::STOPPED, 0.5, false},
        {AnimState::OPEN, 1.0, 0.25, AnimState::OPEN, 1.0, false},
        {AnimState::CLOSED, 0.0, 0.25, AnimState::CLOSED, 0.0, false},
    };
    for (const Case& c : cases) {
        AnimState s;
        s.Set(c.action, c.pos);
        EXPECT_EQ(s.Move(c.step), c.moved);
        EXPECT_EQ(s.action, c.endAction);
        EXPECT_DOUBLE_EQ(s.pos, c.endPos);
    }
}

TEST(AnimStateRecord, ScenarioTextReadsBackAndBadTextLeavesTheState) {
    TestHost t;
    OrvexFile out;
    AnimState s;
    s.Set(AnimState::CLOSING, 0.123456789);
    WriteScenario_state(&out, "GEAR", s);
    // The action is stored as its number, here 3 for CLOSING, so reordering the enumeration would
    // change the meaning of saved scenarios.
    EXPECT_EQ(out.out.str(), "  GEAR 3 0.123456789\n");
    AnimState r;
    ASSERT_TRUE(sscan_state(" 3 0.123456789", r));
    EXPECT_EQ(r.action, AnimState::CLOSING);
    EXPECT_EQ(r.pos, 0.123456789);
    // The texts fail on a missing or unknown action, on a position above 1, or on one that is
    // missing or not finite. In "2 1.5" the action alone is valid, yet it must not be stored
    // without its position.
    for (const char* bad : {"", "open", "5 0.5", "-1 0.5", "2 1.5", "2", "2 nan"}) {
        AnimState keep;
        keep.Set(AnimState::OPEN, 1.0);
        EXPECT_FALSE(sscan_state(bad, keep)) << bad;
        EXPECT_EQ(keep.action, AnimState::OPEN) << bad;
        EXPECT_EQ(keep.pos, 1.0) << bad;
    }
    EXPECT_FALSE(sscan_state(nullptr, r));
}

// The keys are read in ascending order until one is missing, so Attachment6 is not reached because
// there is no Attachment5. A bad entry does not end the list: Attachment4 is still read after two
// ignored ones.
TEST(PlainVessel, TakesItsAttachmentPointsFromItsClassAndSkipsBadOnes) {
    TestHost t;
    t.addClass("Dock",
               "Mass = 100\n"
               "Attachment1 = P 0 -1.2 0  0 -1 0  0 0 1  APAS\n"
               "Attachment2 = P 0 0 0  0 1 0  0 1 0  PARALLEL\n"   // direction and rotation parallel
               "Attachment3 = Q 0 0 0  0 1 0  0 0 1  KIND\n"       // neither P nor C
               "Attachment4 = C 1 2 3  0 0 1  0 1 0  HOOK\n"
               "Attachment6 = C 0 0 0  0 0 1  0 1 0  AFTERGAP\n");  // after the first missing key
    ASSERT_TRUE(t.load(scenarioWith({{"D", "Dock"}})));
    VESSEL* d = oapiGetVesselInterface(oapiGetVesselByName("D"));
    ASSERT_NE(d, nullptr);
    // Points marked P are counted under true and those marked C under false, each with its own
    // index from 0. HOOK is therefore index 0 on its side, although its key is number 4.
    ASSERT_EQ(d->AttachmentCount(true), 1u);
    ASSERT_EQ(d->AttachmentCount(false), 1u);
    ATTACHMENTHANDLE port = d->GetAttachmentHandle(true, 0);
    EXPECT_STREQ(d->GetAttachmentId(port), "APAS");
    VECTOR3 pos, dir, rot;
    ASSERT_TRUE(d->GetAttachmentParams(port, pos, dir, rot));
    EXPECT_DOUBLE_EQ(pos.y, -1.2);
    EXPECT_DOUBLE_EQ(dir.y, -1.0);
    EXPECT_DOUBLE_EQ(rot.z, 1.0);
    EXPECT_STREQ(d->GetAttachmentId(d->GetAttachmentHandle(false, 0)), "HOOK");
    const auto log = t.logSince(0);
    for (const char* key : {"Attachment2", "Attachment3"})
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [key](const std::string& l) {
            // The key and the word "ignored" must stand in the same log line, so each bad entry is
            // reported by name.
            return l.find(key) != std::string::npos && l.find("ignored") != std::string::npos;
        })) << key;
}
