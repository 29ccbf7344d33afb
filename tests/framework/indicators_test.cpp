#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FrameworkTestVessel.h"
#include "ProbeComponent.h"
#include "TestSurfaces.h"
#include "WithLines.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "vc/ControlParts.h"
#include "vc/Lights.h"
#include "vc/Talkbacks.h"

namespace {

using Light = vc::StandardLightT<FrameworkTestVessel>;
using Button = vc::PushButtonT<FrameworkTestVessel>;
using Indicator = vc::PushButtonIndicatorT<FrameworkTestVessel>;
using Talkback = vc::StandardTalkbackT<FrameworkTestVessel>;
using Talkback2 = vc::Std2SegTalkbackT<FrameworkTestVessel>;

class Indicators : public WithLines {
  protected:
    Indicators() { vc::SetTalkbackSurface(sheet_.get()); }
    ~Indicators() override { vc::SetTalkbackSurface(nullptr); }

    SurfaceGuard sheet_{CodedSurface(256, 256)};  // stands in for the talkback bitmap
    SurfaceGuard target_{oapiCreateSurface(128, 128)};
};

void ExpectSource(SURFHANDLE s, int x, int y, int sourceX, int sourceY, int tolerance = 0) {
    const SourcePoint p = SourceOf(s, x, y);
    EXPECT_NEAR(p.x, sourceX, tolerance) << "pixel " << x << "," << y;
    EXPECT_NEAR(p.y, sourceY, tolerance) << "pixel " << x << "," << y;
}

}  // namespace

TEST_F(Indicators, LightIsLitByEitherInputAndDrawsItsImage) {
    Light light(nullptr, "LAMP");
    light.ConnectLight(0, bundle_, 0);
    light.ConnectLight(1, bundle_, 1);
    light.SetBase(10, 20);
    light.SetDimensions(4, 3);
    light.SetSourceCoords(true, 100, 50);
    light.SetSourceCoords(false, 0, 0);

    EXPECT_FALSE(light.OnVCRedrawEvent(1, 0, target_.get()));  // no source image: nothing drawn
    light.SetSourceImage(sheet_.get());

    Set(1, true);  // lamp test only
    light.OnPostStep(0, 0.02, 0);
    EXPECT_TRUE(light.IsLit());
    ASSERT_TRUE(light.OnVCRedrawEvent(1, 0, target_.get()));
    ExpectSource(target_.get(), 10, 20, 100, 50);
    ExpectSource(target_.get(), 13, 22, 103, 52);
    EXPECT_EQ(SourceOf(target_.get(), 14, 20).x, -1);  // nothing beyond the image

    Set(1, false);
    light.OnPostStep(0, 0.02, 0);
    EXPECT_FALSE(light.IsLit());
    ASSERT_TRUE(light.OnVCRedrawEvent(1, 0, target_.get()));
    ExpectSource(target_.get(), 10, 20, 0, 0);
}

// The panel steps its lights without their post-step call: each light must still follow its
// inputs in the very frame they change, and the other components keep their calls.
TEST_F(Indicators, PanelStepsItsLightsInTheFrameTheirInputsChange) {
    std::vector<std::string> calls;
    PlainPanel panel("L1");
    panel.AddComponent(std::make_unique<ProbeComponent>("A", &calls));
    Light* first = panel.AddComponent(std::make_unique<Light>(nullptr, "FIRST"));
    Indicator* second = panel.AddComponent(std::make_unique<Indicator>(nullptr, "SECOND"));
    panel.AddComponent(std::make_unique<ProbeComponent>("B", &calls));
    first->ConnectLight(0, bundle_, 0);
    first->ConnectLight(1, bundle_, 1);
    second->ConnectAll(bundle_, 2);

    struct Frame {
        bool line0, line1, line2, firstLit, secondLit;
    };
    const Frame frames[] = {
        {false, false, false, false, false}, {true, false, false, true, false},
        {true, false, true, true, true},     {false, true, true, true, true},
        {false, false, true, false, true},   {false, false, false, false, false},
    };
    for (const Frame& f : frames) {
        Set(0, f.line0);
        Set(1, f.line1);
        Set(2, f.line2);
        calls.clear();
        panel.OnPostStep(0, 0.02, 0);
        EXPECT_EQ(first->IsLit(), f.firstLit) << f.line0 << f.line1 << f.line2;
        EXPECT_EQ(second->IsLit(), f.secondLit) << f.line0 << f.line1 << f.line2;
        EXPECT_EQ(calls, (std::vector<std::string>{"A OnPostStep", "B OnPostStep"}));
    }
}

namespace {

// A component whose post step runs a given action, standing in for a part that rewires ports.
class StepAction : public TestComponent {
  public:
    StepAction(const std::string& name, std::function<void()> action)
        : TestComponent(nullptr, name), action_(std::move(action)) {}
    void OnPostStep(double, double, double) override { action_(); }

  private:
    std::function<void()> action_;
};

}  // namespace

// The panel reads its lights' lines from addresses it keeps: a light connected to another line
// between frames must follow the new line, not the one it was read from before.
TEST_F(Indicators, PanelLightFollowsTheLineItIsReconnectedTo) {
    PlainPanel panel("L1");
    Light* light = panel.AddComponent(std::make_unique<Light>(nullptr, "LAMP"));
    light->ConnectLight(0, bundle_, 0);
    Set(0, true);
    panel.OnPostStep(0, 0.02, 0);
    ASSERT_TRUE(light->IsLit());

    light->ConnectLight(0, bundle_, 3);  // line 0 stays set, line 3 is clear
    panel.OnPostStep(0, 0.02, 0);
    EXPECT_FALSE(light->IsLit());
    Set(3, true);
    Set(0, false);
    panel.OnPostStep(0, 0.02, 0);
    EXPECT_TRUE(light->IsLit());
}

// A light whose bundle is destroyed reads 0 V like any unconnected port; the panel must not read
// the freed line.
TEST_F(Indicators, PanelLightWhoseBundleIsGoneGoesDark) {
    PlainPanel panel("L1");
    Light* light = panel.AddComponent(std::make_unique<Light>(nullptr, "LAMP"));
    {
        discsignals::DiscreteBundleManager others;
        discsignals::DiscreteBundle* other = others.CreateBundle("OTHER", 4);
        light->ConnectLight(1, other, 2);
        other->SetVoltage(2, 5.0f);
        panel.OnPostStep(0, 0.02, 0);
        ASSERT_TRUE(light->IsLit());
    }
    panel.OnPostStep(0, 0.02, 0);
    EXPECT_FALSE(light->IsLit());
}

// A part earlier in the walk that rewires a later light in its own step: the light reads its new
// line in that same frame, as it would reading its port itself.
TEST_F(Indicators, PanelLightRewiredEarlierInTheWalkReadsItsNewLineInTheSameFrame) {
    PlainPanel panel("L1");
    Light* light = nullptr;
    bool rewire = false;
    panel.AddComponent(std::make_unique<StepAction>("SWITCH", [&] {
        if (rewire) light->ConnectLight(0, bundle_, 5);
    }));
    light = panel.AddComponent(std::make_unique<Light>(nullptr, "LAMP"));
    light->ConnectLight(0, bundle_, 4);
    Set(4, true);
    panel.OnPostStep(0, 0.02, 0);
    ASSERT_TRUE(light->IsLit());

    rewire = true;  // line 4 stays set, line 5 is clear
    panel.OnPostStep(0, 0.02, 0);
    EXPECT_FALSE(light->IsLit());
}

namespace {

// A part whose post step reads the first lines of the bundle, and counts its steps.
class LineReader : public TestComponent {
  public:
    LineReader(discsignals::DiscreteBundle* bundle, int lines)
        : TestComponent(nullptr, "READER"), lines_(lines) {
        for (int k = 0; k < lines; ++k) inputs_[k].Connect(bundle, static_cast<unsigned short>(k));
    }
    void OnPostStep(double, double, double) override { ++steps; }
    bool StepLines(ISubsystem::Hook hook, const float* (&lines)[kStepLines]) const override {
        if (hook != ISubsystem::HOOK_POST_STEP) return false;
        for (int k = 0; k < lines_; ++k) lines[k] = inputs_[k].LineAddress();
        return true;
    }
    int steps = 0;

  private:
    int lines_;
    discsignals::DiscInPort inputs_[kStepLines];
};

}  // namespace

// A part is stepped after each change of any line it reads; one reading more lines than the walk
// keeps for each part is stepped at every frame, as the walk would miss a change of its last line.
TEST_F(Indicators, PanelStepsAPartAtEveryChangeOfAnyLineItReads) {
    struct Case {
        int lines;
        unsigned short toggled;
        int steps;  // over the four frames: the first, two with a toggled line, one unchanged
    };
    const Case cases[] = {{1, 0, 3}, {2, 1, 3}, {2, 2, 1}, {3, 2, 4}};
    for (const Case& c : cases) {
        PlainPanel panel("L1");
        LineReader* reader = panel.AddComponent(std::make_unique<LineReader>(bundle_, c.lines));
        for (int frame = 0; frame < 4; ++frame) {
            Set(c.toggled, frame == 1);
            panel.OnPostStep(0, 0.02, 0);
        }
        EXPECT_EQ(reader->steps, c.steps) << c.lines << " lines, line " << c.toggled << " toggled";
    }
}

TEST_F(Indicators, PushButtonHoldsItsLineWhilePressed) {
    Button button(nullptr, "PB");
    button.output.Connect(bundle_, 2);
    EXPECT_TRUE(button.OnMouseEvent(kDown, 0.5f, 0.5f));
    EXPECT_TRUE(Line(2));
    Set(2, false);  // something else resets the line: a held press sets it again
    EXPECT_TRUE(button.OnMouseEvent(kHeld, 0.5f, 0.5f));
    EXPECT_TRUE(Line(2));
    EXPECT_TRUE(button.OnMouseEvent(kUp, 0.5f, 0.5f));
    EXPECT_FALSE(Line(2));
    EXPECT_FALSE(button.OnMouseEvent(PANEL_MOUSE_RBDOWN, 0.5f, 0.5f));
    // Without a mesh group a button gets no press animation.
    button.SetDirection(_V(0, 0, -0.01));
    button.DefineVCAnimations(0);
    EXPECT_FALSE(button.AnimationsDefined());
}

TEST_F(Indicators, IndicatorLatchesItsLineAndWithAllowResetClearsIt) {
    Indicator latch(nullptr, "LATCH", false);
    latch.ConnectAll(bundle_, 3);
    EXPECT_TRUE(latch.OnMouseEvent(kDown, 0.5f, 0.5f));
    EXPECT_TRUE(Line(3));
    EXPECT_TRUE(latch.OnMouseEvent(kUp, 0.5f, 0.5f));
    EXPECT_TRUE(Line(3));  // release changes nothing
    latch.OnMouseEvent(kDown, 0.5f, 0.5f);
    EXPECT_TRUE(Line(3));  // without allow-reset a second press keeps it
    EXPECT_FALSE(latch.OnMouseEvent(kHeld, 0.5f, 0.5f));

    latch.AllowReset(true);
    latch.OnMouseEvent(kDown, 0.5f, 0.5f);
    EXPECT_FALSE(Line(3));
    latch.OnMouseEvent(kDown, 0.5f, 0.5f);
    EXPECT_TRUE(Line(3));
    latch.OnPostStep(0, 0.02, 0);
    EXPECT_TRUE(latch.IsLit());  // its light shows the line

    char buffer[255];
    EXPECT_FALSE(latch.GetStateString(sizeof buffer, buffer));  // no save flag: nothing saved
    EXPECT_FALSE(latch.OnParseLine("1"));
}

TEST_F(Indicators, IndicatorWithSaveFlagRestoresItsLineAtRealize) {
    Indicator saved(nullptr, "SAVED", true);
    saved.ConnectAll(bundle_, 4);
    char buffer[255];
    ASSERT_TRUE(saved.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "0");
    Set(4, true);
    ASSERT_TRUE(saved.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "1");

    EXPECT_TRUE(saved.OnParseLine("0"));
    saved.Realize();
    EXPECT_FALSE(Line(4));
    EXPECT_TRUE(saved.OnParseLine("1"));
    EXPECT_FALSE(Line(4));  // applied at Realize, after the panel connected the ports
    saved.Realize();
    EXPECT_TRUE(Line(4));
}

TEST_F(Indicators, GroupKeepsOneOfItsLinesSelected) {
    vc::PushButtonIndicatorGroup group;
    group.Connect(bundle_, 4, 7);
    ASSERT_EQ(group.Count(), 4);
    group.Select(2);
    EXPECT_TRUE(Line(6));
    Set(5, true);  // the button of entry 1 is pressed
    group.Update();
    EXPECT_TRUE(group.IsSelected(1));
    EXPECT_FALSE(group.IsSelected(2));
    for (unsigned short line : {4, 6, 7}) EXPECT_FALSE(Line(line)) << line;
    EXPECT_TRUE(Line(5));

    // At most one change per update: two pressed buttons are taken in two updates, in entry order.
    Set(4, true);
    Set(7, true);
    group.Update();
    EXPECT_TRUE(group.IsSelected(0));
    EXPECT_FALSE(Line(7));
    group.Update();
    EXPECT_TRUE(group.IsSelected(0));  // entry 3's line was reset by the selection

    group.Select(4);  // beyond the count: ignored
    EXPECT_TRUE(group.IsSelected(0));
    EXPECT_TRUE(Line(4));

    // A reversed range connects nothing; a second range goes after the first, 16 entries at most.
    group.Connect(bundle_, 3, 2);
    EXPECT_EQ(group.Count(), 4);
    group.Connect(bundle_, 0, 15);
    EXPECT_EQ(group.Count(), 16);
}

// A group updated before (part of) its wiring, as one wired late would be, takes the presses of the
// entries it has at each update.
TEST_F(Indicators, AGroupWiredAfterAnUpdateTakesThePressOfEachEntryItGained) {
    vc::PushButtonIndicatorGroup group;
    group.Update();
    group.Connect(bundle_, 4, 5);
    Set(5, true);
    group.Update();
    EXPECT_TRUE(group.IsSelected(1));
    group.Connect(bundle_, 8, 9);  // entries 2 and 3
    Set(9, true);
    group.Update();
    EXPECT_TRUE(group.IsSelected(3));
    EXPECT_FALSE(Line(5));
}

TEST_F(Indicators, TalkbackShowsTheFlagOfTheFirstSetInput) {
    Talkback tb(nullptr, "TB", 2);
    tb.SetDimensions(32, 18);
    EXPECT_TRUE(tb.SetInput(0, bundle_, 0, 3));
    EXPECT_TRUE(tb.SetInput(1, bundle_, 1, 5));
    EXPECT_FALSE(tb.SetInput(2, bundle_, 2, 1));  // only two inputs
    EXPECT_EQ(tb.ShownFlag(), 0);
    Set(0, true);
    Set(1, true);
    EXPECT_EQ(tb.ShownFlag(), 3);
    Set(0, false);
    EXPECT_EQ(tb.ShownFlag(), 5);

    EXPECT_EQ(tb.DrawnFlag(), vc::kNoFlagDrawn);
    ASSERT_TRUE(tb.OnVCRedrawEvent(1, 0, target_.get()));
    EXPECT_EQ(tb.DrawnFlag(), 5);
    EXPECT_FALSE(tb.OnVCRedrawEvent(1, 0, target_.get()));  // unchanged: nothing to draw

    // Without the talkback bitmap nothing is drawn.
    Set(1, false);
    vc::SetTalkbackSurface(nullptr);
    EXPECT_FALSE(tb.OnVCRedrawEvent(1, 0, target_.get()));
    EXPECT_EQ(tb.DrawnFlag(), 5);
}

TEST_F(Indicators, TalkbackFlagCellsByWidth) {
    struct Case {
        unsigned short width, height, flag;
        int sourceX, sourceY;  // of the target's top-left pixel
        bool scaled;
    };
    const std::vector<Case> cases = {
        {32, 18, 0, 0, 0, false},    {32, 18, 7, 224, 0, false}, {32, 18, 9, 32, 18, false},
        {50, 30, 4, 200, 35, false}, {50, 30, 5, 0, 65, false},  {50, 30, 9, 200, 65, false},
        {64, 36, 9, 32, 18, true},   {16, 9, 15, 224, 18, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " flag " << c.flag);
        RECT cell;
        bool scaled = true;
        ASSERT_TRUE(vc::TalkbackCell(c.width, c.height, c.flag, cell, scaled));
        EXPECT_EQ(scaled, c.scaled);
        EXPECT_EQ(cell.left, c.sourceX);
        EXPECT_EQ(cell.top, c.sourceY);

        Talkback tb(nullptr, "TB", 1);
        tb.SetDimensions(c.width, c.height);
        tb.SetBase(8, 4);
        ASSERT_TRUE(tb.SetInput(0, bundle_, 0, c.flag));
        Set(0, true);
        oapiColourFill(target_.get(), 0);
        ASSERT_TRUE(tb.OnVCRedrawEvent(1, 0, target_.get()));
        ExpectSource(target_.get(), 8, 4, c.sourceX, c.sourceY, c.scaled ? 1 : 0);
        ExpectSource(target_.get(), 8 + c.width - 1, 4 + c.height - 1,
                     c.sourceX + (c.scaled ? 31 : c.width - 1), c.sourceY + (c.scaled ? 17 : c.height - 1),
                     c.scaled ? 2 : 0);
        EXPECT_EQ(SourceOf(target_.get(), 8 + c.width, 4).x, -1);
    }
}

TEST_F(Indicators, TalkbackRefusesFlagsOutsideTheBitmap) {
    Talkback narrow(nullptr, "N", 1);
    narrow.SetDimensions(32, 18);
    EXPECT_TRUE(narrow.SetInput(0, bundle_, 0, 15));
    EXPECT_FALSE(narrow.SetInput(0, bundle_, 0, 16));
    Talkback wide(nullptr, "W", 1);
    wide.SetDimensions(50, 31);
    EXPECT_TRUE(wide.SetInput(0, bundle_, 0, 9));
    EXPECT_FALSE(wide.SetInput(0, bundle_, 0, 10));
    Talkback tall(nullptr, "T", 1);
    tall.SetDimensions(32, 250);  // an unscaled cell this high leaves the bitmap
    EXPECT_FALSE(tall.SetInput(0, bundle_, 0, 9));

    Talkback2 split(nullptr, "S", 3);
    split.SetDimensions(50, 31);
    EXPECT_TRUE(split.SetInput(2, bundle_, 2, 9));
    EXPECT_FALSE(split.SetInput(2, bundle_, 2, 10));
    EXPECT_FALSE(split.SetInput(3, bundle_, 3, 1));
    EXPECT_FALSE(split.SetInactiveSegment(1, 12));
    EXPECT_EQ(split.UpperFlag(), 8);  // unchanged
}

TEST_F(Indicators, TwoSegmentTalkbackShowsTheFixedFlagInItsInactiveHalf) {
    Talkback2 tb(nullptr, "TB2", 2);
    tb.SetDimensions(50, 31);
    ASSERT_TRUE(tb.SetInput(0, bundle_, 0, 2));
    Set(0, true);
    EXPECT_EQ(tb.UpperFlag(), 8);
    EXPECT_EQ(tb.LowerFlag(), 2);
    ASSERT_TRUE(tb.OnVCRedrawEvent(1, 0, target_.get()));
    ExpectSource(target_.get(), 0, 0, 150, 66, 2);   // flag 8: the 50 x 31 cell at (150, 66)
    ExpectSource(target_.get(), 0, 15, 100, 35, 2);  // flag 2: the cell at (100, 35), lower half from row 15
    EXPECT_FALSE(tb.OnVCRedrawEvent(1, 0, target_.get()));

    ASSERT_TRUE(tb.SetInactiveSegment(1, 8));
    EXPECT_EQ(tb.UpperFlag(), 2);
    EXPECT_EQ(tb.LowerFlag(), 8);
    ASSERT_TRUE(tb.OnVCRedrawEvent(1, 0, target_.get()));
    EXPECT_EQ(tb.DrawnUpperFlag(), 2);
    EXPECT_EQ(tb.DrawnLowerFlag(), 8);
    ExpectSource(target_.get(), 0, 0, 100, 35, 2);

    // Narrow talkbacks take 32 x 18 cells.
    RECT cell;
    ASSERT_TRUE(vc::TalkbackSegmentCell(32, 9, cell));
    EXPECT_EQ(cell.left, 32);
    EXPECT_EQ(cell.top, 18);
    EXPECT_EQ(cell.right, 64);
    EXPECT_EQ(cell.bottom, 36);
}

namespace {

// A loaded cockpit with redraw area 5, whose queue shows the redraws a panel's parts ask for.
class PanelRedraws : public Indicators {
  protected:
    void SetUp() override {
        fwtest::Prepare(host_);
        FrameworkTestVessel::SetSetup([&](FrameworkTestVessel& v) {
            auto* panel = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "P"));
            panel->redrawAreas = {{5, target_.get()}};
        });
        ASSERT_TRUE(host_.load(fwtest::Scenario({})));
        FrameworkTestVessel::SetSetup({});
        host_.step();  // loads the focus vessel's cockpit
        vc_ = orvex::host::cockpit::CockpitHost::of(host_.host().vesselByName("V1"));
        ASSERT_NE(vc_, nullptr);
        vc_->redrawQueue.clear();
    }
    //! Whether the frame's pre step asked for a redraw of area 5.
    bool StepAsks() {
        vc_->redrawQueue.clear();
        panel_.OnPreStep(0, 0.02, 0);
        return std::find(vc_->redrawQueue.begin(), vc_->redrawQueue.end(), 5) != vc_->redrawQueue.end();
    }

    PlainPanel panel_{"L1"};
    orvex::host::cockpit::VesselCockpit* vc_ = nullptr;
};

}  // namespace

// The panel steps a talkback only when its lines change or something it drew or asked for changed
// in between: a request the host dropped (an unanswered redraw, a cockpit position registering it)
// must be asked again at the next step although no line moved.
TEST_F(PanelRedraws, TalkbackAsksAgainForAFlagWhoseRequestWasDropped) {
    Talkback* tb = panel_.AddComponent(std::make_unique<Talkback>(nullptr, "TB", 1));
    tb->SetDimensions(32, 18);
    ASSERT_TRUE(tb->SetInput(0, bundle_, 0, 3));
    tb->AddRedrawEventArea(5);

    EXPECT_TRUE(StepAsks());                           // nothing drawn yet
    EXPECT_FALSE(StepAsks());                          // asked, not yet answered
    EXPECT_FALSE(tb->OnVCRedrawEvent(5, 0, nullptr));  // answered without a surface: nothing drawn
    EXPECT_TRUE(StepAsks());
    tb->RegisterVC();
    EXPECT_TRUE(StepAsks());
    ASSERT_TRUE(tb->OnVCRedrawEvent(5, 0, target_.get()));
    EXPECT_FALSE(StepAsks());  // flag 0 drawn
    Set(0, true);
    EXPECT_TRUE(StepAsks());
    EXPECT_FALSE(StepAsks());
}

// A two-segment talkback asks at every step until its flag is drawn, and again when its fixed half
// moves to the other side.
TEST_F(PanelRedraws, TwoSegmentTalkbackAsksAtEveryStepUntilItsFlagIsDrawn) {
    Talkback2* tb = panel_.AddComponent(std::make_unique<Talkback2>(nullptr, "TB2", 1));
    tb->SetDimensions(50, 31);
    ASSERT_TRUE(tb->SetInput(0, bundle_, 0, 2));
    tb->AddRedrawEventArea(5);

    EXPECT_TRUE(StepAsks());
    EXPECT_TRUE(StepAsks());
    ASSERT_TRUE(tb->OnVCRedrawEvent(5, 0, target_.get()));
    EXPECT_FALSE(StepAsks());
    Set(0, true);
    EXPECT_TRUE(StepAsks());
    ASSERT_TRUE(tb->OnVCRedrawEvent(5, 0, target_.get()));
    EXPECT_FALSE(StepAsks());
    ASSERT_TRUE(tb->SetInactiveSegment(1, 8));  // the upper half now varies, and shows flag 8
    EXPECT_TRUE(StepAsks());
}
