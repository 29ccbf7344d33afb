// Panel A6: the payload selector routes the five latch switches to one latch group and its states to
// the talkbacks; the monitor positions change nothing.
#include <gtest/gtest.h>

#include "BayFixture.h"

namespace bay_test {
namespace {

class PanelA6Test : public BayFixture {
  protected:
    bool TalkbackLine(int line) const { return IsSet(wiring::kA6LatchTalkbacks, line); }
    bool CommandLine(int g, int line) const {
        return IsSet(wiring::kLatchCommands[static_cast<std::size_t>(g)], line);
    }
    // Gives null for an unknown name as well as for a component of another type.
    const vc::StandardTalkback* Talkback(const std::string& name) const {
        return dynamic_cast<const vc::StandardTalkback*>(A6()->FindComponent(name));
    }
};

TEST_F(PanelA6Test, AtStartTheSelectorStandsOnOneAndEveryLatchSwitchIsOff) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    test->step(1);
    auto* knob = dynamic_cast<vc::RotaryDemuxSwitch*>(A6()->FindComponent("Payload Select"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetPosition(), vc::PanelA6::SEL_1);
    EXPECT_TRUE(IsSet(wiring::kA6LatchSwitches, vc::PanelA6::SELECTOR_LINE_1));
    for (int j = 0; j < vc::PanelA6::LATCHES; ++j) {
        auto* sw =
            dynamic_cast<vc::BasicSwitch*>(A6()->FindComponent("Payload Ret Latch " + std::to_string(j + 1)));
        ASSERT_NE(sw, nullptr);
        // Position 1 is the middle, off; 0 commands latch and 2 commands release.
        EXPECT_EQ(sw->GetPosition(), 1) << j;
        EXPECT_TRUE(TalkbackLine(j + 5)) << j;  // every latch of group 0 shows released
    }
}

TEST_F(PanelA6Test, ALatchSwitchAtLatchCommandsThatLatchOfTheSelectedGroupAndItsTalkbackFollows) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    test->step(1);
    LatchSwitch(2, 0);
    test->step(1);
    EXPECT_TRUE(CommandLine(0, 4));
    EXPECT_FALSE(CommandLine(0, 5));
    RunFor(31.0);
    EXPECT_EQ(Group(0)->GetLatch(2).action, AnimState::CLOSED);
    EXPECT_TRUE(TalkbackLine(2));
    EXPECT_FALSE(TalkbackLine(2 + 5));
    // Components are numbered from 1, so Latch3 belongs to index 2, which has closed, and Latch1
    // to index 0, which is still open.
    EXPECT_EQ(Talkback("Payload Ret Latch3 Tkbk")->ShownFlag(), 2);
    EXPECT_EQ(Talkback("Payload Ret Latch1 Tkbk")->ShownFlag(), 10);
    LatchSwitch(2, 2);
    test->step(1);
    EXPECT_FALSE(CommandLine(0, 4));
    EXPECT_TRUE(CommandLine(0, 5));
}

// A panel stepped before its lines are wired, as one wired late would be, routes its switches and
// talkbacks from the step after.
TEST_F(PanelA6Test, APanelWiredAfterItsFirstStepRoutesTheSelectedGroup) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    // A second panel beside the vessel's own, stepped by hand to put its first step before the
    // wiring.
    vc::PanelA6 panel(sts);
    panel.DefineVC();
    panel.OnPreStep(0.0, 0.1, 0.0);
    panel.Realize();
    SetLine(wiring::kA6LatchSwitches, vc::PanelA6::SELECTOR_LINE_1, false);
    // Moves the selection from group 0 to group 1 directly on the lines, without turning a knob.
    SetLine(wiring::kA6LatchSwitches, vc::PanelA6::SELECTOR_LINE_1 + 1, true);
    SetLine(wiring::kA6LatchSwitches, 3, true);
    SetLine(wiring::kLatchStates[1], 3 * 4, true);
    SetLine(wiring::kA6LatchTalkbacks, 4, false);
    panel.OnPreStep(0.1, 0.1, 0.0);
    EXPECT_TRUE(CommandLine(1, 2 * 3));
    EXPECT_FALSE(CommandLine(0, 2 * 3));
    EXPECT_TRUE(TalkbackLine(4));
}

TEST_F(PanelA6Test, TurningTheSelectorLeavesTheOldGroupsLinesAndDrivesTheNewGroup) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    test->step(1);
    LatchSwitch(0, 0);
    test->step(1);
    ASSERT_TRUE(CommandLine(0, 0));
    TurnSelector(vc::PanelA6::SEL_2);
    test->step(1);
    // The old group's line is not cleared by turning away: it keeps its last level, while the
    // switch still held at latch now drives group 1 too.
    EXPECT_TRUE(CommandLine(0, 0));
    EXPECT_TRUE(CommandLine(1, 0));
    EXPECT_FALSE(CommandLine(2, 0));
}

TEST_F(PanelA6Test, OnTheMonitorPositionsNoCommandChangesAndTheTalkbacksFreeze) {
    // Started anew for each position, because the selector must go to the monitor before any
    // switch is moved.
    for (unsigned short monitor : {vc::PanelA6::SEL_MON1, vc::PanelA6::SEL_MON3}) {
        Restart();
        ASSERT_NE(LoadWithPayload("", ""), nullptr);
        test->step(1);
        TurnSelector(monitor);
        LatchSwitch(1, 0);
        RunFor(31.0);
        for (int g = 0; g < vc::PanelA6::GROUPS; ++g) EXPECT_FALSE(CommandLine(g, 2)) << monitor << " " << g;
        EXPECT_EQ(Group(0)->GetLatch(1).action, AnimState::OPEN) << monitor;
        EXPECT_TRUE(TalkbackLine(1 + 5)) << monitor;  // still the released image of before
    }
}

TEST_F(PanelA6Test, ReadyToLatchTalkbacksShowAPayloadInReach) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(2);
    // The payload is already latched here, and the ready lines stand all the same: they tell that
    // it is in reach, not that it is free.
    for (int j = 0; j < vc::PanelA6::LATCHES; ++j) EXPECT_TRUE(TalkbackLine(j + 10)) << j;
    EXPECT_EQ(Talkback("Payload Latch4 RTL")->ShownFlag(), 8);
    // The third group has no payload at its point, so the same talkbacks have to go dark with the
    // selection.
    TurnSelector(vc::PanelA6::SEL_3);
    test->step(1);
    for (int j = 0; j < vc::PanelA6::LATCHES; ++j) EXPECT_FALSE(TalkbackLine(j + 10)) << j;
}

}  // namespace
}  // namespace bay_test
