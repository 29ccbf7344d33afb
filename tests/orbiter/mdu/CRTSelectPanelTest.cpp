// Panel C2, CRT select and event timer: the thumbwheels, the spring-loaded event timer switches that
// command event timer 0 of the timing unit, the CRT select switches that choose the keyboards' display
// processors, and its "CRT_SEL" scenario line.
#include <gtest/gtest.h>

#include <string>

#include "ForwardPanelsFixture.h"
#include "dps/Keyboard.h"
#include "dps/MasterTimingUnit.h"
#include "panels/PanelC2.h"

namespace orbiter_test {
namespace {

class CRTSelectPanelTest : public ForwardPanelsFixture {
  protected:
    void SetUp() override {
        ForwardPanelsFixture::SetUp();
        c2 = dynamic_cast<PanelC2*>(sts->GetOldStylePanels().Get(OldStylePanels::CRT_SELECT));
        ASSERT_NE(c2, nullptr);
    }
    //! A press at (u, v) of the panel's area.
    void Click(float u, float v) { test->click("Atlantis", PanelC2::AREA_ID, PANEL_MOUSE_LBDOWN, u, v); }
    //! Up or down half of wheel 0..3.
    void Turn(int wheel, bool up) {
        const float u[PanelC2::WHEELS] = {0.47f, 0.54f, 0.63f, 0.70f};
        Click(u[wheel], up ? 0.65f : 0.75f);
    }
    //! A switch of the event timer row one position towards 0 (upper half) or towards 2 (lower half).
    void Throw(int sw, bool towardsZero) {
        const float u[3] = {0.15f, 0.25f, 0.89f};
        Click(u[sw - PanelC2::EVENT_TIMER_MODE], towardsZero ? 0.76f : 0.82f);
    }
    //! Frames of 0.02 s.
    void Run(double seconds) { test->step(static_cast<int>(seconds / 0.02 + 0.5)); }

    PanelC2* c2 = nullptr;
};

TEST_F(CRTSelectPanelTest, ThumbwheelsRollADigitEveryHalfSecond) {
    // Ten up clicks on the minutes wheel: its window rolls 1, 2 ... 9 and back to 0, one digit each 0.5 s.
    for (int i = 0; i < 10; ++i) Turn(1, true);
    // Read between digit changes (a change falls on each half second).
    Run(0.25);
    std::string shown;
    for (int i = 0; i < 10; ++i) {
        Run(0.5);
        shown += std::to_string(c2->GetWheelDigit(1));
    }
    EXPECT_EQ(shown, "1234567890");
    EXPECT_EQ(c2->GetWheelDigit(0), 0);

    // A down click at 0 rolls backwards: the minutes wheel shows 9, the tens-of-minutes wheel 5.
    struct Case {
        int wheel, digit;
    } const cases[] = {{3, 9}, {0, 5}, {2, 5}};
    for (const Case& c : cases) {
        Turn(c.wheel, false);
        Run(0.5);
        EXPECT_EQ(c2->GetWheelDigit(c.wheel), c.digit) << "wheel " << c.wheel;
        EXPECT_GE(c2->GetWheelPosition(c.wheel), 0.0);
    }
}

TEST_F(CRTSelectPanelTest, SetSwitchLoadsTheWheelsIntoEventTimerZeroAndSpringsBack) {
    dps::MasterTimingUnit* mtu = sts->GetMTU();
    // Wheels 0, 5, 3, 0.
    for (int i = 0; i < 5; ++i) Turn(1, true);
    for (int i = 0; i < 3; ++i) Turn(2, true);
    Run(3.0);
    ASSERT_EQ(c2->GetWheelDigit(1), 5);
    ASSERT_EQ(c2->GetWheelDigit(2), 3);
    Throw(PanelC2::EVENT_TIMER_SET, true);  // to position 0: load
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_SET), 0);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerMin(0), 5);
    EXPECT_EQ(mtu->GetEventTimerSec(0), 30);
    Run(0.5);
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_SET), 1);

    // Position 2 resets the timer, then springs back too.
    Throw(PanelC2::EVENT_TIMER_SET, false);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerMin(0), 0);
    EXPECT_EQ(mtu->GetEventTimerSec(0), 0);
    Run(0.5);
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_SET), 1);
}

TEST_F(CRTSelectPanelTest, ModeSwitchTestsThenSpringsBackToCountingDown) {
    dps::MasterTimingUnit* mtu = sts->GetMTU();
    Throw(PanelC2::EVENT_TIMER_MODE, false);  // 1 -> 2: test
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_MODE), 2);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerMode(0), dps::EventTimerMode::TEST);
    EXPECT_EQ(mtu->GetEventTimerMin(0), 88);
    Run(0.5);
    test->step();
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_MODE), 1);
    EXPECT_EQ(mtu->GetEventTimerMode(0), dps::EventTimerMode::DOWN);

    // Start runs the timer (down from 5:00); the start switch springs back and sends nothing more.
    mtu->SetEventTimer(0, 5, 0);
    Throw(PanelC2::EVENT_TIMER_START, true);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerControl(0), dps::EventTimerControl::STARTED);
    Run(0.5);
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::EVENT_TIMER_START), 1);
    EXPECT_EQ(mtu->GetEventTimerControl(0), dps::EventTimerControl::STARTED);
    Throw(PanelC2::EVENT_TIMER_START, false);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerControl(0), dps::EventTimerControl::STOPPED);
}

TEST_F(CRTSelectPanelTest, TopRowSwitchesOnlyMove) {
    dps::MasterTimingUnit* mtu = sts->GetMTU();
    mtu->SetEventTimer(0, 12, 34);
    test->step();
    const auto mode = mtu->GetEventTimerMode(0);
    Click(0.12f, 0.2f);  // switch 1, upper half
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::TOP_ROW_1), 0);
    Click(0.12f, 0.2f);
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::TOP_ROW_1), 0);  // stays at its end
    Click(0.9f, 0.25f);                                       // switch 6, lower half
    EXPECT_EQ(c2->GetSwitchPosition(PanelC2::TOP_ROW_6), 2);
    test->step();
    EXPECT_EQ(mtu->GetEventTimerMin(0), 12);
    EXPECT_EQ(mtu->GetEventTimerSec(0), 34);
    EXPECT_EQ(mtu->GetEventTimerMode(0), mode);
}

TEST_F(CRTSelectPanelTest, CRTSelectSwitchesAndScenarioLineChooseTheKeyboardsProcessors) {
    // Defaults: left keyboard display processor 3, right 2 (zero-based 2 and 1).
    EXPECT_EQ(sts->GetCRTSelection(Keyboard::LEFT), 2);
    EXPECT_EQ(sts->GetCRTSelection(Keyboard::RIGHT), 1);
    Click(0.12f, 0.5f);  // left switch, left side
    EXPECT_EQ(sts->GetCRTSelection(Keyboard::LEFT), 0);
    Click(0.85f, 0.5f);  // right switch, left side
    EXPECT_EQ(sts->GetCRTSelection(Keyboard::RIGHT), 2);

    struct Case {
        const char* line;
        bool taken;
        int left, right;        //!< switch positions after the line
        int leftIDP, rightIDP;  //!< zero-based selections
    } const cases[] = {
        {"CRT_SEL 1 1", true, 1, 1, 2, 1},     {"CRT_SEL 0 0", true, 0, 0, 0, 2},
        {"crt_sel 7 -3", true, 1, 1, 2, 1},  // any non-zero value is the second position
        {"CRT_SEL 0 x", true, 1, 1, 2, 1},   // refused, logged: the positions stay
        {"CRT_SELECT 0 0", false, 1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto logged = Log().size();
        EXPECT_EQ(c2->OnParseLine(c.line), c.taken);
        EXPECT_EQ(c2->GetSwitchPosition(PanelC2::CRT_SELECT_LEFT), c.left);
        EXPECT_EQ(c2->GetSwitchPosition(PanelC2::CRT_SELECT_RIGHT), c.right);
        EXPECT_EQ(sts->GetCRTSelection(Keyboard::LEFT), c.leftIDP);
        EXPECT_EQ(sts->GetCRTSelection(Keyboard::RIGHT), c.rightIDP);
        EXPECT_EQ(Log().size(), logged + (std::string(c.line) == "CRT_SEL 0 x" ? 1u : 0u));
    }

    // The positions go into the vessel's block and come back with it.
    c2->OnParseLine("CRT_SEL 0 1");
    const std::string saved = Host().saveScenarioText();
    EXPECT_NE(saved.find("  CRT_SEL 0 1\n"), std::string::npos);
    test.reset();
    OrbiterTestHost::SetUp();
    Host().registerLinkedModule("OrvexVessel",
                                orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
    Host().loadScenarioText(saved);
    auto* again = dynamic_cast<Atlantis*>(Host().vesselByName("Atlantis")->iface);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCRTSelection(Keyboard::LEFT), 0);
    EXPECT_EQ(again->GetCRTSelection(Keyboard::RIGHT), 1);
    EXPECT_NE(Host().saveScenarioText().find("  CRT_SEL 0 1\n"), std::string::npos);
}

}  // namespace
}  // namespace orbiter_test
