// The orbiter's keyboard commands and the replay of its recorded events, each as a table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StackStateFixture.h"
#include "panels/PanelC3.h"
#include "panels/PayloadBayOperations.h"

namespace orbiter_test {
namespace {

// One physical key stands for each modifier: the left Ctrl, the left Alt and the right Shift.
constexpr DWORD CTRL = OAPI_KEY_LCONTROL;
constexpr DWORD ALT = OAPI_KEY_LALT;
constexpr DWORD SHIFT = OAPI_KEY_RSHIFT;
enum Stroke { PRESS, RELEASE };

// The helpers here serve two kinds of table. Key cases go through Fresh and Check, which send
// strokes to the host and look at the orbiter's state; playback cases hand recorded events
// straight to the vessel. The short accessors read sts at the moment they are called, so the
// lambdas in a table stay valid after a restart has replaced the orbiter.
class KeysTest : public StackStateFixture {
  protected:
    //! One key: pressed with the modifiers held and checked while held (a release may undo the press),
    //! or pressed and released and checked after the release. The answer to the stroke is compared.
    struct KeyCase {
        const char* what;
        DWORD key;
        std::vector<DWORD> modifiers;
        Stroke stroke;
        // The expected answer to the stroke, 1 when the orbiter consumed the key and 0 when it did
        // not. It is independent of the effect: G without arming is consumed and moves nothing,
        // while numpad * has an effect and answers 0.
        int taken;
        std::function<void()> before;
        std::function<bool()> effect;
    };
    void Check(const KeyCase& c) {
        SCOPED_TRACE(c.what);
        // The preparation runs before any key is down, so a case may itself press keys here, as
        // the second Ctrl+A does.
        c.before();
        for (DWORD m : c.modifiers) test->keyDown(m);
        int answer = test->keyDown(c.key);
        // For a release the answer to the key-down is dropped and replaced, so what the press
        // returned is not checked.
        if (c.stroke == RELEASE) answer = test->keyUp(c.key);
        EXPECT_EQ(answer, c.taken);
        EXPECT_TRUE(c.effect());
        // The key goes up only after the effect was read, because a release may clear what the
        // press set, such as a translation axis or an end effector line.
        if (c.stroke == PRESS) test->keyUp(c.key);
        // Modifiers are let go last, so a release case is tested with them still held. That is how
        // Return and Backspace are released under Ctrl.
        for (DWORD m : c.modifiers) test->keyUp(m);
    }
    //! A fresh orbiter in orbit, looking from the commander's seat.
    void Fresh(const std::string& lines = "") {
        // A restart replaces the host and the orbiter, so pointers taken from the old one must not
        // be kept across this call.
        Restart();
        ASSERT_NE(LoadStatus(3, FreeAt(400000.0) + lines), nullptr);
        Step();
    }
    const std::string& Caption() {
        // The function returns a reference, so the text for "no annotation" needs a static string
        // that outlives the call.
        static const std::string none;
        const auto& notes = host->cockpit().annotations();
        return notes.empty() ? none : notes.front()->text;
    }
    bool Line(const char* bundle, int line) const { return LineSet(bundle, line); }
    double Key(int axis) const { return sts->GetKeyboardTranslation()[static_cast<std::size_t>(axis)]; }
    double MainLevel() const { return sts->GetThrusterGroupLevel(THGROUP_MAIN); }
    int Gear() const { return sts->GetGear().action; }
    int Speedbrake() const { return sts->GetSpeedbrakeState(); }
    AnimState::Action BayState(PayloadBayOperations::Mechanism m) const {
        return sts->GetPayloadBayOperations()->GetState(m).action;
    }
    static std::string DebugLine() { return oapiDebugString(); }
    // A single recorded line is enough to put the host in playback. Its event is stamped 100, and
    // the tests using this make no step of their own afterwards.
    void InPlayback() { Replay("100\tAtlantis\tGEAR\tUP\n"); }
};

// Indices into the keyboard translation: Insert and Delete work on X, Left and Right on Y, Up and
// Down on Z.
constexpr int X = 0, Y = 1, Z = 2;

// Rows with the same key differ in what must already be true. Ctrl+O and Ctrl+B are toggles, so
// each has one row from the initial state and one from the state that "before" sets up. The
// Alt+arrow rows also check that Z stays at 0, since an arrow with Alt steers a camera and must
// not translate the vessel.
TEST_F(KeysTest, KeyTable) {
    auto none = [] {};
    // For rows in which only the answer to the stroke is of interest.
    auto always = [] { return true; };
    // clang-format off
    const KeyCase cases[] = {
        {"Up", OAPI_KEY_UP, {}, PRESS, 1, none, [&] { return Key(Z) == 1.0; }},
        {"Down", OAPI_KEY_DOWN, {}, PRESS, 1, none, [&] { return Key(Z) == -1.0; }},
        {"Left", OAPI_KEY_LEFT, {}, PRESS, 1, none, [&] { return Key(Y) == -1.0; }},
        {"Right", OAPI_KEY_RIGHT, {}, PRESS, 1, none, [&] { return Key(Y) == 1.0; }},
        {"Insert", OAPI_KEY_INSERT, {}, PRESS, 1, none, [&] { return Key(X) == -1.0; }},
        {"Delete", OAPI_KEY_DELETE, {}, PRESS, 1, none, [&] { return Key(X) == 1.0; }},
        {"Up released", OAPI_KEY_UP, {}, RELEASE, 1, none, [&] { return Key(Z) == 0.0; }},
        {"Down released", OAPI_KEY_DOWN, {}, RELEASE, 1, none, [&] { return Key(Z) == 0.0; }},
        {"Left released", OAPI_KEY_LEFT, {}, RELEASE, 1, none, [&] { return Key(Y) == 0.0; }},
        {"Insert released", OAPI_KEY_INSERT, {}, RELEASE, 1, none, [&] { return Key(X) == 0.0; }},
        {"Ctrl+Backspace", OAPI_KEY_BACK, {CTRL}, PRESS, 1, none,
            [&] { return !Line("RMS_EE", 0) && Line("RMS_EE", 1); }},
        {"Ctrl+Return", OAPI_KEY_RETURN, {CTRL}, PRESS, 1, none,
            [&] { return Line("RMS_EE", 0) && !Line("RMS_EE", 1); }},
        {"Backspace pressed", OAPI_KEY_BACK, {}, PRESS, 0, [&] { SetLine("RMS_EE", 1, true); },
            [&] { return Line("RMS_EE", 1); }},
        {"Backspace released", OAPI_KEY_BACK, {}, RELEASE, 1, [&] { SetLine("RMS_EE", 1, true); },
            [&] { return !Line("RMS_EE", 0) && !Line("RMS_EE", 1); }},
        {"Return released", OAPI_KEY_RETURN, {}, RELEASE, 1, [&] { SetLine("RMS_EE", 0, true); },
            [&] { return !Line("RMS_EE", 0) && !Line("RMS_EE", 1); }},
        // Let go with Ctrl still down, the capture command must end all the same.
        {"Return released under Ctrl", OAPI_KEY_RETURN, {CTRL}, RELEASE, 1, [&] { SetLine("RMS_EE", 0, true); },
            [&] { return !Line("RMS_EE", 0) && !Line("RMS_EE", 1); }},
        {"Backspace released under Ctrl", OAPI_KEY_BACK, {CTRL}, RELEASE, 1, [&] { SetLine("RMS_EE", 1, true); },
            [&] { return !Line("RMS_EE", 0) && !Line("RMS_EE", 1); }},
        {"Ctrl+O sets", OAPI_KEY_O, {CTRL}, PRESS, 1, none, [&] { return Line("RMS_MODE", 12); }},
        {"Ctrl+O resets", OAPI_KEY_O, {CTRL}, PRESS, 1, [&] { SetLine("RMS_MODE", 12, true); },
            [&] { return !Line("RMS_MODE", 12); }},
        {"Ctrl+A", OAPI_KEY_A, {CTRL}, PRESS, 1, none,
            [&] { return sts->ArmControlled() && Caption() == "Controlling RMS"; }},
        {"Ctrl+A again", OAPI_KEY_A, {CTRL}, PRESS, 1, [&] { test->pressKey(OAPI_KEY_A, {CTRL}); },
            [&] { return !sts->ArmControlled() && Caption() == "Controlling RCS"; }},
        {"Ctrl+G", OAPI_KEY_G, {CTRL}, PRESS, 1, none, [&] { return sts->IsGearArmed(); }},
        {"G armed", OAPI_KEY_G, {}, PRESS, 1, [&] { sts->ArmGear(); },
            [&] { return Gear() == AnimState::OPENING && Recorded("GEAR", "DOWN") == 1; }},
        {"G not armed", OAPI_KEY_G, {}, PRESS, 1, none, [&] { return Gear() == AnimState::CLOSED; }},
        {"G released", OAPI_KEY_G, {}, RELEASE, 0, none, always},
        {"Shift+G", OAPI_KEY_G, {SHIFT}, PRESS, 0, [&] { sts->ArmGear(); },
            [&] { return Gear() == AnimState::CLOSED; }},
        {"Ctrl+Alt+G", OAPI_KEY_G, {CTRL, ALT}, PRESS, 0, none, [&] { return !sts->IsGearArmed(); }},
        {"J", OAPI_KEY_J, {}, PRESS, 1, none, [&] { return sts->SeparationRequested(); }},
        {"J in playback", OAPI_KEY_J, {}, PRESS, 1, [&] { InPlayback(); },
            [&] { return !sts->SeparationRequested(); }},
        {"Ctrl+B opens", OAPI_KEY_B, {CTRL}, PRESS, 1, none,
            [&] { return Speedbrake() == AnimState::OPENING && sts->GetSpeedbrakeCommand() == 1.0; }},
        {"Ctrl+B closes", OAPI_KEY_B, {CTRL}, PRESS, 1, [&] { sts->ToggleSpeedbrake(); },
            [&] { return Speedbrake() == AnimState::CLOSING && sts->GetSpeedbrakeCommand() == 0.0; }},
        {"Ctrl+B in playback", OAPI_KEY_B, {CTRL}, PRESS, 1, [&] { InPlayback(); },
            [&] { return Speedbrake() == AnimState::CLOSED && Recorded("SPEEDBRAKE", "OPEN") == 0; }},
        {"numpad *", OAPI_KEY_MULTIPLY, {}, PRESS, 0, none,
            [&] { return Line("SSME", 0) && Line("SSME", 1) && Line("SSME", 2); }},
        {"Alt+Up at camera A", OAPI_KEY_UP, {ALT}, PRESS, 1, [&] { LoadVC(13); },
            [&] { return sts->CameraKeyHeld(13, 2) && Key(Z) == 0.0; }},
        {"Alt+Left at the elbow camera", OAPI_KEY_LEFT, {ALT}, PRESS, 1, [&] { LoadVC(17); },
            [&] { return sts->CameraKeyHeld(17, 0); }},
        {"Alt+Down at a seat", OAPI_KEY_DOWN, {ALT}, PRESS, 1, none,
            [&] { return !sts->CameraKeyHeld(13, 3) && Key(Z) == 0.0; }},
        {"Alt+Right released at camera B", OAPI_KEY_RIGHT, {ALT}, RELEASE, 1, [&] { LoadVC(14); },
            [&] { return !sts->CameraKeyHeld(14, 1); }},
        {"Alt+Right released at a seat", OAPI_KEY_RIGHT, {ALT}, RELEASE, 0, none, always},
        {"Ctrl+1 without the arm", OAPI_KEY_1, {CTRL}, PRESS, 1, none, always},
        {"Ctrl+2", OAPI_KEY_2, {CTRL}, PRESS, 1, none, always},
        {"Ctrl+3", OAPI_KEY_3, {CTRL}, PRESS, 1, none,
            [&] { return sts->GetPanelC3()->CoordinateDisplayMode() &&
                         DebugLine() == "COORDINATE DISPLAY MODE"; }},
        {"8 without the arm", OAPI_KEY_8, {}, PRESS, 1, none, always},
        {"K", OAPI_KEY_K, {}, PRESS, 0, none, always},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        // Each row gets its own orbiter. Otherwise the gear lowered by "G armed" would still be
        // opening when "G not armed" expects it closed.
        Fresh();
        Check(c);
    }
}

// The key is consumed in all five rows, so the answer of 1 says nothing about whether the throttle
// moved; only the level tells. One press changes it by 0.05 when hydraulics, an entry mode and
// live flight come together, and each of the last three rows takes one of these away.
TEST_F(KeysTest, CommaAndPeriodThrottleOnlyWithHydraulicsInTheEntryModesOutsidePlayback) {
    // APU 1's pressure bleeds off from above the hydraulic threshold for the first second.
    const std::string hydraulics = "APU1_HydPress 3000\n";
    struct Case {
        const char* what;
        std::string lines;
        bool playback;
        DWORD key;
        double level;
    } const cases[] = {
        {"period", hydraulics + "  OPS 304\n", false, OAPI_KEY_PERIOD, 0.55},
        {"comma", hydraulics + "  OPS 305\n", false, OAPI_KEY_COMMA, 0.45},
        {"without hydraulics", "  OPS 304\n", false, OAPI_KEY_PERIOD, 0.5},
        {"in OPS 1", hydraulics, false, OAPI_KEY_PERIOD, 0.5},
        {"in playback", hydraulics + "  OPS 304\n", true, OAPI_KEY_COMMA, 0.5},
    };
    for (const Case& c : cases) {
        Fresh(c.lines);
        if (c.playback) InPlayback();
        // Set last, after loading and after playback has begun, so that neither can alter the
        // starting level. From 0.5 a step is possible in both directions.
        sts->SetThrusterGroupLevel(THGROUP_MAIN, 0.5);
        // The tolerance absorbs the rounding of 0.5 plus or minus 0.05.
        Check({c.what, c.key, {}, PRESS, 1, [] {}, [&] { return std::abs(MainLevel() - c.level) < 1e-12; }});
    }
}

// On the pad the key can only leave a request behind. The test follows that request through
// further steps, through ignition, and into the step that carries it out and clears it.
TEST_F(KeysTest, JOnThePadSeparatesTheBoostersInTheFirstPostStepAfterIgnition) {
    ASSERT_NE(LoadStatus(0), nullptr);
    Step();
    EXPECT_EQ(test->pressKey(OAPI_KEY_J), 1);
    // Stepping on the pad neither acts on the request nor drops it.
    Step(10);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_PAD);
    EXPECT_TRUE(sts->SeparationRequested());
    ASSERT_TRUE(sts->SetSSMEThrustLevel(0, 1.0));
    StackStateTestAccess::StepOnPad(*sts, host->simT());
    // Checked between the two steps to show that ignition and separation are separate: the pad
    // step ends with the boosters still attached, and the next full step removes them.
    ASSERT_EQ(sts->GetStackStatus(), Atlantis::STACK_SRB);
    Step();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
    EXPECT_FALSE(sts->SeparationRequested());
    // The separation is written to the recording once, when it happens, so that a replay can
    // repeat it.
    EXPECT_EQ(Recorded("JET", "SRB"), 1);
}

TEST_F(KeysTest, CameraKeysMoveTheCameraTheyLookThrough) {
    Fresh();
    LoadVC(15);
    test->keyDown(ALT);
    test->keyDown(OAPI_KEY_RIGHT);
    test->keyDown(OAPI_KEY_UP);
    // Both keys stay down for the whole second, so pan and tilt run together. At the rate expected
    // below, one second moves each by 12 degrees.
    RunFor(1.0);
    EXPECT_TRUE(LineSet("PLBD_CAM_C", 1));
    EXPECT_TRUE(LineSet("PLBD_CAM_C", 2));
    EXPECT_FALSE(LineSet("PLBD_CAM_C", 0));
    test->keyUp(OAPI_KEY_RIGHT);
    test->keyUp(OAPI_KEY_UP);
    test->keyUp(ALT);
    // The released keys reach the camera lines in the next step, so the lines are read only after
    // it.
    Step();
    for (int line = 0; line < 4; ++line) EXPECT_FALSE(LineSet("PLBD_CAM_C", line)) << line;
    EXPECT_NEAR(sts->GetPLBCameraPan(2), 12.0, 0.25);
    EXPECT_NEAR(sts->GetPLBCameraTilt(2), 12.0, 0.25);
    // A camera that is not being looked through must stay where it was.
    EXPECT_EQ(sts->GetPLBCameraPan(0), 0.0);
}

TEST_F(KeysTest, CaptionIsClearedFiveSecondsAfterItWasShown) {
    Fresh();
    test->pressKey(OAPI_KEY_A, {CTRL});
    EXPECT_EQ(Caption(), "Controlling RMS");
    // The two runs end at 4.9 and 5.1 seconds, a tenth on either side of the limit, so the test
    // pins the time without depending on the exact step length.
    RunFor(4.9);
    EXPECT_EQ(Caption(), "Controlling RMS");
    RunFor(0.2);
    EXPECT_EQ(Caption(), "");
}

// Events are matched without regard to case, and an event is taken only where it makes sense:
// ignition counts on the pad but not in orbit. Taken does not mean moved, as gear DOWN is accepted
// with the gear unarmed and leaves it closed. A replayed speedbrake event moves the surface but
// leaves the command as it was, so CLOSE ends with the command still at 1.0, where Ctrl+B would
// set it to 0.0.
TEST_F(KeysTest, PlaybackTable) {
    struct Case {
        const char* type;
        const char* event;
        // The stack status to load before the event, from 0 on the pad to 3 for the orbiter alone.
        int status;
        bool taken;
        std::function<void()> before;
        std::function<bool()> effect;
    };
    auto none = [] {};
    auto always = [] { return true; };
    auto armed = [&] { sts->ArmGear(); };
    auto requested = [&] { return sts->SeparationRequested(); };
    // Builds a check for one stack status. The number is captured by value because the returned
    // lambda outlives this call, and a reference to the parameter would dangle.
    auto status = [&](int s) { return [&, s] { return sts->GetStackStatus() == s; }; };
    // clang-format off
    const Case cases[] = {
        {"JET", "SRB", 1, true, none, requested},
        {"jet", "et", 2, true, none, requested},
        {"JET", "NOSE", 1, false, none, [&] { return !sts->SeparationRequested(); }},
        {"STATUS", "SSME_IGNITION", 0, true, none,
            [&] { return sts->GetStackStatus() == Atlantis::STACK_SRB &&
                         sts->GetSRBIgnitionTime() == 3.0 + 6.6; }},
        {"Status", "ssme_ignition", 0, true, none, status(Atlantis::STACK_SRB)},
        {"STATUS", "LIFTOFF", 0, false, none, status(Atlantis::STACK_PAD)},
        {"STATUS", "SSME_IGNITION", 3, false, none, status(Atlantis::STACK_ORBITER)},  // never back down
        {"GEAR", "UP", 3, true, [&] { armed(); sts->LowerGear(); },
            [&] { return Gear() == AnimState::CLOSING && Recorded("GEAR", "UP") == 1; }},
        {"GEAR", "DOWN", 3, true, armed, [&] { return Gear() == AnimState::OPENING; }},
        {"gear", "out", 3, true, armed, [&] { return Gear() == AnimState::OPENING; }},
        {"GEAR", "DOWN", 3, true, none, [&] { return Gear() == AnimState::CLOSED; }},  // not armed
        {"SPEEDBRAKE", "CLOSE", 3, true, [&] { sts->ToggleSpeedbrake(); },
            [&] { return Speedbrake() == AnimState::CLOSING && sts->GetSpeedbrakeCommand() == 1.0 &&
                         Recorded("SPEEDBRAKE", "CLOSE") == 1; }},
        {"speedbrake", "open", 3, true, none,
            [&] { return Speedbrake() == AnimState::OPENING && sts->GetSpeedbrakeCommand() == 0.0 &&
                         Recorded("SPEEDBRAKE", "OPEN") == 1; }},
        {"CARGODOOR", "OPEN", 3, true, none,
            [&] { return BayState(PayloadBayOperations::BAY_DOOR) == AnimState::OPENING &&
                         Recorded("CARGODOOR", "OPEN") == 1; }},
        {"KUBAND", "CLOSE", 3, true, none,
            [&] { return BayState(PayloadBayOperations::KU_ANTENNA_MECH) == AnimState::CLOSING &&
                         Recorded("KUBAND", "CLOSE") == 1; }},
        {"SOMETHING", "ELSE", 3, false, none, always},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.event + " in status " + std::to_string(c.status));
        Restart();
        // Only the orbiter alone is given a free orbit; the stack statuses load without extra
        // lines.
        ASSERT_NE(LoadStatus(c.status, c.status == 3 ? FreeAt(400000.0) : ""), nullptr);
        Step();
        c.before();
        // The second argument is the event's own time. Ignition uses it rather than the simulation
        // time, which is why the booster ignition is expected at 3.0 + 6.6 = 9.6. No step follows,
        // so the effects are those of the event alone.
        EXPECT_EQ(sts->clbkPlaybackEvent(host->simT(), 3.0, c.type, c.event), c.taken);
        EXPECT_TRUE(c.effect());
    }
}

// The words come in two kinds: ISOPEN and ISCLOSED put a mechanism in its end state, while OPEN
// and CLOSE start it moving. A word outside the list is treated as OPEN.
TEST_F(KeysTest, BayDoorAndAntennaEventsReplayTheActionOfEachWordPastTheSwitches) {
    const struct {
        const char* word;
        AnimState::Action action;
    } cases[] = {{"STOPPED", AnimState::STOPPED}, {"ISCLOSED", AnimState::CLOSED}, {"ISOPEN", AnimState::OPEN},
                 {"close", AnimState::CLOSING},   {"OPEN", AnimState::OPENING},    {"ELSE", AnimState::OPENING}};
    // One orbiter serves all the words, so each event has to replace the state left by the one
    // before it, whatever that was.
    Fresh();
    for (const auto& c : cases) {
        EXPECT_TRUE(sts->clbkPlaybackEvent(host->simT(), 1.0, "CARGODOOR", c.word)) << c.word;
        // Read straight after the event, before a step could advance the mechanism or let the
        // panel switches act on it.
        EXPECT_EQ(BayState(PayloadBayOperations::BAY_DOOR), c.action) << c.word;
        EXPECT_TRUE(sts->clbkPlaybackEvent(host->simT(), 1.0, "KUBAND", c.word)) << c.word;
        EXPECT_EQ(BayState(PayloadBayOperations::KU_ANTENNA_MECH), c.action) << c.word;
    }
}

}  // namespace
}  // namespace orbiter_test
