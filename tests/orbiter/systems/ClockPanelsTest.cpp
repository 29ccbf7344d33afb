// Panels A4 and O3, in the cockpit the host loads at the commander's seat: their clock, event-timer and
// propellant read-outs show the digits of the values (read back from the area pixels against the
// digit sheet), are redrawn only when a shown value changes, and their selectors and rotary move by
// clicks on their areas.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "ModuleResources.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host_vessel.h"
#include "dps/MasterTimingUnit.h"
#include "panels/PanelA4.h"
#include "panels/PanelO3.h"
#include "panels/SevenSegmentDigits.h"

namespace systems_test {
namespace {

//! 1 day 02:03:04.5 of mission elapsed time.
constexpr const char* kMETLines = "@SUBSYSTEM MTU\n  MET0 93784.5\n@ENDSUBSYSTEM\n";

class ClockPanelsTest : public DrawingFixture {
  protected:
    Atlantis* LoadWithCockpit(const std::string& lines = kMETLines) {
        if (LoadOrbiter(lines) == nullptr) return nullptr;
        sts->AddOrbiterVisual(_V(0, 0, 0));
        Frames(1);  // the first frame loads the commander's seat
        hostVessel = host->vesselByName("Atlantis");
        a4 = dynamic_cast<PanelA4*>(sts->GetOldStylePanels().Get(OldStylePanels::A4));
        o3 = dynamic_cast<PanelO3*>(sts->GetOldStylePanels().Get(OldStylePanels::O3));
        if (hostVessel == nullptr || a4 == nullptr || o3 == nullptr) return nullptr;
        return sts;
    }
    orvex::host::cockpit::VcArea* Area(int id) const { return hostVessel->cockpit->area(id); }
    int Redraws(int id) const {
        const auto* a = Area(id);
        return a ? a->redraws : -1;
    }
    bool Click(int area, double u, double v) {
        return Host().cockpit().mouseEvent(*hostVessel, area, PANEL_MOUSE_LBDOWN, u, v);
    }
    //! The digits an area shows, left to right: each 64-pixel cell compared with the sheet's digit
    //! cells; -1 for a cell that is no digit.
    std::vector<int> ShownDigits(int id, int count) const {
        const auto* a = Area(id);
        if (a == nullptr || !a->surface) {
            ADD_FAILURE() << "area " << id << (a == nullptr ? " is not registered" : " has no surface");
            return {};
        }
        return DigitsOn(a->surface.get(), count);
    }
    //! The digits a surface shows from (0, 0), as ShownDigits.
    static std::vector<int> DigitsOn(SURFHANDLE target, int count) {
        std::vector<int> shown;
        const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
        if (sheet == nullptr) {
            ADD_FAILURE() << "no digit sheet";
            return shown;
        }
        auto& px = target->pixels();
        auto& sheetPx = const_cast<OrvexSurface*>(sheet)->pixels();
        for (int i = 0; i < count; ++i) {
            int found = -1;
            for (int d = 0; d <= 9 && found < 0; ++d) {
                const digits7seg::Cell c = digits7seg::CellOf(d);
                bool same = true;
                for (int y = 0; y < digits7seg::kCell && same; y += 3)
                    for (int x = 0; x < digits7seg::kCell && same; x += 3)
                        same = px.pixel(64 * i + x, y) == sheetPx.pixel(c.x + x, c.y + y);
                if (same) found = d;
            }
            shown.push_back(found);
        }
        return shown;
    }

    orvex::host::HostVessel* hostVessel = nullptr;
    PanelA4* a4 = nullptr;
    PanelO3* o3 = nullptr;
};

using Digits = std::vector<int>;

TEST_F(ClockPanelsTest, TheA4ClockShowsMETAndIsRedrawnOnlyWhenItsSecondsChange) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    ASSERT_NE(Area(PanelA4::AREA_CLOCK), nullptr) << "the commander's seat shows panel A4";
    EXPECT_EQ(a4->GetDisplay(), PanelA4::MET);
    EXPECT_EQ(ShownDigits(PanelA4::AREA_CLOCK, 8), (Digits{0, 0, 1, 0, 2, 0, 3, 0}));
    EXPECT_EQ(ShownDigits(PanelA4::AREA_SECONDS, 1), (Digits{4}));

    const int clock = Redraws(PanelA4::AREA_CLOCK), seconds = Redraws(PanelA4::AREA_SECONDS);
    const int timer = Redraws(PanelA4::AREA_EVENT_TIMER);
    int changes = 0;
    short last = a4->ShownClock()[3];
    for (int frame = 0; frame < 150; ++frame) {  // 3 s
        Frames(1);
        if (a4->ShownClock()[3] != last) ++changes;
        last = a4->ShownClock()[3];
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Redraws(PanelA4::AREA_CLOCK) - clock, changes);
    EXPECT_EQ(Redraws(PanelA4::AREA_SECONDS) - seconds, changes);
    EXPECT_EQ(Redraws(PanelA4::AREA_EVENT_TIMER), timer) << "the event timer stands still";
    EXPECT_EQ(ShownDigits(PanelA4::AREA_SECONDS, 1), (Digits{7}));
}

TEST_F(ClockPanelsTest, TheA4EventTimerShowsTimerOneWithTheLastTwoDigitsOfItsMinutes) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        short minutes, seconds;
        Digits shown;
    };
    const Case cases[] = {
        {12, 34, {1, 2, 3, 4}}, {0, 5, {0, 0, 0, 5}}, {123, 45, {2, 3, 4, 5}}, {99, 59, {9, 9, 5, 9}}};
    for (const Case& c : cases) {
        sts->GetMTU()->SetEventTimer(1, c.minutes, c.seconds);
        const int before = Redraws(PanelA4::AREA_EVENT_TIMER);
        Frames(1);
        EXPECT_EQ(Redraws(PanelA4::AREA_EVENT_TIMER) - before, 1) << c.minutes;
        EXPECT_EQ(ShownDigits(PanelA4::AREA_EVENT_TIMER, 4), c.shown) << c.minutes << ":" << c.seconds;
        Frames(3);
        EXPECT_EQ(Redraws(PanelA4::AREA_EVENT_TIMER) - before, 1) << c.minutes << ": no change, no redraw";
    }
}

TEST_F(ClockPanelsTest, AReadOutThatStandsStillIsShownAgainWhenTheCockpitIsLoadedAgain) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    sts->GetMTU()->SetEventTimer(1, 12, 34);
    Frames(1);
    // The areas come back blank with a new cockpit load; nothing the read-outs show changes after it.
    for (int position : {1, 0}) {
        Host().cockpit().loadVC(*hostVessel, position);
        Host().cockpit().deliverRedraws();
        EXPECT_EQ(ShownDigits(PanelA4::AREA_EVENT_TIMER, 4), (Digits{1, 2, 3, 4})) << position;
        EXPECT_EQ(ShownDigits(PanelO3::AREA_QUANTITIES, 6), (Digits{9, 9, 9, 9, 9, 9})) << position;
    }
}

// A read-out copies only the cells whose digit changed; what it remembers must never stand in for
// pixels it did not draw: another surface, or an area that was registered again, gets every digit.
TEST_F(ClockPanelsTest, ADigitReadOutRemembersOnlyWhatItDrewOnThatSurface) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
    ASSERT_NE(sheet, nullptr);
    SURFHANDLE first = oapiCreateSurface(3 * digits7seg::kCell, digits7seg::kCell);
    SURFHANDLE second = oapiCreateSurface(3 * digits7seg::kCell, digits7seg::kCell);
    digits7seg::Shown shown;
    digits7seg::Draw(first, sheet, {1, 2, 3}, shown);
    EXPECT_EQ(DigitsOn(first, 3), (Digits{1, 2, 3}));
    digits7seg::Draw(first, sheet, {1, 5, 3}, shown);
    EXPECT_EQ(DigitsOn(first, 3), (Digits{1, 5, 3})) << "a changed digit";
    digits7seg::Draw(first, sheet, {1, 2, 3}, shown);
    EXPECT_EQ(DigitsOn(first, 3), (Digits{1, 2, 3})) << "changed back";
    digits7seg::Draw(second, sheet, {1, 2, 3}, shown);
    EXPECT_EQ(DigitsOn(second, 3), (Digits{1, 2, 3})) << "another surface";
    // An area registered again comes back as the texture has it (here: blank).
    oapiColourFill(second, 0);
    shown.Forget();
    digits7seg::Draw(second, sheet, {1, 2, 3}, shown);
    EXPECT_EQ(DigitsOn(second, 3), (Digits{1, 2, 3})) << "after Forget";
    oapiDestroySurface(first);
    oapiDestroySurface(second);
}

TEST_F(ClockPanelsTest, TheA4SelectorStepsByItsUpperAndLowerBandsAndTestShowsEightsOnce) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    constexpr double kU = 0.12, kUpper = 0.2, kLower = 0.25;
    struct Case {
        double u, v;
        int display;
    };
    const Case cases[] = {
        {kU, kUpper, PanelA4::GMT},    {kU, kUpper, PanelA4::GMT},  // no lower than GMT
        {kU, kLower, PanelA4::MET},    {kU, kLower, PanelA4::TEST}, {kU, kLower, PanelA4::TEST},  // no higher
        {0.05, kUpper, PanelA4::TEST}, {kU, 0.3, PanelA4::TEST},  // beside the switch
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Click(PanelA4::AREA_SWITCH, c.u, c.v)) << "the panel takes no click";
        EXPECT_EQ(a4->GetDisplay(), c.display) << c.u << " " << c.v;
    }
    Frames(1);
    EXPECT_EQ(ShownDigits(PanelA4::AREA_CLOCK, 8), (Digits{8, 8, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(ShownDigits(PanelA4::AREA_SECONDS, 1), (Digits{8}));
    const int clock = Redraws(PanelA4::AREA_CLOCK), seconds = Redraws(PanelA4::AREA_SECONDS);
    Frames(100);
    EXPECT_EQ(Redraws(PanelA4::AREA_CLOCK), clock);
    EXPECT_EQ(Redraws(PanelA4::AREA_SECONDS), seconds);

    // Back to MET: the live clock at the next post-step.
    Click(PanelA4::AREA_SWITCH, kU, kUpper);
    Frames(1);
    EXPECT_EQ(Redraws(PanelA4::AREA_CLOCK), clock + 1);
    EXPECT_EQ(Redraws(PanelA4::AREA_SECONDS), seconds + 1);
    EXPECT_EQ(ShownDigits(PanelA4::AREA_CLOCK, 8), (Digits{0, 0, 1, 0, 2, 0, 3, 0}));
    // And to GMT: the clock area again, the seconds area when GMT's seconds differ from MET's.
    const short metSeconds = a4->ShownClock()[3];
    Click(PanelA4::AREA_SWITCH, kU, kUpper);
    Frames(1);
    EXPECT_EQ(Redraws(PanelA4::AREA_CLOCK), clock + 2);
    EXPECT_EQ(Redraws(PanelA4::AREA_SECONDS), seconds + 1 + (a4->ShownClock()[3] != metSeconds ? 1 : 0));
    const dps::MasterTimingUnit* mtu = sts->GetMTU();
    EXPECT_EQ(a4->ShownClock()[0], mtu->GetGMTDay(0));
    EXPECT_EQ(a4->ShownClock()[1], mtu->GetGMTHour(0));
}

TEST_F(ClockPanelsTest, TheO3TestPatternSpringsBackToMETAfterHalfASecond) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    ASSERT_NE(Area(PanelO3::AREA_TIME), nullptr) << "the commander's seat shows panel O3";
    EXPECT_EQ(ShownDigits(PanelO3::AREA_DAYS, 3), (Digits{0, 0, 1}));
    EXPECT_EQ(ShownDigits(PanelO3::AREA_TIME, 6), (Digits{0, 2, 0, 3, 0, 4}));

    constexpr double kU = 0.66, kLower = 0.77;
    EXPECT_FALSE(Click(PanelO3::AREA_SWITCHES, kU, kLower));
    EXPECT_EQ(o3->GetDisplay(), PanelO3::TEST);
    Frames(1);
    EXPECT_EQ(ShownDigits(PanelO3::AREA_DAYS, 3), (Digits{8, 8, 8}));
    EXPECT_EQ(ShownDigits(PanelO3::AREA_TIME, 6), (Digits{8, 8, 8, 8, 8, 8}));
    const double held = RunUntil([this] { return o3->GetDisplay() != PanelO3::TEST; }, 2.0);
    EXPECT_NEAR(held, PanelO3::TEST_SPRING_s, 0.03);
    EXPECT_EQ(o3->GetDisplay(), PanelO3::MET);
    Frames(1);
    EXPECT_EQ(ShownDigits(PanelO3::AREA_DAYS, 3), (Digits{0, 0, 1}));
    // GMT stays where it is put.
    Click(PanelO3::AREA_SWITCHES, kU, 0.72);
    Click(PanelO3::AREA_SWITCHES, kU, 0.72);
    EXPECT_EQ(o3->GetDisplay(), PanelO3::GMT);
    RunFor(1.0);
    EXPECT_EQ(o3->GetDisplay(), PanelO3::GMT);
}

TEST_F(ClockPanelsTest, TheO3WindowsShowTheTanksTheRotaryChoosesAndFreezeInTheMiddle) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    const double rcs[3] = {0.127, 1.0, 0.0};  // fraction of each RCS tank
    for (int i = 0; i < 3; ++i) {
        PROPELLANT_HANDLE tank = sts->GetRCSPropellantResource(i);
        ASSERT_NE(tank, nullptr) << i;
        sts->SetPropellantMass(tank, rcs[i] * sts->GetPropellantMaxMass(tank));
    }
    PROPELLANT_HANDLE oms = sts->GetOMSPropellantResource();
    ASSERT_NE(oms, nullptr);
    sts->SetPropellantMass(oms, 0.452 * sts->GetPropellantMaxMass(oms));
    Frames(1);
    EXPECT_EQ(o3->GetRotary(), 1);
    EXPECT_EQ(ShownDigits(PanelO3::AREA_QUANTITIES, 6), (Digits{9, 9, 1, 2, 0, 0}));

    // A click on sector s turns the rotary one step towards it.
    auto sectorU = [](int s) { return 0.391509 + (s + 0.5) * 0.063668 / 5; };
    struct Case {
        double u;
        int rotary;
        Digits shown;
    };
    const Case cases[] = {
        {sectorU(4), 2, {9, 9, 1, 2, 0, 0}},  // frozen
        {sectorU(4), 3, {4, 5, 0, 0, 4, 5}},  // OMS, nothing, OMS
        {sectorU(3), 3, {4, 5, 0, 0, 4, 5}},  // its own sector
        {sectorU(4), 4, {4, 5, 0, 0, 4, 5}},
        {0.455177, 4, {4, 5, 0, 0, 4, 5}},  // the right edge is sector 5: at the last position already
        {sectorU(0), 3, {4, 5, 0, 0, 4, 5}},
        {sectorU(0), 2, {4, 5, 0, 0, 4, 5}},  // frozen at the OMS
        {sectorU(0), 1, {9, 9, 1, 2, 0, 0}},
        {sectorU(0), 0, {9, 9, 1, 2, 0, 0}},
        {sectorU(0), 0, {9, 9, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Click(PanelO3::AREA_SWITCHES, c.u, 0.75));
        Frames(1);
        EXPECT_EQ(o3->GetRotary(), c.rotary) << c.u;
        EXPECT_EQ(ShownDigits(PanelO3::AREA_QUANTITIES, 6), c.shown) << c.u << " at " << c.rotary;
    }
    // The windows are redrawn only when a shown quantity changes.
    const int before = Redraws(PanelO3::AREA_QUANTITIES);
    Frames(10);
    EXPECT_EQ(Redraws(PanelO3::AREA_QUANTITIES), before);
    sts->SetPropellantMass(sts->GetRCSPropellantResource(1),
                           0.5 * sts->GetPropellantMaxMass(sts->GetRCSPropellantResource(1)));
    Frames(1);
    EXPECT_EQ(Redraws(PanelO3::AREA_QUANTITIES), before + 1);
    EXPECT_EQ(ShownDigits(PanelO3::AREA_QUANTITIES, 6), (Digits{5, 0, 1, 2, 0, 0}));
}

TEST(SevenSegmentDigits, AValueTooWideForItsReadOutShowsItsLastDigitsAndEveryCellLiesOnTheSheet) {
    struct Case {
        int value, place, digit;
    };
    const Case cases[] = {{123, 10, 2}, {123, 1, 3}, {1234, 100, 2}, {88, 10, 8},
                          {7, 10, 0},   {-5, 1, 0},  {5, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(digits7seg::DigitAt(c.value, c.place), c.digit) << c.value << " " << c.place;
    for (int digit : {-3, 0, 9, 10, 12, 99, 32767}) {
        const digits7seg::Cell cell = digits7seg::CellOf(digit);
        EXPECT_GE(cell.x, 0) << digit;
        EXPECT_GE(cell.y, 0) << digit;
        EXPECT_LE(cell.x + digits7seg::kCell, 512) << digit;
        EXPECT_LE(cell.y + digits7seg::kCell, 512) << digit;
    }
    EXPECT_EQ(digits7seg::CellOf(12).x, digits7seg::CellOf(2).x);
    EXPECT_EQ(digits7seg::CellOf(12).y, digits7seg::CellOf(2).y);
}

}  // namespace
}  // namespace systems_test
