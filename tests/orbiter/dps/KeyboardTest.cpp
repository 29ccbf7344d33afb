// The CRT keyboards: the key field, the areas they register and the display processor each one drives.
#include <gtest/gtest.h>

#include <string>

#include "CrewEntryFixture.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"

namespace orbiter_test {
namespace {

// Checks the CRT keyboards at three levels: the mapping of a point to a key code, mouse events
// sent through the host's panel areas 290 and 291, and events or keys handed straight to a
// Keyboard object. Keys are observed on the scratch pad lines of the four IDPs, so a test sees
// which unit a key reached as well as whether it arrived. The pads accumulate within a test, so an
// expected string also holds what earlier clicks left there.
class KeyboardTest : public CrewEntryFixture {
  protected:
    //! Pad texts of IDP 1..4, "|"-separated.
    static std::string Pads(Atlantis* sts) {
        std::string pads;
        // An empty pad still keeps its place between the bars, so four empty pads give "|||" and "
        // EXEC" on IDP 3 alone gives "|| EXEC|".
        for (unsigned short n = 1; n <= 4; ++n)
            pads += (n > 1 ? "|" : "") + sts->GetIDP(n)->GetScratchPadLineString();
        return pads;
    }
};

TEST_F(KeyboardTest, EveryCellOfTheKeyFieldGivesItsKey) {
    for (int row = 0; row < Keyboard::ROWS; ++row) {
        for (int column = 0; column < Keyboard::COLUMNS; ++column) {
            const bool hasKey = *kKeyLayout[row][column] != '\0';
            // Codes count along the rows, four to a row, so row 7, column 3 is 4 * 7 + 3 = 31. A
            // cell with an empty label must give NO_KEY, not its position.
            const int expected = hasKey ? 4 * row + column : Keyboard::NO_KEY;
            // Centre and the four corners inside the cell.
            const double x0 = column * 0.25, y0 = row * 0.125;
            // A cell owns its left and upper edge, while 0.25 and 0.125 further on belong to the
            // next cell. That is why the far corners stop at 0.2499 and 0.1249.
            for (const auto& [x, y] : {std::pair{x0 + 0.125, y0 + 0.0625},
                                       {x0, y0},
                                       {x0 + 0.2499, y0},
                                       {x0, y0 + 0.1249},
                                       {x0 + 0.2499, y0 + 0.1249}})
                EXPECT_EQ(Keyboard::KeyCodeAt(x, y), expected)
                    << kKeyLayout[row][column] << " " << x << " " << y;
        }
    }
}

// Points on the far edges still count as the last row or column: 1.0 / 0.125 would be row 8, yet
// (0.875, 1.0) gives 31, which is row 7, column 3. The leftmost column differs on the lower edge,
// where it gives NO_KEY although y = 0.9 gives 28.
TEST_F(KeyboardTest, EdgesOfTheKeyField) {
    struct Case {
        double x, y;
        int code;
    } const cases[] = {
        {0.875, 1.0, 31},
        {0.625, 1.0, 30},
        {0.375, 1.0, 29},
        {0.125, 1.0, Keyboard::NO_KEY},  // lower edge
        {1.0, 0.9, 31},
        {1.0, 1.0, 31},
        {0.0, 0.9, 28},
        {0.0, 0.0, Keyboard::NO_KEY},
        {-0.01, 0.5, Keyboard::NO_KEY},
        {1.01, 0.5, Keyboard::NO_KEY},
        {0.5, -0.01, Keyboard::NO_KEY},
        {0.5, 1.01, Keyboard::NO_KEY},
    };
    for (const Case& c : cases) EXPECT_EQ(Keyboard::KeyCodeAt(c.x, c.y), c.code) << c.x << " " << c.y;
}

TEST_F(KeyboardTest, ClicksGoToTheDisplayProcessorOfTheCRTSelection) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    // Left keyboard on IDP 3, right keyboard on IDP 2 after construction.
    EXPECT_FALSE(test->click("Atlantis", 290, PANEL_MOUSE_LBDOWN, 0.1, 0.55));  // EXEC; never "taken"
    EXPECT_EQ(Pads(sts), "|| EXEC|");
    ClickKeys(291, "ITEM 4");
    EXPECT_EQ(Pads(sts), "|ITEM 4| EXEC|");

    // The selection counts from zero: 0 sends the left keyboard to IDP 1 and 2 sends the right one
    // to IDP 3, where the "5" joins the EXEC already on that pad.
    sts->SetCRTSelection(Keyboard::LEFT, 0);
    sts->SetCRTSelection(Keyboard::RIGHT, 2);
    test->click("Atlantis", 290, PANEL_MOUSE_LBDOWN, 0.1, 0.55);
    ClickKeys(291, "5");
    EXPECT_EQ(Pads(sts), " EXEC|ITEM 4| EXEC5|");

    // Cells without a key, and buttons the areas do not take, send nothing.
    for (const auto& [x, y] : {std::pair{0.1, 0.05}, {0.6, 0.05}, {0.1, 0.2}, {0.1, 0.3}, {0.1, 1.0}})
        test->click("Atlantis", 290, PANEL_MOUSE_LBDOWN, x, y);
    // This point is the centre of the cell with code 31, which does have a key, so only the kind
    // of mouse event can be the reason that nothing arrives.
    test->click("Atlantis", 290, PANEL_MOUSE_RBDOWN, 0.875, 0.9375);
    test->click("Atlantis", 290, PANEL_MOUSE_LBUP, 0.875, 0.9375);
    EXPECT_EQ(Pads(sts), " EXEC|ITEM 4| EXEC5|");
}

TEST_F(KeyboardTest, KeyFieldsAreRegisteredAtTheForwardSeats) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    orvex::host::HostVessel* hv = host->vesselByName("Atlantis");
    ASSERT_TRUE(host->cockpit().loadVC(*hv, 1));
    // The areas are registered shifted by the centre of gravity offset, so the corners listed
    // below must have this vector added before they are compared.
    const VECTOR3 offset = sts->GetOrbiterCoGOffset();
    struct Field {
        int area;
        double xLeft, xRight;
    } const fields[] = {{290, -0.252, -0.154}, {291, 0.146, 0.245}};
    for (const Field& f : fields) {
        const orvex::host::cockpit::VcArea* area = hv->cockpit->area(f.area);
        ASSERT_NE(area, nullptr) << f.area;
        EXPECT_EQ(area->redrawMode, PANEL_REDRAW_NEVER);
        EXPECT_EQ(area->mouseMode, PANEL_MOUSE_LBDOWN);
        ASSERT_TRUE(area->quadrilateral);
        // The order matters because the corners are compared by index: upper left, upper right,
        // lower left, lower right.
        const VECTOR3 corners[4] = {_V(f.xLeft, 1.937, 14.525), _V(f.xRight, 1.937, 14.525),
                                    _V(f.xLeft, 1.769, 14.365), _V(f.xRight, 1.769, 14.365)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(area->corners[i].x, offset.x + corners[i].x, 1e-12) << f.area << " " << i;
            EXPECT_NEAR(area->corners[i].y, offset.y + corners[i].y, 1e-12) << f.area << " " << i;
            EXPECT_NEAR(area->corners[i].z, offset.z + corners[i].z, 1e-12) << f.area << " " << i;
        }
    }
    // The aft stations have no CRT keyboard.
    EXPECT_TRUE(host->cockpit().loadVC(*hv, 8));
    EXPECT_EQ(hv->cockpit->area(290), nullptr);
    EXPECT_EQ(hv->cockpit->area(291), nullptr);
    EXPECT_FALSE(host->cockpit().loadVC(*hv, 5));
}

TEST_F(KeyboardTest, KeyboardTakesOnlyItsOwnArea) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    // Built here and given events without the host, this keyboard still follows the vessel's CRT
    // selection, so its EXEC lands on IDP 3.
    Keyboard left(sts, Keyboard::LEFT);
    VECTOR3 exec = _V(0.1, 0.55, 0.0);
    // The return value is false for a foreign area and for its own alike, so only the pads can
    // show whether the event was used.
    EXPECT_FALSE(left.OnVCMouseEvent(291, PANEL_MOUSE_LBDOWN, exec));
    EXPECT_EQ(Pads(sts), "|||");
    EXPECT_FALSE(left.OnVCMouseEvent(290, PANEL_MOUSE_LBDOWN, exec));
    EXPECT_EQ(Pads(sts), "|| EXEC|");

    // A point beside the key field is only reported on the debug line.
    VECTOR3 beside = _V(1.5, 0.25, 0.0);
    EXPECT_FALSE(left.OnVCMouseEvent(290, PANEL_MOUSE_LBDOWN, beside));
    EXPECT_STREQ(Host().debugString(), "KEYBOARD C| ID 290 EVENT 1 p 1.500000 0.250000 0.000000");
    Keyboard right(sts, Keyboard::RIGHT);
    EXPECT_FALSE(right.OnVCMouseEvent(291, PANEL_MOUSE_LBDOWN, beside));
    EXPECT_STREQ(Host().debugString(), "KEYBOARD P| ID 291 EVENT 1 p 1.500000 0.250000 0.000000");
    EXPECT_EQ(Pads(sts), "|| EXEC|");

    // A keyboard of no known place sends nothing.
    Keyboard stray(sts, -1);
    stray.SendKey(KeyCodes("1")[0]);
    EXPECT_EQ(Pads(sts), "|| EXEC|");
}

}  // namespace
}  // namespace orbiter_test
