// Water spray boilers: ready from their nitrogen supply and controller power lines.
#include <gtest/gtest.h>

#include "SystemsFixture.h"
#include "systems/WSB.h"

namespace systems_test {
namespace {

// Sets the boilers' supply and power lines straight on their bundles, without the panel, and reads
// back the ready line that each boiler's pre-step works out, first through whole frames and then
// by calling the step directly.
class WSBTest : public SystemsFixture {};

TEST_F(WSBTest, ReadyNeedsNitrogenAndEitherControllerPower) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    struct Case {
        bool nitrogen, powerA, powerB, ready;
    };
    // All eight input combinations: ready is nitrogen and (A or B). Both powers without nitrogen
    // give false; nitrogen with B alone gives true.
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {false, false, true, false},  {false, true, true, false},  {true, true, false, true},
        {true, false, true, true},    {true, true, true, true},
    };
    for (int unit = 1; unit <= 3; ++unit) {
        const std::string wsb = "WSB" + std::to_string(unit);
        for (const Case& c : cases) {
            SetLine(wsb, WSB::LINE_N2_SUPPLY, c.nitrogen);
            SetLine(wsb, WSB::LINE_POWER_A, c.powerA);
            SetLine(wsb, WSB::LINE_POWER_B, c.powerB);
            Frames(1);
            EXPECT_EQ(IsSet(wsb, WSB::LINE_READY), c.ready)
                << wsb << " N2 " << c.nitrogen << " A " << c.powerA << " B " << c.powerB;
        }
    }
}

TEST_F(WSBTest, ReadyFollowsTheSwitchesWithinOnePreStepAndTakesNoScenarioKey) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    auto* wsb = dynamic_cast<WSB*>(sts->GetSubsystemDirector()->FindSubsystem("WSB2"));
    ASSERT_NE(wsb, nullptr);
    EXPECT_EQ(wsb->GetUnit(), 2);
    SetLine("WSB2", WSB::LINE_N2_SUPPLY, true);
    SetLine("WSB2", WSB::LINE_POWER_B, true);
    wsb->OnPreStep(0.0, 0.02, 0.0);
    EXPECT_TRUE(IsSet("WSB2", WSB::LINE_READY));
    // The table above never goes from ready back to not ready within a unit, so the drop is
    // checked here.
    SetLine("WSB2", WSB::LINE_POWER_B, false);
    wsb->OnPreStep(0.0, 0.02, 0.0);
    EXPECT_FALSE(IsSet("WSB2", WSB::LINE_READY));
    // Ready is worked out again from the lines, so the boiler claims no key, with or without a
    // value.
    EXPECT_FALSE(wsb->OnParseKeyValue("WSB2_STATE", " 1"));
    EXPECT_FALSE(wsb->OnParseKeyValue("READY", nullptr));
}

}  // namespace
}  // namespace systems_test
