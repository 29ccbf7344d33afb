// The display unit's character page, into which the GPC software prints.
#include <gtest/gtest.h>

#include <string>

#include "OrbiterTestHost.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

class MDUPageTest : public OrbiterTestHost {};

TEST_F(MDUPageTest, TextStaysOnThePageOrIsRefusedWithALogLine) {
    vc::MDU mdu(nullptr, "CRT2", 5);
    // Columns run from 0 to 50, so six characters from column 45 end exactly on the last one.
    mdu.PrintToBuffer("ABCDEF", 6, 45, 3, 2);
    EXPECT_EQ(mdu.GetRowText(3).substr(45), "ABCDEF");
    EXPECT_EQ(mdu.GetCell(50, 3).character, 'F');
    EXPECT_EQ(mdu.GetCell(50, 3).attribute, 2);

    // Each case is just outside one limit: 45 + 7 = 52 exceeds 51 columns, then column 51, column
    // -1, row 26 and row -1.
    struct Case {
        int length, column, row;
    } const refused[] = {{7, 45, 4}, {1, 51, 0}, {1, -1, 0}, {1, 0, 26}, {1, 0, -1}};
    for (const Case& c : refused) {
        const auto before = Log().size();
        mdu.PrintToBuffer("XXXXXXX", c.length, c.column, c.row, 0);
        ASSERT_EQ(Log().size(), before + 1);
        EXPECT_EQ(Log().back(), "ERROR: MDU 5 text buffer overflow");
        EXPECT_STREQ(Host().debugString(), "ERROR: MDU 5 text buffer overflow");
    }
    // A refused text leaves nothing behind, not even the part that would have fitted. Row 3 holds
    // the accepted one.
    for (int r = 0; r < vc::MDU::ROWS; ++r) {
        if (r != 3) {
            EXPECT_EQ(mdu.GetRowText(r), std::string(51, ' ')) << r;
        }
    }
    mdu.PrintToBuffer("ignored", 0, 0, 0, 0);
    // Length zero is neither printed nor logged. An unwritten cell holds 0, which GetRowText shows
    // as a blank.
    EXPECT_EQ(mdu.GetCell(0, 0).character, 0);

    // Lines and ellipses belong to the page too and are cleared with the text.
    mdu.lines.push_back({0, 0, 10, 10, 1});
    mdu.ellipses.push_back({0, 0, 10, 10, 0});
    mdu.ClearPage();
    EXPECT_EQ(mdu.GetRowText(3), std::string(51, ' '));
    EXPECT_TRUE(mdu.lines.empty());
    EXPECT_TRUE(mdu.ellipses.empty());
    EXPECT_FALSE(mdu.SetPrimaryIDP(nullptr));
    EXPECT_EQ(mdu.GetDrivingIDPPointer(), nullptr);
}

}  // namespace
}  // namespace orbiter_test
