// Panel A8 at the RMS work station: it exists with the arm or the starboard MPM, its switches, covers
// and knobs drive their lines when clicked, and its three windows show the values the Parameter and
// Joint knobs select (read back from the drawn pixels against the digit sheet).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../LitPixels.h"
#include "AftPanelFixture.h"
#include "ModuleResources.h"
#include "OrbiterWiring.h"
#include "panels/PanelA8.h"
#include "panels/SevenSegmentDigits.h"
#include "systems/RMSSystem.h"

namespace bay_test {
namespace {

using vc::PanelA8;
using BundleSpec = discsignals::BundleSpec;

// Knob pointers: the angle of position 0 and the turn from the first to the last position [deg].
struct KnobGeometry {
    const char* name;
    // Mode has positions 0 to 11, so its 330 degrees make eleven steps of 30 and leave one more
    // step of 30 to close the circle, which is where it can wrap. The two values go to TurnKnob
    // unchanged, so they have to agree with the geometry the panel gives the knob.
    double range_deg, offset_deg;
};
constexpr KnobGeometry kParameter{"Parameter", 210.0, -90.0};
constexpr KnobGeometry kJoint{"Joint", 210.0, -150.0};
constexpr KnobGeometry kMode{"RMS Mode", 330.0, -180.0};

//! What a window shows: the sign, the four digits (-1 for a cell that is no digit) and the index of the
//! decimal point among the formatted characters (after digit i: i + 1; -1 for none).
struct Shown {
    bool negative = false;
    std::vector<int> digits;
    int point = -1;
    // Memberwise, so a window matches only when its sign, its digits and its point agree. The
    // empty result of a window that could not be read differs from any expected value with four
    // digits.
    bool operator==(const Shown&) const = default;
};
// gtest finds this operator through the namespace of Shown and prints both sides of a failed
// comparison with it: -45.50 comes out as "-4550 point 2". A cell that matched no digit prints as
// -1.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    os << (s.negative ? "-" : "+");
    for (int d : s.digits) os << d;
    return os << " point " << s.point;
}

class PanelA8Test : public AftPanelFixture {
  protected:
    //! A mission that flies the starboard MPM but not the arm: the arm's lines are the test's own.
    Atlantis* LoadWithoutArm() { return LoadInOrbit("UseSTBDMPM = TRUE\n"); }

    // Control looks the knob up by name and type, so the name in the geometry must be the panel's
    // own name for it.
    vc::RotaryDemuxSwitch* Knob(const KnobGeometry& k) const {
        return Control<vc::RotaryDemuxSwitch>("A8", k.name);
    }
    void Turn(const KnobGeometry& k, unsigned short position) {
        TurnKnob(PanelA8::AREA_ID, Knob(k), position, k.range_deg, k.offset_deg);
    }
    // Tells the fixture which switches are thrown sideways; a name that is not listed counts as
    // vertical. Move and Let both ask here, so press and release of one switch use the same axis.
    static bool Horizontal(const std::string& name) {
        return name == "RMS SELECT" || name == "Shoulder Brace Release";
    }
    // Presses the mouse and does not release it, so a spring-loaded switch stays held at the
    // position until Let is called.
    void Move(const std::string& name, unsigned short position) {
        MoveSwitch(PanelA8::AREA_ID, "A8", name, position, Horizontal(name));
    }
    // The position is the one the switch is held at, not the one it goes to, because the release
    // has to come at the place where the press was made.
    void Let(const std::string& name, unsigned short from) {
        Release(PanelA8::AREA_ID, "A8", name, from, Horizontal(name));
    }
    // f picks the height of the click within the control: 0.5 is the middle and 0.2 the upper
    // part. The result says whether the press was taken, hence the ASSERT_TRUE around the calls.
    bool Click(const char* name, float f = 0.5f) {
        return Press(PanelA8::AREA_ID, Control<vc::AtlantisVCComponent>("A8", name), f);
    }
    //! The joint angle on its "RMS_DATA" line, as the arm writes it.
    void SetJointLine(int line, double degrees) {
        // 5 V stand for 9999 degrees, so 10.5 degrees become about 0.00525 V. The product is
        // formed in double and narrowed last: even the 3.0e38 degrees used below end as a finite
        // float of about 1.5e35 V.
        SetVoltage(wiring::kRMSData, line, static_cast<float>(degrees * 5.0 / 9999.0));
    }

    //! Reads window w (0..2) back from its area: every cell against the sheet's cells drawn at the
    //! read-out's cell size by the same scaling copy.
    Shown Window(int w) const {
        Shown shown;
        const orvex::host::cockpit::VcArea* a = Area(PanelA8::AREA_FIRST_WINDOW + w);
        const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
        if (a == nullptr || !a->surface || sheet == nullptr) {
            ADD_FAILURE() << "window " << w << " cannot be read";
            return shown;
        }
        auto& px = a->surface->pixels();
        constexpr int kCell = PanelA8::CELL;
        SURFHANDLE scratch = oapiCreateSurface(kCell, kCell);
        // Bound once and read after each copy below: oapiBlt draws the next candidate digit into
        // the same scratch surface, so ref shows whichever digit was drawn last.
        auto& ref = const_cast<OrvexSurface*>(scratch)->pixels();
        // The point sits in the lower right 3 x 3 pixels of a digit; the digits are matched without them.
        auto inCorner = [](int x, int y) { return x >= kCell - 3 && y >= kCell - 3; };
        for (int i = 0; i < PanelA8::WINDOW_DIGITS; ++i) {
            // Cell 0 holds the sign, so digit i starts one cell further right: digit 0 at kCell,
            // digit 3 at 4 kCell.
            const int x0 = kCell * (i + 1);
            int found = -1;
            // The first sheet digit that matches ends the search. If none of the ten does, found
            // stays -1 and is still pushed, so the later digits keep their places.
            for (int d = 0; d <= 9 && found < 0; ++d) {
                const digits7seg::Cell c = digits7seg::CellOf(d);
                RECT src{c.x, c.y, c.x + digits7seg::kCell, c.y + digits7seg::kCell};
                RECT tgt{0, 0, kCell, kCell};
                oapiBlt(scratch, sheet, &tgt, &src);
                bool same = true;
                for (int y = 0; y < kCell && same; ++y)
                    for (int x = 0; x < kCell && same; ++x)
                        same = inCorner(x, y) || px.pixel(x0 + x, y) == ref.pixel(x, y);
                if (same) found = d;
            }
            shown.digits.push_back(found);
            // Any lit pixel in the corner counts as the point. This relies on the sheet's digits
            // leaving that corner dark, as the 8888 of the test position, expected without a
            // point, confirms.
            bool point = false;
            for (int y = kCell - 3; y < kCell; ++y)
                for (int x = kCell - 3; x < kCell; ++x) point = point || px.pixel(x0 + x, y) != 0;
            if (point) shown.point = i + 1;
        }
        // The sign cell is not matched against a picture: it is dark for a positive value, so one
        // lit pixel is enough to mean minus.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) shown.negative = shown.negative || px.pixel(x, y) != 0;
        oapiDestroySurface(scratch);
        return shown;
    }
    // The area is used without a check, so a mission with panel A8 must be loaded first. Tests
    // compare differences of this count, not its absolute value, as loading and knob turns may
    // draw too.
    int Redraws(int w) const { return Area(PanelA8::AREA_FIRST_WINDOW + w)->redraws; }
    // Counts the panel's blocks in the saved vessel, so that a panel created twice shows up as 2.
    // The line end in the search text keeps a longer panel name that begins with A8 from being
    // counted.
    int A8Blocks() {
        const std::string block = SavedVesselBlock();
        int n = 0;
        for (auto at = block.find("@PANEL A8\n"); at != std::string::npos;
             at = block.find("@PANEL A8\n", at + 1))
            ++n;
        return n;
    }
};

// The value 0 as "0.000": the point follows digit 0, hence index 1.
const Shown kZero{false, {0, 0, 0, 0}, 1};
const Shown kTest{false, {8, 8, 8, 8}, -1};

TEST_F(PanelA8Test, PanelA8ExistsOnceWhenTheMissionOrTheScenarioBringsTheArmOrTheStarboardMPM) {
    struct Case {
        const char* mission;
        // Lines added to the orbiter's part of the scenario, as opposed to the mission file. The
        // last case asks for the hardware in both places and must still give one panel.
        const char* lines;
        bool panel;
    } cases[] = {
        {"", "", false},
        {"UseRMS = FALSE\nUseSTBDMPM = FALSE\n", "", false},
        {"UseRMS = TRUE\n", "", true},
        {"UseSTBDMPM = TRUE\n", "", true},
        {"UseRMS = TRUE\nUseSTBDMPM = TRUE\n", "", true},
        {"", "  RMS\n", true},
        {"", "  STBD_MPM\n", true},
        {"UseRMS = TRUE\n", "  RMS\n  STBD_MPM\n", true},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh host, or the panel made by the case before could be mistaken for
        // this one's.
        Restart();
        ASSERT_NE(LoadInOrbit(c.mission, c.lines), nullptr) << c.mission << c.lines;
        EXPECT_EQ(Panel("A8") != nullptr, c.panel) << c.mission << c.lines;
        EXPECT_EQ(A8Blocks(), c.panel ? 1 : 0) << c.mission << c.lines;
    }
}

TEST_F(PanelA8Test, AClosedCoverTakesTheClickMeantForItsDeploySwitch) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    struct Case {
        const char* cover;
        const char* deploy;
        const BundleSpec* bundle;
    } cases[] = {{"Port MPM Deploy Cover", "Port MPM Deploy", &wiring::kRMS},
                 {"Stbd MPM Deploy Cover", "Stbd MPM Deploy", &wiring::kStbdMPM}};
    for (const Case& c : cases) {
        auto* cover = Control<vc::StandardSwitchCover>("A8", c.cover);
        auto* deploy = Control<vc::BasicSwitch>("A8", c.deploy);
        ASSERT_NE(cover, nullptr);
        ASSERT_NE(deploy, nullptr);
        ASSERT_EQ(cover->GetPosition(), 0) << c.cover;
        // The upper part of the switch, under the closed cover: the cover opens, the switch stays.
        ASSERT_TRUE(Click(c.deploy, 0.2f)) << c.deploy;
        EXPECT_EQ(cover->GetPosition(), 1) << c.cover;
        EXPECT_EQ(deploy->GetPosition(), 1) << c.deploy;
        // The same point as before: with the cover now open the click reaches the switch and moves
        // it from 1 to 2.
        ASSERT_TRUE(Click(c.deploy, 0.2f)) << c.deploy;
        EXPECT_EQ(deploy->GetPosition(), 2) << c.deploy;
        EXPECT_TRUE(IsSet(*c.bundle, 0)) << c.deploy;
        // The open cover lies above the switch; a click on it closes it over the switch.
        ASSERT_TRUE(Click(c.cover)) << c.cover;
        EXPECT_EQ(cover->GetPosition(), 0) << c.cover;
        // Closing the cover must not move the switch beneath it.
        EXPECT_EQ(deploy->GetPosition(), 2) << c.deploy;
    }
}

TEST_F(PanelA8Test, EverySwitchDrivesItsLinesAndTheStarboardPositionsDriveNothing) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    // The covers have to be open first, as a closed one would take the clicks meant for the deploy
    // switches.
    for (const char* cover : {"Port MPM Deploy Cover", "Stbd MPM Deploy Cover"}) ASSERT_TRUE(Click(cover));
    struct Line {
        const BundleSpec* bundle;
        int line;
        bool set;
    };
    struct Case {
        const char* control;
        unsigned short position;
        // The lines to look at after the move, with the level each must have. The opposite
        // direction's line is listed as well, so a switch that left both set would be caught.
        std::vector<Line> lines;
    } cases[] = {
        {"Port RMS Latches", 0, {{&wiring::kRMSMRL, 1, true}, {&wiring::kRMSMRL, 0, false}}},
        {"Port RMS Latches", 2, {{&wiring::kRMSMRL, 1, false}, {&wiring::kRMSMRL, 0, true}}},
        {"Port RMS Latches", 1, {{&wiring::kRMSMRL, 1, false}, {&wiring::kRMSMRL, 0, false}}},
        {"Stbd MPM Latches", 0, {{&wiring::kStbdMPMMRL, 1, true}, {&wiring::kStbdMPMMRL, 0, false}}},
        {"Stbd MPM Latches", 2, {{&wiring::kStbdMPMMRL, 1, false}, {&wiring::kStbdMPMMRL, 0, true}}},
        {"Port MPM Deploy", 0, {{&wiring::kRMS, 1, true}, {&wiring::kRMS, 0, false}}},
        {"Port MPM Deploy", 2, {{&wiring::kRMS, 1, false}, {&wiring::kRMS, 0, true}}},
        {"Stbd MPM Deploy", 0, {{&wiring::kStbdMPM, 1, true}, {&wiring::kStbdMPM, 0, false}}},
        {"Stbd MPM Deploy", 2, {{&wiring::kStbdMPM, 1, false}, {&wiring::kStbdMPM, 0, true}}},
        {"EE Mode", 0, {{&wiring::kRMSEE, 3, true}, {&wiring::kRMSEE, 2, false}}},
        {"EE Mode", 2, {{&wiring::kRMSEE, 3, false}, {&wiring::kRMSEE, 2, true}}},
        {"RMS SELECT", 2, {{&wiring::kRMS, 6, true}}},
        {"RMS SELECT", 0, {{&wiring::kRMS, 6, false}}},
    };
    for (const Case& c : cases) {
        Move(c.control, c.position);
        for (const Line& l : c.lines)
            EXPECT_EQ(IsSet(*l.bundle, l.line), l.set)
                << c.control << " at " << c.position << ": " << l.bundle->name << " line " << l.line;
    }
    // STBD of the brace release (held) and of RMS SELECT: no line of the arm's bundle is set.
    Move("Port MPM Deploy", 1);
    Move("Shoulder Brace Release", 0);
    for (int line = 0; line < 16; ++line) EXPECT_FALSE(IsSet(wiring::kRMS, line)) << line;
    Let("Shoulder Brace Release", 0);
}

TEST_F(PanelA8Test, SpringLoadedSwitchesReturnToOffWhenReleased) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    struct Case {
        const char* control;
        unsigned short position;
        const BundleSpec* bundle;
        int line;
    } cases[] = {
        {"EE Man Contr", 0, &wiring::kRMSEE, 5},
        {"EE Man Contr", 2, &wiring::kRMSEE, 4},
        {"Shoulder Brace Release", 2, &wiring::kRMS, 4},
        {"Single/Direct Drive", 0, &wiring::kRMSSingleJoint, 9},
        {"Single/Direct Drive", 2, &wiring::kRMSSingleJoint, 8},
    };
    for (const Case& c : cases) {
        auto* sw = Control<vc::BasicSwitch>("A8", c.control);
        ASSERT_NE(sw, nullptr) << c.control;
        Move(c.control, c.position);
        EXPECT_TRUE(IsSet(*c.bundle, c.line)) << c.control << " held at " << c.position;
        // The release alone must bring the switch back to 1 and drop the line; no step of the
        // simulation lies between the release and the checks.
        Let(c.control, c.position);
        EXPECT_EQ(sw->GetPosition(), 1) << c.control << " released from " << c.position;
        EXPECT_FALSE(IsSet(*c.bundle, c.line)) << c.control << " released from " << c.position;
    }
}

TEST_F(PanelA8Test, EachKnobPositionDrivesItsOneLineAndTheModeKnobWrapsAround) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    struct Case {
        KnobGeometry knob;
        const BundleSpec* bundle;
        int firstLine, step;  //!< position p drives firstLine + step p
        unsigned short start;
    } cases[] = {
        {kParameter, &wiring::kA8LED, 0, 1, PanelA8::TEST},
        {kJoint, &wiring::kRMSSingleJoint, 7, -1, PanelA8::SHOULDER_YAW},
        {kMode, &wiring::kRMSMode, 0, 1, 11},
    };
    for (const Case& c : cases) {
        vc::RotaryDemuxSwitch* knob = Knob(c.knob);
        ASSERT_NE(knob, nullptr) << c.knob.name;
        EXPECT_EQ(knob->GetPosition(), c.start) << c.knob.name;
        const int n = knob->CountPositions();
        // Running from the last position down to 0 leaves the mode knob at 0, which the wrap check
        // after the loop starts from.
        for (int p = n - 1; p >= 0; --p) {
            Turn(c.knob, static_cast<unsigned short>(p));
            // Looks at the lines of all positions, not just the current one, so a line that stays
            // set after the knob has moved on is found.
            for (int q = 0; q < n; ++q)
                EXPECT_EQ(IsSet(*c.bundle, c.firstLine + c.step * q), q == p)
                    << c.knob.name << " at " << p << ", line of " << q;
        }
    }
    // RMS Mode at TEST turns down to OPR_CMD and back up to TEST.
    vc::RotaryDemuxSwitch* mode = Knob(kMode);
    ASSERT_EQ(mode->GetPosition(), 0);
    const systems_test::Box b = systems_test::RectOf(*mode, 400);
    // At -180 degrees the cosine is -1 and the sine 0, so the press lands at 0.9 of the knob's
    // width and half its height, on the side that turns the knob down from position 0.
    const double theta = kMode.offset_deg * RAD;
    Mouse(PanelA8::AREA_ID, PANEL_MOUSE_LBDOWN,
          b.left + static_cast<float>(0.5 - 0.4 * std::cos(theta)) * (b.right - b.left),
          b.top + static_cast<float>(0.5 - 0.4 * std::sin(theta)) * (b.bottom - b.top));
    // Going down from 0 must give 11 and not stop at the end, and the lines have to follow: 11
    // set, 0 cleared.
    EXPECT_EQ(mode->GetPosition(), 11);
    EXPECT_TRUE(IsSet(wiring::kRMSMode, 11));
    EXPECT_FALSE(IsSet(wiring::kRMSMode, 0));
}

// The click points scripts use (the layout table at the top of PanelA8.cpp), in the order a crew
// member would click them.
TEST_F(PanelA8Test, TheClickPointsOfTheLayoutTableMoveTheirControls) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    // Inside this test the name stands for the table row and hides the fixture's Click method. The
    // order of the rows matters: the press at v = 0.8488 opens the port cover, only then does the
    // one at 0.8400 reach the switch, and the one at 0.8192 closes the cover again.
    struct Click {
        float u, v;
        int event;
        const char* control;
        unsigned short position;  //!< after the click
    } clicks[] = {
        {0.5073f, 0.4488f, PANEL_MOUSE_LBDOWN, "Parameter", PanelA8::POSITION},
        {0.4911f, 0.4459f, PANEL_MOUSE_LBDOWN, "Parameter", PanelA8::ATTITUDE},
        {0.4749f, 0.4488f, PANEL_MOUSE_LBDOWN, "Parameter", PanelA8::JOINT_ANGLE},
        {0.2749f, 0.4488f, PANEL_MOUSE_LBDOWN, "Joint", PanelA8::SHOULDER_PITCH},
        {0.2630f, 0.4567f, PANEL_MOUSE_LBDOWN, "Joint", PanelA8::ELBOW},
        {0.7873f, 0.2125f, PANEL_MOUSE_LBDOWN, "RMS Mode", 0},
        {0.7829f, 0.2018f, PANEL_MOUSE_LBDOWN, "RMS Mode", 1},
        {0.7873f, 0.1911f, PANEL_MOUSE_LBDOWN, "RMS Mode", 2},
        {0.2793f, 0.8488f, PANEL_MOUSE_LBDOWN, "Port MPM Deploy Cover", 1},
        {0.2793f, 0.8400f, PANEL_MOUSE_LBDOWN, "Port MPM Deploy", 2},
        {0.2669f, 0.8192f, PANEL_MOUSE_LBDOWN, "Port MPM Deploy Cover", 0},
        {0.3593f, 0.8488f, PANEL_MOUSE_LBDOWN, "Stbd MPM Deploy Cover", 1},
        {0.3593f, 0.8576f, PANEL_MOUSE_LBDOWN, "Stbd MPM Deploy", 0},
        {0.2793f, 0.7234f, PANEL_MOUSE_LBDOWN, "Port RMS Latches", 0},
        {0.3593f, 0.7059f, PANEL_MOUSE_LBDOWN, "Stbd MPM Latches", 2},
        {0.6393f, 0.7059f, PANEL_MOUSE_LBDOWN, "EE Mode", 2},
        {0.7193f, 0.7234f, PANEL_MOUSE_LBDOWN, "EE Man Contr", 0},
        {0.7193f, 0.7234f, PANEL_MOUSE_LBUP, "EE Man Contr", 1},
        {0.1360f, 0.1996f, PANEL_MOUSE_LBDOWN, "RMS SELECT", 2},
        {0.5960f, 0.8488f, PANEL_MOUSE_LBDOWN, "Shoulder Brace Release", 2},
        {0.5960f, 0.8488f, PANEL_MOUSE_LBUP, "Shoulder Brace Release", 1},
        {0.7193f, 0.8400f, PANEL_MOUSE_LBDOWN, "Single/Direct Drive", 2},
        {0.7193f, 0.8400f, PANEL_MOUSE_LBUP, "Single/Direct Drive", 1},
    };
    for (const Click& c : clicks) {
        Mouse(PanelA8::AREA_ID, c.event, c.u, c.v);
        // A control is either a switch or a knob, and the lookup of the wrong type gives null; the
        // covers are found as switches too. The check below therefore reads whichever pointer is
        // set.
        const auto* sw = Control<vc::BasicSwitch>("A8", c.control);
        const auto* knob = Control<vc::RotaryDemuxSwitch>("A8", c.control);
        ASSERT_TRUE(sw != nullptr || knob != nullptr) << c.control;
        EXPECT_EQ(sw ? sw->GetPosition() : knob->GetPosition(), c.position)
            << c.control << " " << c.u << ", " << c.v;
    }
}

TEST_F(PanelA8Test, SwitchCoverAndKnobPositionsSurviveASaveAndALoad) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    // Opens the cover, without which the next move would not reach the deploy switch.
    ASSERT_TRUE(Click("Stbd MPM Deploy Cover"));
    Move("Stbd MPM Deploy", 2);
    Move("RMS SELECT", 2);
    Move("EE Mode", 0);
    Turn(kParameter, PanelA8::ATTITUDE);
    Turn(kJoint, PanelA8::WRIST_YAW);
    Turn(kMode, 4);
    const std::string saved = host->saveScenarioText();
    // The new host knows nothing of the old one, so whatever is found after the load came from the
    // saved text.
    Restart();
    ASSERT_NE(LoadText(saved), nullptr);
    struct Case {
        const char* control;
        unsigned short position;
    } cases[] = {{"Stbd MPM Deploy Cover", 1},
                 {"Stbd MPM Deploy", 2},
                 {"RMS SELECT", 2},
                 {"EE Mode", 0},
                 {"Port MPM Deploy Cover", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Control<vc::BasicSwitch>("A8", c.control)->GetPosition(), c.position) << c.control;
    EXPECT_EQ(Knob(kParameter)->GetPosition(), PanelA8::ATTITUDE);
    EXPECT_EQ(Knob(kJoint)->GetPosition(), PanelA8::WRIST_YAW);
    EXPECT_EQ(Knob(kMode)->GetPosition(), 4);
    // The positions alone would not prove much: the loaded controls must also drive their lines
    // again without being clicked.
    EXPECT_TRUE(IsSet(wiring::kStbdMPM, 0));
    EXPECT_TRUE(IsSet(wiring::kRMSMode, 4));
    EXPECT_TRUE(IsSet(wiring::kRMSSingleJoint, 7 - PanelA8::WRIST_YAW));
    // Saving what was loaded has to give the same panel block, so nothing is lost or altered on
    // the way.
    EXPECT_EQ(PanelBlock(host->saveScenarioText(), "A8"), PanelBlock(saved, "A8"));
    // The knob's position is saved under its name and not as a number.
    EXPECT_NE(PanelBlock(saved, "A8").find("\"Joint\" WRIST_YAW"), std::string::npos);
}

TEST_F(PanelA8Test, TheWindowsShowWhatTheParameterAndJointKnobsSelect) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    // Joint i at 10 (i + 1) + 0.5 degrees, position and attitude lines at their own values.
    for (int j = 0; j < 6; ++j) SetJointLine(j, 10.0 * (j + 1) + 0.5);
    // The position and attitude windows show 2000 per volt: 0.1 V gives 200, -0.2 V gives -400 and
    // 0.17 V gives 340.
    const float data[] = {0.1f, -0.2f, 0.3f, 0.01f, 0.02f, 0.17f};  // lines 6..11
    for (int l = 0; l < 6; ++l) SetVoltage(wiring::kRMSData, 6 + l, data[l]);
    struct Case {
        unsigned short parameter, joint;
        double left, middle, right;
    } cases[] = {
        {PanelA8::TEST, PanelA8::SHOULDER_YAW, 8888, 8888, 8888},
        {PanelA8::POSITION, PanelA8::SHOULDER_YAW, 200, -400, 600},
        {PanelA8::ATTITUDE, PanelA8::SHOULDER_YAW, 20, 40, 340},
        {PanelA8::JOINT_ANGLE, PanelA8::SHOULDER_YAW, 0, 10.5, 0},
        {PanelA8::JOINT_ANGLE, PanelA8::SHOULDER_PITCH, 20.5, 0, 0},
        {PanelA8::JOINT_ANGLE, PanelA8::ELBOW, 30.5, 0, 0},
        {PanelA8::JOINT_ANGLE, PanelA8::WRIST_PITCH, 40.5, 0, 0},
        {PanelA8::JOINT_ANGLE, PanelA8::WRIST_YAW, 0, 50.5, 0},
        {PanelA8::JOINT_ANGLE, PanelA8::WRIST_ROLL, 0, 0, 60.5},
        {PanelA8::JOINT_ANGLE, PanelA8::EE_TEMP, 8888, 8888, 8888},
        {PanelA8::JOINT_ANGLE, PanelA8::CRIT_TEMP, 8888, 8888, 8888},
        {PanelA8::VEL, PanelA8::CRIT_TEMP, 10.5, 20.5, 30.5},
        {PanelA8::RATE, PanelA8::ELBOW, 10.5, 20.5, 30.5},
        {PanelA8::PORT_TEMP, PanelA8::ELBOW, 10.5, 20.5, 30.5},
        {PanelA8::STBD_TEMP, PanelA8::ELBOW, 10.5, 20.5, 30.5},
    };
    auto* a8 = dynamic_cast<PanelA8*>(Panel("A8"));
    ASSERT_NE(a8, nullptr);
    for (const Case& c : cases) {
        Turn(kJoint, c.joint);
        Turn(kParameter, c.parameter);
        // The values follow the knobs in the simulation step, so both knobs are set before it and
        // the windows are read after it.
        test->step(1);
        const double expected[] = {c.left, c.middle, c.right};
        for (int w = 0; w < PanelA8::WINDOWS; ++w)
            EXPECT_NEAR(a8->ShownValues()[static_cast<std::size_t>(w)], expected[w], 0.01)
                << "parameter " << c.parameter << " joint " << c.joint << " window " << w;
    }
}

TEST_F(PanelA8Test, TheDrawnWindowsShowTheSignFourDigitsAndTheDecimalPoint) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    // At the start (TEST) every window shows 8888 with the positive sign and no point.
    for (int w = 0; w < PanelA8::WINDOWS; ++w) EXPECT_EQ(Window(w), kTest) << w;

    Turn(kJoint, PanelA8::ELBOW);
    Turn(kParameter, PanelA8::JOINT_ANGLE);
    struct Case {
        double elbow_deg;
        // Four digits are shown with as many decimals as fit, and the rest is cut, not rounded:
        // 123.456 reads 123.4, where rounding would give 123.5, and -1234.5 reads -1234 with no
        // point.
        Shown left;
    } cases[] = {
        {-45.5, {true, {4, 5, 5, 0}, 2}},
        {0.5, {false, {0, 5, 0, 0}, 1}},
        {123.456, {false, {1, 2, 3, 4}, 3}},
        {-1234.5, {true, {1, 2, 3, 4}, -1}},
        // Beyond what the read-out holds: the limit, with its sign.
        {12345.6, {false, {9, 9, 9, 9}, -1}},
        {-99999.0, {true, {9, 9, 9, 9}, -1}},
        {3.0e38, {false, {9, 9, 9, 9}, -1}},
    };
    for (const Case& c : cases) {
        SetJointLine(2, c.elbow_deg);
        test->step(1);
        EXPECT_EQ(Window(0), c.left) << c.elbow_deg;
        EXPECT_EQ(Window(1), kZero) << c.elbow_deg;
        EXPECT_EQ(Window(2), kZero) << c.elbow_deg;
    }
}

TEST_F(PanelA8Test, ANaNLineLeavesItsWindowAsItWasAndAnInfiniteOneShowsTheLimit) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    Turn(kParameter, PanelA8::POSITION);
    SetVoltage(wiring::kRMSData, 6, 0.01f);
    test->step(1);
    // 0.01 V times 2000 per volt is 20, drawn as "20.00". It differs from 0 and from the limit, so
    // the next check can tell a kept value from a reset one.
    ASSERT_EQ(Window(0), (Shown{false, {2, 0, 0, 0}, 2}));
    SetVoltage(wiring::kRMSData, 6, std::numeric_limits<float>::quiet_NaN());
    test->step(2);
    EXPECT_EQ(Window(0), (Shown{false, {2, 0, 0, 0}, 2}));
    SetVoltage(wiring::kRMSData, 6, -std::numeric_limits<float>::infinity());
    test->step(2);
    EXPECT_EQ(Window(0), (Shown{true, {9, 9, 9, 9}, -1}));
    // A normal value after the infinite one must bring the window back, so neither bad input
    // leaves it stuck.
    SetVoltage(wiring::kRMSData, 6, 0.0f);
    test->step(1);
    EXPECT_EQ(Window(0), kZero);
}

TEST_F(PanelA8Test, AWindowIsRedrawnOnlyWhenItsValueMovesByMoreThanAThousandth) {
    ASSERT_NE(LoadWithoutArm(), nullptr);
    Turn(kParameter, PanelA8::POSITION);
    // Takes up the redraw from the 8888 of the test position to 0, so that the counts read next
    // start from a settled window.
    test->step(1);
    const int before[] = {Redraws(0), Redraws(1), Redraws(2)};
    struct Step {
        double inches;
        bool redrawn;
    } steps[] = {{0.0, false}, {0.0009, false}, {0.0021, true}, {0.0025, false}, {-1.0, true}, {-1.0, false}};
    int expected = before[0];
    for (const Step& s : steps) {
        SetVoltage(wiring::kRMSData, 6, static_cast<float>(s.inches / 2000.0));
        test->step(1);
        expected += s.redrawn ? 1 : 0;
        EXPECT_EQ(Redraws(0), expected) << s.inches;
    }
    EXPECT_EQ(Redraws(1), before[1]);
    EXPECT_EQ(Redraws(2), before[2]);
}

TEST_F(PanelA8Test, TheArmsElbowAngleShowsInTheLeftWindow) {
    ASSERT_NE(LoadInOrbit("UseRMS = TRUE\n"), nullptr);
    RMSSystem* arm = sts->GetRMS();
    ASSERT_NE(arm, nullptr);
    Turn(kJoint, PanelA8::ELBOW);
    Turn(kParameter, PanelA8::JOINT_ANGLE);
    // The angle is set on the arm itself and not on the line, so this covers the whole way from
    // the joint through the arm's data line to the drawn digits.
    ASSERT_TRUE(arm->SetJointAngle(RMSSystem::ELBOW_PITCH, -45.5));
    test->step(2);
    EXPECT_EQ(Window(0), (Shown{true, {4, 5, 5, 0}, 2}));
    EXPECT_EQ(Window(1), kZero);
    EXPECT_EQ(Window(2), kZero);
}

TEST_F(PanelA8Test, OnTheShippedBayScenarioTheCrewDrivesTheShoulderPitchFromPanelA8AndReadsIt) {
    ASSERT_NE(LoadShipped("Scenarios/Orvex/PayloadBay.scn"), nullptr);
    RMSSystem* arm = sts->GetRMS();
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(Panel("A8"), nullptr);
    // The arm is stowed: select it, release the shoulder brace and the retention latches.
    Move("RMS SELECT", 2);
    Move("Shoulder Brace Release", 2);  // held at PORT while the brace lets go
    // The switch must stay held for the full stroke; the extra second is margin for the step size.
    test->runFor(RMSSystem::BRACE_STROKE_s + 1.0);
    Let("Shoulder Brace Release", 2);
    EXPECT_EQ(Control<vc::BasicSwitch>("A8", "Shoulder Brace Release")->GetPosition(), 1);
    EXPECT_TRUE(IsSet(wiring::kRMS, 5)) << "the brace talkback line";
    EXPECT_EQ(Control<vc::Std2SegTalkback>("A8", "Shoulder Brace")->LowerFlag(), 8);
    Move("Port RMS Latches", 2);
    test->runFor(MPMSystem::MRL_STROKE_s + 1.0);
    EXPECT_EQ(Control<vc::StandardTalkback>("A8", "Port MRL Talkback")->ShownFlag(), 10);
    Move("Port RMS Latches", 1);
    // SINGLE mode, shoulder pitch; the read-out on the shoulder pitch angle.
    Turn(kMode, 2);
    Turn(kJoint, PanelA8::SHOULDER_PITCH);
    Turn(kParameter, PanelA8::JOINT_ANGLE);
    const double start_deg = arm->GetJointAngle(RMSSystem::SHOULDER_PITCH);
    Move("Single/Direct Drive", 2);
    test->runFor(10.0);
    Let("Single/Direct Drive", 2);
    // The drive switch has to be back at neutral before the angle is read, since the window is
    // compared after one more step and a moving arm would have gone on by then.
    ASSERT_EQ(Control<vc::BasicSwitch>("A8", "Single/Direct Drive")->GetPosition(), 1);
    const double angle_deg = arm->GetJointAngle(RMSSystem::SHOULDER_PITCH);
    EXPECT_GT(angle_deg, start_deg + 10.0);
    test->step(1);
    // The panel's own formatting gives the expected digits, as the final angle depends on the run.
    // The sign is fixed as positive below, which fits an arm that has been raised.
    const PanelA8::WindowText expected = PanelA8::FormatWindow(angle_deg);
    EXPECT_EQ(Window(0), (Shown{false, {expected.digits.begin(), expected.digits.end()}, expected.point}))
        << angle_deg;
    EXPECT_EQ(Window(1), kZero);
}

TEST_F(PanelA8Test, TheRunnerWritesPicturesOfTheReadOuts) {
    ASSERT_NE(LoadShipped("Scenarios/Orvex/PayloadBay.scn"), nullptr);
    // A snapshot that fails raises an error in the script, which makes runScript return false and
    // puts the window's number into the message.
    ASSERT_TRUE(
        test->runScript("vc_position(9)\nwait(1)\n"
                        "for w = 453, 455 do\n"
                        "  if not snapshot('vc:' .. w, 'a8-' .. w .. '.png') then error('no ' .. w) end\n"
                        "end\n"))
        << test->scriptError();
    // The same three areas as in the script, left to right. A lit pixel shows that the picture
    // holds a drawing; what it reads is left to the tests above.
    for (int area = 453; area <= 455; ++area)
        EXPECT_GT(orbiter_test::LitPixels(test->runDir() / ("a8-" + std::to_string(area) + ".png")), 0)
            << area;
}

}  // namespace
}  // namespace bay_test
