// The glareshield panels F2 and F4: their push buttons set the shared speedbrake/throttle, body-flap
// and control-mode lines, pitch and roll/yaw behave as radio pairs across both panels, the lights
// follow their lines, and the button states are kept in the scenario.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <array>
#include <string>
#include <vector>

#include "PanelMouse.h"
#include "SystemsFixture.h"
#include "panels/GlareshieldPanel.h"

namespace systems_test {
namespace {

using GP = vc::GlareshieldPanel;

class GlareshieldPanelTest : public SystemsFixture {
  protected:
    //! An orbiter in the FCS checkout mode, in which neither the flight software nor the vessel drives
    //! the glareshield lines.
    Atlantis* LoadWithCockpit(const std::string& lines = "") {
        if (LoadOrbiter("OPS 801\n" + lines) == nullptr) return nullptr;
        sts->AddOrbiterVisual(_V(0, 0, 0));
        for (const char* name : {"F2", "F4"}) {
            auto* panel = dynamic_cast<GP*>(sts->GetPanelGroup(Atlantis::PG_FORWARD).FindPanel(name));
            if (panel == nullptr) return nullptr;
            panels.push_back(panel);
        }
        return sts;
    }
    GP* Panel(const std::string& name) const { return name == "F2" ? panels[0] : panels[1]; }

    //! A press and release in the middle of a button's rectangle, on its panel's area.
    void Press(const std::string& panel, GP::Control control) {
        GP* p = Panel(panel);
        vc::PushButtonIndicator* button = p->GetButton(control);
        ASSERT_NE(button, nullptr);
        const Box b = RectOf(*button);
        ASSERT_FALSE(b.Empty()) << button->GetIdentifier() << " has no mouse rectangle";
        VECTOR3 at = _V(b.U(), b.V(), 0);
        EXPECT_TRUE(sts->clbkVCMouseEvent(p->GetLayout().mouseArea, PANEL_MOUSE_LBDOWN, at));
        sts->clbkVCMouseEvent(p->GetLayout().mouseArea, PANEL_MOUSE_LBUP, at);
    }

    std::array<bool, 4> CSSLines() const {
        return {IsSet("CSS_CONTROLS", 0), IsSet("CSS_CONTROLS", 1), IsSet("CSS_CONTROLS", 2),
                IsSet("CSS_CONTROLS", 3)};
    }
    std::string Block(const std::string& saved, const std::string& panel) const {
        const auto begin = saved.find("@PANEL " + panel + "\n");
        if (begin == std::string::npos) return {};
        return saved.substr(begin, saved.find("@ENDPANEL", begin) - begin);
    }

    std::vector<GP*> panels;
};

// Control, its bundle and line (speedbrake/throttle MAN: the commander's line on F2).
struct LineOf {
    GP::Control control;
    const char* bundle;
    int line;
};
constexpr LineOf kButtonLines[] = {
    {GP::SPDBKTHROT_AUTO, "SPDBKTHROT_CONTROLS", 0},
    {GP::BODYFLAP_AUTO, "BODYFLAP_CONTROLS", 0},
    {GP::PITCH_AUTO, "CSS_CONTROLS", 0},
    {GP::PITCH_CSS, "CSS_CONTROLS", 1},
    {GP::RY_AUTO, "CSS_CONTROLS", 2},
    {GP::RY_CSS, "CSS_CONTROLS", 3},
};

TEST_F(GlareshieldPanelTest, PressesSetTheSharedLinesThePairsStayExclusiveAndBothPanelsShowThem) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    Frames(1);
    SetLine("SPDBKTHROT_CONTROLS", 0, false);
    struct Case {
        const char* panel;
        GP::Control control;
        std::array<bool, 4> css;  //!< after the next frame
        bool bodyFlapAuto, spdbkThrotAuto;
    };
    const Case cases[] = {
        {"F2", GP::PITCH_AUTO, {true, false, false, false}, false, false},
        // The other side's CSS press takes the pitch pair over in the next pre-step.
        {"F4", GP::PITCH_CSS, {false, true, false, false}, false, false},
        {"F4", GP::RY_AUTO, {false, true, true, false}, false, false},
        {"F2", GP::RY_CSS, {false, true, false, true}, false, false},
        // Pressing the selected button changes nothing.
        {"F2", GP::PITCH_CSS, {false, true, false, true}, false, false},
        {"F4", GP::PITCH_AUTO, {true, false, false, true}, false, false},
        // The body-flap button toggles its line, from either side.
        {"F2", GP::BODYFLAP_AUTO, {true, false, false, true}, true, false},
        {"F4", GP::BODYFLAP_AUTO, {true, false, false, true}, false, false},
        {"F4", GP::BODYFLAP_AUTO, {true, false, false, true}, true, false},
        // The speedbrake/throttle button only sets its line.
        {"F2", GP::SPDBKTHROT_AUTO, {true, false, false, true}, true, true},
        {"F2", GP::SPDBKTHROT_AUTO, {true, false, false, true}, true, true},
        {"F4", GP::SPDBKTHROT_AUTO, {true, false, false, true}, true, true},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.panel) + " " + Panel(c.panel)->GetButton(c.control)->GetIdentifier();
        Press(c.panel, c.control);
        Frames(1);
        EXPECT_EQ(CSSLines(), c.css) << what;
        EXPECT_EQ(IsSet("BODYFLAP_CONTROLS", 0), c.bodyFlapAuto) << what;
        EXPECT_EQ(IsSet("SPDBKTHROT_CONTROLS", 0), c.spdbkThrotAuto) << what;
        for (GP* panel : panels)
            for (const LineOf& l : kButtonLines)
                EXPECT_EQ(panel->GetLight(l.control)->IsLit(), IsSet(l.bundle, l.line))
                    << what << ": " << panel->GetLight(l.control)->GetIdentifier();
    }
}

TEST_F(GlareshieldPanelTest, EachManLightShowsItsOwnLine) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        bool cdrLine, pltLine, bodyFlapLine;
        bool f2Spdbk, f4Spdbk, bodyFlap;
    };
    const Case cases[] = {
        {false, false, false, false, false, false}, {true, false, false, true, false, false},
        {false, true, false, false, true, false},   {true, true, true, true, true, true},
        {false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SetLine("SPDBKTHROT_CONTROLS", 1, c.cdrLine);
        SetLine("SPDBKTHROT_CONTROLS", 2, c.pltLine);
        SetLine("BODYFLAP_CONTROLS", 1, c.bodyFlapLine);
        Frames(1);
        const std::string what =
            std::to_string(c.cdrLine) + std::to_string(c.pltLine) + std::to_string(c.bodyFlapLine);
        EXPECT_EQ(Panel("F2")->GetLight(GP::SPDBKTHROT_MAN)->IsLit(), c.f2Spdbk) << what;
        EXPECT_EQ(Panel("F4")->GetLight(GP::SPDBKTHROT_MAN)->IsLit(), c.f4Spdbk) << what;
        EXPECT_EQ(Panel("F2")->GetLight(GP::BODYFLAP_MAN)->IsLit(), c.bodyFlap) << what;
        EXPECT_EQ(Panel("F4")->GetLight(GP::BODYFLAP_MAN)->IsLit(), c.bodyFlap) << what;
    }
    // The MAN lights take no clicks.
    for (GP* panel : panels)
        for (GP::Control light : {GP::SPDBKTHROT_MAN, GP::BODYFLAP_MAN}) {
            EXPECT_EQ(panel->GetButton(light), nullptr);
            EXPECT_TRUE(RectOf(*panel->GetLight(light)).Empty()) << panel->GetLight(light)->GetIdentifier();
        }
}

TEST_F(GlareshieldPanelTest, BothPitchLinesRestoredAsSetKeepAutoAtTheFirstPreStep) {
    // Both panels save the shared lines, so both blocks carry them.
    ASSERT_NE(LoadWithCockpit("@PANEL F2\n  \"F2_PITCH_AUTO\" 1\n  \"F2_PITCH_CSS\" 1\n  \"F2_RY_CSS\" 1\n"
                              "@ENDPANEL\n@PANEL F4\n  \"F4_PITCH_AUTO\" 1\n  \"F4_PITCH_CSS\" 1\n"
                              "  \"F4_RY_CSS\" 1\n@ENDPANEL\n"),
              nullptr);
    // Applied when the panel was realized.
    EXPECT_EQ(CSSLines(), (std::array<bool, 4>{true, true, false, true}));
    Frames(1);
    EXPECT_EQ(CSSLines(), (std::array<bool, 4>{true, false, false, true}));
}

TEST_F(GlareshieldPanelTest, ButtonStatesRoundTripThroughTheScenario) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    Press("F4", GP::PITCH_CSS);
    Press("F2", GP::RY_AUTO);
    Press("F2", GP::BODYFLAP_AUTO);
    Frames(1);
    const std::string saved = SavedVesselBlock();
    const std::string f2 = Block(saved, "F2"), f4 = Block(saved, "F4");
    for (const char* line : {"\"F2_PITCH_CSS\" 1\n", "\"F2_PITCH_AUTO\" 0\n", "\"F2_RY_AUTO\" 1\n",
                             "\"F2_BODYFLAP_AUTO\" 1\n", "\"F2_SPDBKTHROT_AUTO\" 1\n"})
        EXPECT_NE(f2.find(line), std::string::npos) << line << f2;
    EXPECT_NE(f4.find("\"F4_PITCH_CSS\" 1\n"), std::string::npos) << f4;
    EXPECT_EQ(f2.find("MAN"), std::string::npos) << "lights save nothing\n" << f2;

    Restart();
    panels.clear();
    ASSERT_NE(LoadWithCockpit(saved), nullptr);
    EXPECT_EQ(CSSLines(), (std::array<bool, 4>{false, true, true, false}));
    EXPECT_TRUE(IsSet("BODYFLAP_CONTROLS", 0));
    Frames(1);
    const std::string again = SavedVesselBlock();
    EXPECT_EQ(Block(again, "F2"), f2);
    EXPECT_EQ(Block(again, "F4"), f4);
}

}  // namespace
}  // namespace systems_test
