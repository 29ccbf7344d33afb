// Panel O17: three switches that feed the engine interface units' AC lines.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include "LaunchFixture.h"
#include "panels/PanelO17.h"

namespace launch_test {
namespace {

class PanelO17 : public LaunchFixture {
  protected:
    // Returns void because the ASSERT macros can only be used in a void function.
    void LoadWithPanel(const std::string& lines = "") {
        ASSERT_NE(LoadInMode(101, lines), nullptr);
        ASSERT_TRUE(sts->GetPanelGroup(Atlantis::PG_O17).HasPanel("O17"));
        sts->GetPanelGroup(Atlantis::PG_O17).DefineVC();
    }
    //! Clicks the upper (towards OFF) or lower (towards ON) part of switch 0..2 through the vessel.
    void Click(int i, bool off) {
        static const double kMidU[3] = {0.116, 0.218, 0.316};
        // The second coordinate grows downwards: 0.63 hits the upper part and 0.695 the lower.
        VECTOR3 p = _V(kMidU[i], off ? 0.63 : 0.695, 0);
        sts->clbkVCMouseEvent(vc::PanelO17::AREA_ID, PANEL_MOUSE_LBDOWN, p);
    }
    bool LineSet(int line) const {
        return sts->GetBundleManager()->CreateBundle(mps::EIU::POWER_BUNDLE, 3)->GetVoltage(line) >
               discsignals::kSetThreshold;
    }
    std::array<bool, 3> UnitsPowered() const {
        return {EIU(1).IsPowered(), EIU(2).IsPowered(), EIU(3).IsPowered()};
    }
};

TEST_F(PanelO17, SwitchesStartOnAndPowerEveryUnit) {
    LoadWithPanel();
    for (int line = 0; line < 3; ++line) EXPECT_TRUE(LineSet(line)) << line;
    EXPECT_EQ(UnitsPowered(), (std::array<bool, 3>{true, true, true}));
    // Asking for 16 lines must still count 3, one per switch.
    EXPECT_EQ(sts->GetBundleManager()->CreateBundle(mps::EIU::POWER_BUNDLE, 16)->CountLines(), 3);
}

TEST_F(PanelO17, SwitchingOffCutsOnlyTheUnitsThatLoseBothLines) {
    LoadWithPanel();
    Click(0, true);  // "EIU L-C" off: every unit keeps its second line
    EXPECT_FALSE(LineSet(0));
    EXPECT_EQ(UnitsPowered(), (std::array<bool, 3>{true, true, true}));
    Click(1, true);  // and "EIU C-R": unit 1 is dark
    EXPECT_EQ(UnitsPowered(), (std::array<bool, 3>{false, true, true}));
    Click(0, false);
    EXPECT_TRUE(LineSet(0));
    EXPECT_EQ(UnitsPowered(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(PanelO17, AllOffNoCommandReachesAControllerAndNoNewDataIsRead) {
    LoadWithPanel();
    // Ready is decoded while the units have power, so the flag has a known value to hold later.
    ReportAll(kReady, 0.0);
    test->step(3);
    ASSERT_TRUE(SOP().GetEngineReadyFlag(1));
    for (int i = 0; i < 3; ++i) Click(i, true);
    EXPECT_EQ(UnitsPowered(), (std::array<bool, 3>{false, false, false}));
    for (unsigned short e = 1; e <= 3; ++e) SOP().SetStartEnableCommand(e);
    // The controllers now report the opposite status, so a ready flag that stays set shows this
    // report was not decoded.
    ReportAll(kNotReady, 0.0);
    test->step(5);
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_TRUE(Unit(e).words.empty()) << e;
        // Stale records: the last decoded status stays, and the data paths are reported failed.
        EXPECT_TRUE(SOP().GetEngineReadyFlag(e)) << e;
        EXPECT_TRUE(SOP().GetDataPathFailureFlag(e)) << e;
    }
}

TEST_F(PanelO17, SwitchPositionsRoundTripThroughThePanelBlock) {
    // Only one switch is named; the other two must come up ON, yet all three are saved.
    LoadWithPanel("@PANEL O17\n\"EIU C-R\" OFF\n@ENDPANEL\n");
    EXPECT_TRUE(LineSet(0));
    EXPECT_FALSE(LineSet(1));
    EXPECT_TRUE(LineSet(2));
    const std::string block = SavedVesselBlock();
    const auto begin = block.find("@PANEL O17");
    ASSERT_NE(begin, std::string::npos);
    // Cutting at the end marker keeps entries of later blocks from satisfying the checks below.
    const std::string panel = block.substr(begin, block.find("@ENDPANEL", begin) - begin);
    EXPECT_NE(panel.find("\"EIU L-C\" ON"), std::string::npos) << panel;
    EXPECT_NE(panel.find("\"EIU C-R\" OFF"), std::string::npos) << panel;
    EXPECT_NE(panel.find("\"EIU R-L\" ON"), std::string::npos) << panel;
}

}  // namespace
}  // namespace launch_test
