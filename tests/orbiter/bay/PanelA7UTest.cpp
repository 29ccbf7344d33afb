// Panel A7U at the RMS work station: the camera select indicators keep one camera selected, PAN, TILT
// and CAMERA_RATE steer only that camera's lines, and the light switches drive the bay lights; on the
// shipped bay scenario the vessel's cameras and floodlights and the arm's elbow camera follow the panel.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <string>
#include <vector>

#include "AftPanelFixture.h"
#include "OrbiterWiring.h"
#include "panels/PanelA7U.h"
#include "panels/PanelA8.h"
#include "systems/RMSSystem.h"

namespace bay_test {
namespace {

using vc::PanelA7U;

// The order has to match the panel's camera numbers, because one index picks the indicator's name,
// the camera's line bundle and the selected camera.
const char* const kCameras[PanelA7U::CAMERAS] = {"CAM_A", "CAM_B", "CAM_C", "CAM_D", "CAM_RMS"};

// Works the panel by mouse events on its switches and indicators and reads the result from the
// camera and light lines. A pressed indicator selects its camera, and from then on the steering
// switches are copied to that camera's five lines at each frame; a camera that loses the selection
// keeps the levels it had. The light switches do not depend on the selection. Tests that hold a
// switch therefore have to release it or start a new session before they expect clear lines.
class PanelA7UTest : public AftPanelFixture {
  protected:
    // The last argument is true for PAN alone, and Let() passes the same, so a switch is released
    // the way it was moved.
    void Move(const std::string& name, unsigned short position) {
        MoveSwitch(PanelA7U::AREA_ID, "A7U", name, position, name == "PAN");
    }
    // Releases the mouse on a switch held at the given position; a spring-loaded one then goes
    // back to 1.
    void Let(const std::string& name, unsigned short from) {
        Release(PanelA7U::AREA_ID, "A7U", name, from, name == "PAN");
    }
    vc::PushButtonIndicator* Indicator(int k) const {
        return Control<vc::PushButtonIndicator>("A7U", kCameras[k]);
    }
    //! A press and release of a camera indicator, then one frame.
    void PressCamera(int k) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(Press(PanelA7U::AREA_ID, Indicator(k))) << kCameras[k];
        Press(PanelA7U::AREA_ID, Indicator(k), 0.5f, false, PANEL_MOUSE_LBUP);
        // The frame is needed because the lines of a newly selected camera are written by the
        // step, not by the press.
        test->step(1);
    }
    static std::string Block(const std::string& text) { return PanelBlock(text, "A7U"); }
    PanelA7U* A7U() const { return dynamic_cast<PanelA7U*>(Panel("A7U")); }
    //! Lines 0..4 of a camera's bundle.
    std::vector<bool> CameraLines(int k) const {
        std::vector<bool> lines;
        for (int l = 0; l < PanelA7U::CAMERA_LINES; ++l)
            lines.push_back(IsSet(wiring::kPLBDCameras[static_cast<std::size_t>(k)], l));
        return lines;
    }
    // One flag per indicator in camera order, so a single comparison shows both which one is lit
    // and that no other is.
    std::vector<bool> Lit() const {
        std::vector<bool> lit;
        for (int k = 0; k < PanelA7U::CAMERAS; ++k) lit.push_back(Indicator(k)->IsLit());
        return lit;
    }
};

using Lines = std::vector<bool>;
// The parentheses select the constructor with count and value: five lines, all false.
const Lines kNone(PanelA7U::CAMERA_LINES, false);

TEST_F(PanelA7UTest, BeforeAnyCameraIsSelectedPanAndTiltChangeNoCameraLine) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    ASSERT_NE(A7U(), nullptr);
    EXPECT_EQ(A7U()->SelectedCamera(), -1);
    // The switches are held away from their middle, so any line set below would come from steering
    // without a selection.
    Move("PAN", 0);
    Move("TILT", 2);
    Move("CAMERA_RATE", 0);
    test->step(2);
    for (int k = 0; k < PanelA7U::CAMERAS; ++k) EXPECT_EQ(CameraLines(k), kNone) << kCameras[k];
}

TEST_F(PanelA7UTest, PanTiltAndRateReachOnlyTheSelectedCamerasLines) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    struct Case {
        const char* control;
        unsigned short position;
        Lines lines;  //!< the selected camera's lines 0..4 while the switch stands there
        // Whether the switch returns to the middle when let go. CAMERA_RATE does so from position
        // 2 but stays at 0, so the row after that one has to move it back to 1 by hand.
        bool springs;
    } cases[] = {
        {"PAN", 0, {true, false, false, false, false}, true},
        {"PAN", 2, {false, true, false, false, false}, true},
        {"TILT", 2, {false, false, true, false, false}, true},
        {"TILT", 0, {false, false, false, true, false}, true},
        {"CAMERA_RATE", 0, {false, false, false, false, true}, false},
        {"CAMERA_RATE", 1, kNone, false},
        {"CAMERA_RATE", 2, kNone, true},
    };
    for (int k = 0; k < PanelA7U::CAMERAS; ++k) {
        PressCamera(k);
        ASSERT_EQ(A7U()->SelectedCamera(), k) << kCameras[k];
        for (const Case& c : cases) {
            Move(c.control, c.position);
            test->step(1);
            EXPECT_EQ(CameraLines(k), c.lines) << kCameras[k] << " " << c.control << " at " << c.position;
            // This also covers the cameras selected earlier: they keep their last lines, and those
            // are clear only because each round ends with all switches in the middle.
            for (int other = 0; other < PanelA7U::CAMERAS; ++other) {
                if (other != k) {
                    EXPECT_EQ(CameraLines(other), kNone) << kCameras[other] << " " << c.control;
                }
            }
            if (!c.springs) continue;
            Let(c.control, c.position);
            EXPECT_EQ(Control<vc::BasicSwitch>("A7U", c.control)->GetPosition(), 1) << c.control;
            test->step(1);
            EXPECT_EQ(CameraLines(k), kNone) << kCameras[k] << " " << c.control << " released";
        }
        // Selecting the arm's camera is also announced in the host's debug line.
        if (k == PanelA7U::CAM_RMS) {
            EXPECT_NE(std::string(oapiDebugString()).find("RMS Selected"), std::string::npos);
        }
    }
}

TEST_F(PanelA7UTest, ANewIndicatorTakesTheSelectionAndTheOldCameraKeepsItsLastLines) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    PressCamera(PanelA7U::CAM_A);
    EXPECT_EQ(Lit(), (Lines{true, false, false, false, false}));
    // Not released before the next camera is pressed, so the selection changes while a direction
    // is still commanded.
    Move("PAN", 0);  // held
    test->step(1);
    ASSERT_TRUE(CameraLines(PanelA7U::CAM_A)[0]);
    PressCamera(PanelA7U::CAM_B);
    test->step(1);
    EXPECT_EQ(A7U()->SelectedCamera(), PanelA7U::CAM_B);
    EXPECT_EQ(Lit(), (Lines{false, true, false, false, false}));
    // Camera A is no longer steered, so its PAN line stays as it was at the change, while camera B
    // picks up the same held switch.
    EXPECT_TRUE(CameraLines(PanelA7U::CAM_A)[0]);
    EXPECT_TRUE(CameraLines(PanelA7U::CAM_B)[0]);
}

TEST_F(PanelA7UTest, PressingTheLitIndicatorDeselectsItsCameraWhichKeepsItsLines) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    PressCamera(PanelA7U::CAM_B);
    Move("TILT", 2);  // held
    test->step(1);
    ASSERT_EQ(CameraLines(PanelA7U::CAM_B), (Lines{false, false, true, false, false}));
    // The second press on a lit indicator switches it off and leaves no camera selected.
    PressCamera(PanelA7U::CAM_B);
    EXPECT_EQ(A7U()->SelectedCamera(), -1);
    EXPECT_EQ(Lit(), Lines(PanelA7U::CAMERAS, false));
    Let("TILT", 2);
    test->step(2);
    EXPECT_EQ(CameraLines(PanelA7U::CAM_B), (Lines{false, false, true, false, false}));
    // Selected again, it follows the switches once more.
    PressCamera(PanelA7U::CAM_B);
    // The frame inside PressCamera() copies the switches, now in the middle, and so clears the
    // line left over from before.
    EXPECT_EQ(CameraLines(PanelA7U::CAM_B), kNone);
}

TEST_F(PanelA7UTest, EachLightSwitchDrivesOnlyItsBayLightLine) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    struct Case {
        const char* control;
        unsigned short position;
        int line;  //!< the one "PLBD_LIGHTS" line set, -1 none
    } cases[] = {
        {"PLBD FLOOD FWD STBD", 1, 0},  {"PLBD FLOOD FWD STBD", 0, -1}, {"PLBD FLOOD FWD PORT", 1, 1},
        {"PLBD FLOOD FWD PORT", 0, -1}, {"PLBD FLOOD MID STBD", 1, 2},  {"PLBD FLOOD MID STBD", 0, -1},
        {"PLBD FLOOD MID PORT", 1, 3},  {"PLBD FLOOD MID PORT", 0, -1}, {"PLBD FLOOD AFT STBD", 1, 4},
        {"PLBD FLOOD AFT STBD", 0, -1}, {"PLBD FLOOD AFT PORT", 1, 5},  {"PLBD FLOOD AFT PORT", 0, -1},
        {"PLBD FWD BHD", 1, 6},         {"PLBD FWD BHD", 0, -1},        {"PLBD DOCKING", 1, 7},
        {"PLBD DOCKING", 2, 8},         {"PLBD DOCKING", 0, -1},        {"RMS SPOTLIGHT PORT", 1, 9},
        {"RMS SPOTLIGHT PORT", 0, -1},
    };
    EXPECT_EQ(Control<vc::BasicSwitch>("A7U", "PLBD DOCKING")->GetPosition(), 0);
    for (const Case& c : cases) {
        Move(c.control, c.position);
        // Goes past the highest line in the table, 9, so that a level on an unassigned line is
        // noticed as well.
        for (int line = 0; line < 16; ++line)
            EXPECT_EQ(IsSet(wiring::kPLBDLights, line), line == c.line)
                << c.control << " at " << c.position << ", line " << line;
    }
}

TEST_F(PanelA7UTest, TheLightSwitchesAreSavedAndTheCameraSelectionIsNot) {
    ASSERT_NE(LoadInOrbit(""), nullptr);
    Move("PLBD FLOOD MID PORT", 1);
    Move("PLBD DOCKING", 2);
    // A selection is made on purpose, so that its absence from the saved text and after the load
    // means something.
    PressCamera(PanelA7U::CAM_C);
    const std::string saved = host->saveScenarioText();
    Restart();
    ASSERT_NE(LoadText(saved), nullptr);
    EXPECT_EQ(Control<vc::BasicSwitch>("A7U", "PLBD FLOOD MID PORT")->GetPosition(), 1);
    EXPECT_EQ(Control<vc::BasicSwitch>("A7U", "PLBD DOCKING")->GetPosition(), 2);
    // The lines follow the restored switches as soon as the scenario is loaded, before any step is
    // made here.
    EXPECT_TRUE(IsSet(wiring::kPLBDLights, 3));
    EXPECT_TRUE(IsSet(wiring::kPLBDLights, 8));
    EXPECT_EQ(A7U()->SelectedCamera(), -1);
    // Saving what was just loaded has to give the same block, so nothing is lost or added on the
    // way.
    EXPECT_EQ(Block(host->saveScenarioText()), Block(saved));
    // Positions are saved by name: position 2 of this switch is written as BRIGHT.
    EXPECT_NE(Block(saved).find("\"PLBD DOCKING\" BRIGHT"), std::string::npos) << Block(saved);
    EXPECT_EQ(Block(saved).find("CAM_"), std::string::npos) << Block(saved);
}

TEST_F(PanelA7UTest, OnTheShippedBayScenarioTheCamerasFloodlightsAndElbowCameraFollowThePanel) {
    ASSERT_NE(LoadShipped("Scenarios/Orvex/PayloadBay.scn"), nullptr);
    ASSERT_NE(sts->GetRMS(), nullptr);
    const double tiltA = sts->GetPLBCameraTilt(PanelA7U::CAM_A),
                 tiltC = sts->GetPLBCameraTilt(PanelA7U::CAM_C);
    PressCamera(PanelA7U::CAM_C);
    Move("TILT", 2);
    // Held for 3 s, which has to move the camera by more than 1 in tilt; a command that lasted a
    // single frame would not.
    test->runFor(3.0);
    Let("TILT", 2);
    EXPECT_GT(sts->GetPLBCameraTilt(PanelA7U::CAM_C), tiltC + 1.0);
    // Compared exactly, because a camera that is not selected must not move at all.
    EXPECT_EQ(sts->GetPLBCameraTilt(PanelA7U::CAM_A), tiltA);

    // The elbow camera works while the arm is selected on panel A8.
    MoveSwitch(vc::PanelA8::AREA_ID, "A8", "RMS SELECT", 2, true);
    // Read after the arm is selected and just before the camera is, so a difference afterwards
    // comes from the PAN switch.
    const double pan = sts->GetRMS()->GetElbowCamPan();
    PressCamera(PanelA7U::CAM_RMS);
    Move("PAN", 2);
    test->runFor(3.0);
    Let("PAN", 2);
    EXPECT_NE(sts->GetRMS()->GetElbowCamPan(), pan);

    Move("PLBD FLOOD FWD STBD", 1);
    Move("PLBD FLOOD AFT PORT", 1);
    // The switches set their lines; the steps let the vessel turn those into lights.
    test->step(2);
    // Forward starboard is light 0 and aft port light 5, the same numbers as their lines; the four
    // between them have to stay dark.
    for (int light = 0; light < 6; ++light)
        EXPECT_EQ(sts->IsLightOn(Atlantis::LIGHT_PLB + light), light == 0 || light == 5) << light;
}

}  // namespace
}  // namespace bay_test
