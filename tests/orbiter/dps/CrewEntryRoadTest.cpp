// From a click on a CRT keyboard to the flight software and back onto a display unit's page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrewEntryFixture.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"

namespace orbiter_test {
namespace {

class CrewEntryRoadTest : public CrewEntryFixture {};

TEST_F(CrewEntryRoadTest, KeyboardEntriesReachTheSoftwareAndThePage) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    sts->SetCRTSelection(Keyboard::LEFT, 0);  // the left keyboard on CRT 1
    vc::MDU crt1(nullptr, "CRT1", Atlantis::MDUID_CRT1);
    ASSERT_TRUE(crt1.SetPrimaryIDP(sts->GetIDP(1)));

    // SPEC 18 is a page of OPS 2 that no flight software of this orbiter draws, so the probe does.
    ClickKeys(Keyboard::AREA_LEFT, "SPEC 18 PRO");
    EXPECT_EQ(sts->GetIDP(1)->GetSpec(), 18);
    ClickKeys(Keyboard::AREA_LEFT, "ITEM 1+5+6-7");
    crt1.RefreshDisplay();
    EXPECT_EQ(calls, (std::vector<std::string>{"PAINT 18"}));
    EXPECT_EQ(crt1.GetRowText(1).substr(0, 8), "PAGE 18 ");
    EXPECT_EQ(crt1.GetRowText(25), "ITEM 1+5+6-7" + std::string(51 - 12, ' '));

    calls.clear();
    ClickKeys(Keyboard::AREA_LEFT, "EXEC");
    EXPECT_EQ(calls, (std::vector<std::string>{"ITEM 18 1 [+5]", "ITEM 18 2 [+6]", "ITEM 18 3 [-7]"}));

    // OPS 202 is allowed from 201 and is entered at the next step; the shown SPEC stays.
    calls.clear();
    ClickKeys(Keyboard::AREA_LEFT, "OPS 202 PRO");
    EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), 202u);
    test->step();
    EXPECT_EQ(sts->GetGPCMajorMode(), 202);
    // OPS 104 is not allowed from 202.
    ClickKeys(Keyboard::AREA_LEFT, "OPS 104 PRO");
    EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), 0u);

    // Back on the base page of 202: the OMS burn software's maneuver page, drawn before the probe's.
    ClickKeys(Keyboard::AREA_LEFT, "RESUME CLEAR");
    EXPECT_EQ(sts->GetIDP(1)->GetSpec(), -1);
    crt1.RefreshDisplay();
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(crt1.GetRowText(0).find("ORBIT MNVR EXEC"), std::string::npos) << crt1.GetRowText(0);
    EXPECT_EQ(crt1.GetRowText(25), std::string(51, ' '));
}

TEST_F(CrewEntryRoadTest, CommonHeaderShowsTheDrivingProcessorsPages) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    sts->SetCRTSelection(Keyboard::LEFT, 0);
    vc::MDU crt1(nullptr, "CRT1", Atlantis::MDUID_CRT1);
    ASSERT_TRUE(crt1.SetPrimaryIDP(sts->GetIDP(1)));
    const dps::SimpleGPCSoftware* probe = sts->GetGPCSystem()->FindSoftware("CrewEntryProbe");
    ASSERT_NE(probe, nullptr);

    probe->PrintCommonHeader("TITLE", &crt1);
    EXPECT_EQ(crt1.GetRowText(0).substr(0, 12), "2011/   /   ");
    ClickKeys(Keyboard::AREA_LEFT, "SPEC 20 PRO");
    probe->PrintCommonHeader("TITLE", &crt1);
    EXPECT_EQ(crt1.GetRowText(0).substr(0, 12), "2011/020/   ");
}

TEST_F(CrewEntryRoadTest, PageOfADisplayUnitWithoutProcessor) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    vc::MDU crt(nullptr, "CRT2", Atlantis::MDUID_CRT2);
    crt.PrintToBuffer("OLD", 3, 0, 5, 0);
    crt.lines.push_back({0, 0, 5, 5, 0});
    crt.RefreshDisplay();
    EXPECT_EQ(crt.GetRowText(0), "ERROR: IDP NOT CONNECTED" + std::string(51 - 24, ' '));
    for (int row = 1; row < vc::MDU::ROWS; ++row) EXPECT_EQ(crt.GetRowText(row), std::string(51, ' ')) << row;
    EXPECT_TRUE(crt.lines.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(CrewEntryRoadTest, LongEntryIsNotShownAndLogsTheOverflow) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    vc::MDU crt(nullptr, "CRT2", Atlantis::MDUID_CRT2);
    ASSERT_TRUE(crt.SetPrimaryIDP(sts->GetIDP(2)));
    ClickKeys(Keyboard::AREA_RIGHT, "ITEM 1+11111+22222+33333+44444+55555+66666+77777+88888");
    const std::string pad = sts->GetIDP(2)->GetScratchPadLineString();
    ASSERT_GT(pad.size(), 51u);
    const std::size_t logged = Log().size();
    crt.RefreshDisplay();
    EXPECT_EQ(crt.GetRowText(25), std::string(51, ' '));
    ASSERT_EQ(Log().size(), logged + 1);
    EXPECT_EQ(Log().back(), "ERROR: MDU 5 text buffer overflow");

    // Cut back to the row's width, the entry is shown whole.
    ClickKeys(Keyboard::AREA_RIGHT, "CLEAR CLEAR CLEAR");
    const std::string shorter = sts->GetIDP(2)->GetScratchPadLineString();
    ASSERT_EQ(shorter.size(), 51u);
    crt.RefreshDisplay();
    EXPECT_EQ(crt.GetRowText(25), shorter + std::string(51 - shorter.size(), ' '));
}

}  // namespace
}  // namespace orbiter_test
