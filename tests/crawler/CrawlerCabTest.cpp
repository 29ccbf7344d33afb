// The crawler's cabs: push buttons drive the shared bundle lines as a crew member's clicks would, the
// lights, gauges, displays, speed lever and steering wheel follow the lines, the laser docking
// display's needle shows the offset from a pad's platform point, and the buttons survive a save.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <string>

#include "CrawlerCabPanels.h"
#include "CrawlerFixture.h"
#include "LDS.h"
#include "cockpit/vessel_cockpit.h"

namespace crawler_test {
namespace {

using namespace crawler;

class CrawlerCabTest : public CrawlerFixture {
  protected:
    //! The crawler alone, with a cab's cockpit position loaded (0 forward, 1 rear).
    Crawler* LoadInCab(int cab, const std::string& lines = "", const std::string& others = "") {
        Crawler* ct = Load(Scenario(lines, 0, 0, 0, others));
        if (ct == nullptr) return nullptr;
        EXPECT_TRUE(host->cockpit().loadVC(*HV(), cab));
        Step();
        return ct;
    }

    //! A click at the middle of a component's mouse rectangle in a panel's mouse area.
    bool Click(int area, const vc::CrawlerComponent& c) {
        float left = 2, right = -1, top = 2, bottom = -1;
        constexpr int kSteps = 400;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                const float u = static_cast<float>(i) / kSteps, v = static_cast<float>(j) / kSteps;
                if (!c.IsPointInside(u, v)) continue;
                left = std::min(left, u), right = std::max(right, u);
                top = std::min(top, v), bottom = std::max(bottom, v);
            }
        EXPECT_LE(left, right) << c.GetIdentifier() << " has no mouse rectangle";
        return test->click("CT", area, PANEL_MOUSE_LBDOWN, 0.5 * (left + right), 0.5 * (top + bottom));
    }
    bool Press(int cab, const std::string& panel, const std::string& button) {
        const Crawler::Cab& c = CT()->GetCab(cab);
        const int base = vc::CrawlerPanel::kRearAreaOffset * cab;
        vc::CrawlerPanel* p = panel == "left" ? static_cast<vc::CrawlerPanel*>(c.left) : c.right;
        const int area = base + (panel == "left" ? 1 : 20);
        auto* component = p->FindComponent(button);
        EXPECT_NE(component, nullptr) << button;
        return component && Click(area, *component);
    }
    bool LitIn(int cab, const std::string& panel, const std::string& name) {
        const Crawler::Cab& c = CT()->GetCab(cab);
        vc::CrawlerPanel* p = panel == "left" ? static_cast<vc::CrawlerPanel*>(c.left) : c.right;
        auto* light = dynamic_cast<vc::CrawlerPanelLight*>(p->FindComponent(name));
        EXPECT_NE(light, nullptr) << name;
        return light && light->IsLit();
    }
    bool IsSet(const char* bundle, int line) const { return Line(bundle, line) > discsignals::kSetThreshold; }

    //! The pixels of a registered area of the loaded cab.
    const orvex::host::cockpit::Canvas& AreaPixels(int area) {
        host->cockpit().deliverRedraws();
        return Cockpit()->area(area)->surface->pixels();
    }
};

TEST_F(CrawlerCabTest, PushButtonsDriveTheSharedLinesAsRadioGroupsAndToggles) {
    ASSERT_NE(LoadInCab(0), nullptr);
    struct Case {
        int cab;
        const char* panel;
        const char* button;
        const char* bundle;
        std::vector<int> set, clear;
    };
    const std::vector<Case> cases = {
        {0, "left", "FWD", kEngineBundle, {kDriveForward}, {kNeutral, kDriveReverse}},
        {0, "left", "REV", kEngineBundle, {kDriveReverse}, {kNeutral, kDriveForward}},
        {0, "left", "NEUT", kEngineBundle, {kNeutral}, {kDriveForward, kDriveReverse}},
        // Forward is toward the cab's own front: the rear cab's FWD drives the reverse line.
        {1, "left", "FWD", kEngineBundle, {kDriveReverse}, {kNeutral, kDriveForward}},
        {1, "left", "REV", kEngineBundle, {kDriveForward}, {kNeutral, kDriveReverse}},
        {0, "left", "BRAKE", kBrakeBundle, {kPanelBrake}, {}},
        {0, "left", "BRAKE", kBrakeBundle, {}, {kPanelBrake}},
        {0, "right", "Crab", kSteeringBundle, {kCrab}, {kGreatCircle, kIndependent}},
        {1, "right", "Independent", kSteeringBundle, {kIndependent}, {kGreatCircle, kCrab}},
        {0, "right", "GreatCircle", kSteeringBundle, {kGreatCircle}, {kCrab, kIndependent}},
        {0, "right", "Mode", kSteeringBundle, {kReducedRange}, {}},
        {1, "right", "Mode", kSteeringBundle, {}, {kReducedRange}},
    };
    int loadedCab = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " in cab " + std::to_string(c.cab));
        if (c.cab != loadedCab) {
            ASSERT_TRUE(host->cockpit().loadVC(*HV(), loadedCab = c.cab));
        }
        ASSERT_TRUE(Press(c.cab, c.panel, c.button));
        for (int l : c.set) EXPECT_TRUE(IsSet(c.bundle, l)) << l;
        for (int l : c.clear) EXPECT_FALSE(IsSet(c.bundle, l)) << l;
    }
}

TEST_F(CrawlerCabTest, EachCabShowsTheOtherCabsSelectionAndTheBrakeLightFollowsThePanelBrakeOnly) {
    ASSERT_NE(LoadInCab(1), nullptr);
    ASSERT_TRUE(Press(1, "left", "FWD"));
    Step();
    EXPECT_TRUE(LitIn(0, "left", "REV"));  // both drive line 3
    EXPECT_FALSE(LitIn(0, "left", "FWD"));
    EXPECT_TRUE(LitIn(1, "left", "FWD"));

    SetLine(kBrakeBundle, kKeyboardBrake, true);
    Step();
    EXPECT_FALSE(LitIn(0, "left", "BrakeLight"));
    ASSERT_TRUE(Press(1, "left", "BRAKE"));
    Step();
    EXPECT_TRUE(LitIn(0, "left", "BrakeLight"));
    EXPECT_TRUE(LitIn(1, "left", "BrakeLight"));
}

TEST_F(CrawlerCabTest, NeutralWhileDrivingStopsTheEngine) {
    Crawler* ct = LoadInCab(0);
    ASSERT_NE(ct, nullptr);
    ASSERT_TRUE(Press(0, "left", "FWD"));
    RunFor(20.0);
    ASSERT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::RUNNING);
    ASSERT_TRUE(Press(0, "left", "NEUT"));
    EXPECT_FALSE(IsSet(kEngineBundle, kDriveForward));
    RunFor(20.0);
    EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::OFF);
}

TEST_F(CrawlerCabTest, LeverAndWheelFollowTheTargetSpeedAndTheSteeringCommand) {
    Crawler* ct = LoadInCab(0, "  TGT_VELOCITY 0.44704\n");
    ASSERT_NE(ct, nullptr);
    Step();
    EXPECT_NEAR(ct->GetCab(0).left->SpeedLeverState(), 0.5, 1e-6);  // half the top speed
    struct Case {
        double command;
        bool reduced;
        double wheel;
    };
    // With the reduced range a third of the command turns the wheel to its stop.
    for (const Case& c : {Case{0.2, false, 0.6}, Case{-1.0, false, 0.0}, Case{1.0 / 3.0, true, 1.0},
                          Case{-1.0 / 3.0, true, 0.0}}) {
        SetLine(kSteeringBundle, kReducedRange, c.reduced);
        Bundle(kSteeringBundle)->SetVoltage(kSteerCmd0, static_cast<float>(c.command));
        ct->GetCab(0).center->OnPreStep(0, 0, 0);
        EXPECT_NEAR(ct->GetCab(0).center->SteeringWheelState(), c.wheel, 1e-6) << c.command;
    }
}

// The cab sets its wheel and lever animations only when their states change: after frames at one
// state, a new steering command or range still reaches the wheel's animation in the next frame.
TEST_F(CrawlerCabTest, WheelAnimationFollowsAChangeAfterASteadyStretch) {
    Crawler* ct = LoadInCab(0, "  TGT_VELOCITY 0.44704\n");
    ASSERT_NE(ct, nullptr);
    const auto lever = ct->GetCab(0).left->SpeedLeverAnimation();
    const auto wheel = ct->GetCab(0).center->SteeringWheelAnimation();
    ASSERT_TRUE(lever && wheel);
    struct Case {
        double command;
        bool reduced;
    };
    for (const Case& c : {Case{0.2, false}, Case{0.2, true}, Case{-1.0, false}, Case{0.0, false}}) {
        RunFor(2.0);  // steady at the previous case
        SetLine(kSteeringBundle, kReducedRange, c.reduced);
        Bundle(kSteeringBundle)->SetVoltage(kSteerCmd0, static_cast<float>(c.command));
        Step();
        EXPECT_EQ(ct->GetAnimation(*wheel), ct->GetCab(0).center->SteeringWheelState()) << c.command;
        EXPECT_EQ(ct->GetAnimation(*lever), ct->GetCab(0).left->SpeedLeverState()) << c.command;
    }
}

// The bar's extent on a gauge: the first and one past the last pixel of the bar colour in a row.
std::pair<int, int> BarExtent(const orvex::host::cockpit::Canvas& px, int y, int width) {
    constexpr std::uint32_t kBar = 0x904D65;  // red 144, green 77, blue 101
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        if (px.pixel(x, y) == kBar) {
            if (first < 0) first = x;
            last = x + 1;
        }
    return {first, last};
}

TEST_F(CrawlerCabTest, TheSpeedGaugeGrowsFromItsZeroLineInWholeDivisionsAndStopsAtItsEnd) {
    ASSERT_NE(LoadInCab(0), nullptr);
    const int gaugeArea = 12;
    struct Case {
        double speed_ms;
        int from, to;  //!< bar pixels; zero line at 241, divisions of 13 pixels
    };
    // 0.4 m/s = 0.895 mph = 107.8 px of 482 for 4 mph: eight whole divisions.
    for (const Case& c : {Case{0.4, 241, 241 + 8 * 13}, Case{-0.4, 241 - 8 * 13, 241}, Case{5.0, 241, 482},
                          Case{-5.0, 0, 241}}) {
        Bundle(kSpeedBundle)->SetVoltage(kSpeed, static_cast<float>(c.speed_ms));
        CT()->GetCab(0).center->OnPreStep(0, 0, 0);
        const auto [from, to] = BarExtent(AreaPixels(gaugeArea), 14, 482);
        // A tick line may cover the bar's first or last pixel column.
        EXPECT_NEAR(from, c.from, 1) << c.speed_ms;
        EXPECT_NEAR(to, c.to, 1) << c.speed_ms;
    }
}

TEST_F(CrawlerCabTest, DisplaysRedrawWhileTheirValueChangesAndRefuseValuesThatDoNotFit) {
    // The body rises from 0.4 m to 0.9 m, then stands: the height read-out follows, then rests.
    ASSERT_NE(LoadInCab(0, "  JACK_HEIGHT 0.4\n  TARGET_JACK_INDEX 1\n"), nullptr);
    const int heightArea = 31;
    const auto redraws = [&] {
        host->cockpit().deliverRedraws();
        return Cockpit()->area(heightArea)->redraws;
    };
    // At 2.5 mm/s the read-out (6 x height / 1.8 m) changes by more than 0.01 about every 1.2 s.
    const int first = redraws();
    RunFor(10.0);
    EXPECT_GE(redraws(), first + 7);
    RunFor(300.0);
    ASSERT_NEAR(CT()->GetJackHeight(), 0.9, 0.001);  // within the jack's dead band
    const int standing = redraws();
    Step(50);
    EXPECT_EQ(redraws(), standing);

    // The speed line is the drive's own each frame, so the centre panel is stepped by hand here.
    vc::CrawlerCenterPanel& centre = *CT()->GetCab(0).center;
    const auto showSpeed = [&](float speed_ms) {
        Bundle(kSpeedBundle)->SetVoltage(kSpeed, speed_ms);
        centre.OnPreStep(0, 0, 0);
        host->cockpit().deliverRedraws();
    };
    // 5 m/s is 11.18 mph: five characters for the speed display's four cells.
    const auto logged = test->logCount("ERROR: CrawlerDigitalDisplay overflow");
    showSpeed(5.0f);
    EXPECT_EQ(test->logCount("ERROR: CrawlerDigitalDisplay overflow"), logged + 1);

    // A negative speed puts the minus glyph in the cells left of the digits, a positive one the blank.
    const int speedArea = 11;
    showSpeed(0.3f);
    const std::uint32_t positive = AreaPixels(speedArea).pixel(18, 21);
    showSpeed(-0.3f);
    EXPECT_NE(AreaPixels(speedArea).pixel(18, 21), positive);
}

// A frame whose lines are all as in the frame before leaves the cab panels out but for the read-outs
// that redraw at every frame: the rear cab's mirrored speed gauge and display. A line changed between
// frames, after such a stretch, still reaches the lights and read-outs of both cabs in the next frame.
TEST_F(CrawlerCabTest, SteadyFramesRedrawTheMirroredSpeedReadoutsAndALineSetBetweenFramesShows) {
    ASSERT_NE(LoadInCab(1, "  JACK_HEIGHT 0.4\n"), nullptr);  // at its target: the jacks stand
    const auto redraws = [&](int area) {
        host->cockpit().deliverRedraws();
        return Cockpit()->area(area)->redraws;
    };
    const int rear = vc::CrawlerPanel::kRearAreaOffset;
    const int speedDisplay = rear + 11, speedGauge = rear + 12, height = rear + 31, desired = rear + 29;
    Step(5);
    struct Counts {
        int display, gauge, height, desired;
    };
    const auto counts = [&] {
        return Counts{redraws(speedDisplay), redraws(speedGauge), redraws(height), redraws(desired)};
    };
    const Counts before = counts();
    Step(10);
    const Counts steady = counts();
    EXPECT_EQ(steady.display, before.display + 10);
    EXPECT_EQ(steady.gauge, before.gauge + 10);
    EXPECT_EQ(steady.height, before.height);
    EXPECT_EQ(steady.desired, before.desired);

    SetLine(kBrakeBundle, kPanelBrake, true);
    Step();
    EXPECT_TRUE(LitIn(0, "left", "BrakeLight"));
    EXPECT_TRUE(LitIn(1, "left", "BrakeLight"));
    Step(10);
    // The rear cab's desired steering read-out shows the rear pair's command.
    Bundle(kSteeringBundle)->SetVoltage(kSteerCmd1, 0.5f);
    const int desiredBefore = redraws(desired);
    Step();
    EXPECT_EQ(redraws(desired), desiredBefore + 1);
    EXPECT_NEAR(CT()->GetCab(1).center->SteeringWheelState(), 0.75, 1e-6);
}

TEST_F(CrawlerCabTest, AverageHeightReadsSixAtFullJackingAwayFromARamp) {
    Crawler* ct = LoadInCab(0, "  JACK_HEIGHT 1.8\n  TARGET_JACK_INDEX 2\n");
    ASSERT_NE(ct, nullptr);
    Step();
    EXPECT_NEAR(Line(kJELBundle, kJELHeight) * 6.0, 6.0, 0.005);
    // Full scale on the vertical gauge: 37 whole divisions of 12 pixels from the bottom edge.
    const auto& px = AreaPixels(32);
    EXPECT_EQ(px.pixel(16, 453), 0x904D65u);
    EXPECT_EQ(px.pixel(16, 11), 0x904D65u);
    EXPECT_NE(px.pixel(16, 9), 0x904D65u);
}

TEST_F(CrawlerCabTest, TheDockingNeedleShowsTheOffsetFromTheNearestPadPointAtTheChosenRange) {
    // A pad whose platform point lies half a metre to the crawler's side: the point of a pad stand-in
    // is placed relative to the crawler's own "XMLP" point after the first step.
    const std::string pads = StandIn("PAD", "Orvex_Pad", 0, 30) + StandIn("FAR", "Orvex_Pad", 0, 400);
    Crawler* ct = LoadInCab(0, "", pads);
    ASSERT_NE(ct, nullptr);
    vc::LDS& fwd = *ct->GetCab(0).lds;
    vc::LDS& rear = *ct->GetCab(1).lds;
    EXPECT_EQ(fwd.NeedlePosition(), 0.5);

    auto* pad = dynamic_cast<StandInVessel*>(HV("PAD")->iface);
    ASSERT_NE(pad, nullptr);
    VECTOR3 side, local, pos, dir, rot;
    ct->Local2Global(kMLPAttachPos + _V(0.5, 0, 0), side);
    pad->Global2Local(side, local);
    pad->GetAttachmentParams(pad->point, pos, dir, rot);
    pad->SetAttachmentParams(pad->point, local, dir, rot);
    EXPECT_NEAR(fwd.FindTarget(), -0.5, 1e-6);

    struct Case {
        double x, y;  //!< click in the display's area
        int sw;
        bool on;
        double needle;
    };
    // Switch 2 (1 m full scale) moves the needle a quarter; switch 3 (0.1 m) hits the stop; a click in
    // the upper half turns a switch off; of the switches on, the finest drives the needle.
    const std::vector<Case> cases = {{0.4, 0.8, 1, true, 0.25},
                                     {0.8, 0.8, 2, true, 0.0},
                                     {0.8, 0.2, 2, false, 0.25},
                                     {0.1, 0.9, 0, true, 0.25},
                                     {0.4, 0.3, 1, false, 0.475}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click " << c.x << ", " << c.y);
        ASSERT_TRUE(test->click("CT", vc::LDS::kForwardArea, PANEL_MOUSE_LBDOWN, c.x, c.y));
        Step();
        EXPECT_EQ(fwd.SwitchOn(c.sw), c.on);
        EXPECT_EQ(rear.SwitchOn(c.sw), c.on) << "both displays share the switches";
        EXPECT_NEAR(fwd.NeedlePosition(), c.needle, 1e-6);
    }
}

TEST_F(CrawlerCabTest, WithoutAPadTheNeedleStaysCentredAndNothingIsWritten) {
    Crawler* ct = LoadInCab(0);
    ASSERT_NE(ct, nullptr);
    oapiDebugString()[0] = '\0';
    ASSERT_TRUE(test->click("CT", vc::LDS::kForwardArea, PANEL_MOUSE_LBDOWN, 0.4, 0.9));
    Step();
    EXPECT_TRUE(ct->GetCab(0).lds->SwitchOn(1));
    EXPECT_EQ(ct->GetCab(0).lds->NeedlePosition(), 0.5);
    EXPECT_STREQ(oapiDebugString(), "");
}

TEST_F(CrawlerCabTest, PressedButtonsAreSavedAndComeBackWithTheirGroupPartnersReset) {
    ASSERT_NE(LoadInCab(0), nullptr);
    ASSERT_TRUE(Press(0, "left", "REV"));
    ASSERT_TRUE(Press(0, "right", "Crab"));
    ASSERT_TRUE(Press(0, "left", "BRAKE"));
    const std::string saved = test->save();
    EXPECT_NE(saved.find("@PANEL FWD_CAB_LEFT\n  \"BRAKE\" SET\n  \"REV\" SET\n  @ENDPANEL"),
              std::string::npos)
        << saved;

    Start();
    ASSERT_TRUE(host->loadScenarioText(saved));
    EXPECT_EQ(test->save(), saved);
    EXPECT_TRUE(IsSet(kEngineBundle, kDriveReverse));
    EXPECT_FALSE(IsSet(kEngineBundle, kDriveForward));
    EXPECT_FALSE(IsSet(kEngineBundle, kNeutral));
    EXPECT_TRUE(IsSet(kSteeringBundle, kCrab));
    EXPECT_TRUE(IsSet(kBrakeBundle, kPanelBrake));
}

}  // namespace
}  // namespace crawler_test
