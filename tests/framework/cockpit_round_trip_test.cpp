#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FrameworkTestVessel.h"
#include "ProbeComponent.h"
#include "TestSurfaces.h"
#include "WithLines.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "vc/Lights.h"
#include "vc/RotarySwitches.h"
#include "vc/Switches.h"
#include "vc/Talkbacks.h"

using orvex::testing::TestHost;
using V = FrameworkTestVessel;

namespace {

constexpr int kArea = 1;
constexpr int kFlagArea = 2;
constexpr int kSplitFlagArea = 4;
constexpr int kLampArea = 5;

//! The controls of the test panel, one column of the mouse area each.
struct Controls {
    vc::StdSwitch2T<V>* switchTwo = nullptr;
    vc::StdSwitch3T<V>* threeWay = nullptr;
    vc::LockableLever2T<V>* leverTwo = nullptr;
    vc::LockableLever3T<V>* leverThree = nullptr;
    vc::StandardSwitchCoverT<V>* cover = nullptr;
    vc::RotaryDemuxSwitchT<V>* rotary = nullptr;
    vc::PushButtonT<V>* push = nullptr;
    vc::PushButtonIndicatorT<V>* latch = nullptr;
    vc::StdSwitch3T<V>* momentary = nullptr;
    vc::StandardTalkbackT<V>* flag = nullptr;
    vc::Std2SegTalkbackT<V>* splitFlag = nullptr;
    vc::StandardLightT<V>* lamp = nullptr;
};

//! Left and right edge of column i of the mouse area (ten columns).
float Left(int i) {
    return 0.1f * static_cast<float>(i);
}
float Right(int i) {
    return 0.1f * static_cast<float>(i) + 0.09f;
}
//! The area coordinate of component coordinate u in column i.
double InColumn(int i, double u) {
    return Left(i) + u * 0.09;
}

//! Textures of the panel's redraw areas.
struct Textures {
    SURFHANDLE flag, splitFlag, lamp;
};

TestPanel* BuildPanel(V& v, Controls& c, const Textures& textures) {
    auto* panel = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "A6"));
    panel->mouseAreas = {kArea};
    panel->redrawAreas = {
        {kFlagArea, textures.flag}, {kSplitFlagArea, textures.splitFlag}, {kLampArea, textures.lamp}};

    c.switchTwo = static_cast<vc::StdSwitch2T<V>*>(
        panel->AddComponent(std::make_unique<vc::StdSwitch2T<V>>(&v, "Switch Two")));
    c.switchTwo->SetLabel(0, "OFF");
    c.switchTwo->SetLabel(1, "ON");
    c.threeWay = static_cast<vc::StdSwitch3T<V>*>(
        panel->AddComponent(std::make_unique<vc::StdSwitch3T<V>>(&v, "Three Way")));
    c.leverTwo = static_cast<vc::LockableLever2T<V>*>(
        panel->AddComponent(std::make_unique<vc::LockableLever2T<V>>(&v, "Lever Two")));
    c.leverThree = static_cast<vc::LockableLever3T<V>*>(
        panel->AddComponent(std::make_unique<vc::LockableLever3T<V>>(&v, "Lever Three")));
    c.cover = static_cast<vc::StandardSwitchCoverT<V>*>(
        panel->AddComponent(std::make_unique<vc::StandardSwitchCoverT<V>>(&v, "Guard Cover")));
    c.rotary = static_cast<vc::RotaryDemuxSwitchT<V>*>(
        panel->AddComponent(std::make_unique<vc::RotaryDemuxSwitchT<V>>(&v, "Mode Select", 4)));
    for (unsigned short i = 0; i < 4; ++i) c.rotary->SetLabel(i, std::string(1, static_cast<char>('A' + i)));
    c.push = static_cast<vc::PushButtonT<V>*>(
        panel->AddComponent(std::make_unique<vc::PushButtonT<V>>(&v, "Push")));
    c.latch = static_cast<vc::PushButtonIndicatorT<V>*>(
        panel->AddComponent(std::make_unique<vc::PushButtonIndicatorT<V>>(&v, "Latch Light", true)));
    c.latch->AllowReset(true);
    c.momentary = static_cast<vc::StdSwitch3T<V>*>(
        panel->AddComponent(std::make_unique<vc::StdSwitch3T<V>>(&v, "Momentary")));
    c.momentary->SetSpringLoadedToCenter(true);
    c.flag = static_cast<vc::StandardTalkbackT<V>*>(
        panel->AddComponent(std::make_unique<vc::StandardTalkbackT<V>>(&v, "Flag", 2)));
    c.flag->SetDimensions(32, 18);
    c.splitFlag = static_cast<vc::Std2SegTalkbackT<V>*>(
        panel->AddComponent(std::make_unique<vc::Std2SegTalkbackT<V>>(&v, "Split Flag", 1)));
    c.splitFlag->SetDimensions(50, 31);
    c.lamp = static_cast<vc::StandardLightT<V>*>(
        panel->AddComponent(std::make_unique<vc::StandardLightT<V>>(&v, "Lamp")));
    c.lamp->SetSourceImage(vc::GetTalkbackSurface());
    c.lamp->SetSourceCoords(true, 40, 0);
    c.lamp->SetSourceCoords(false, 0, 40);
    c.lamp->SetDimensions(4, 4);

    UINT group = 10;
    for (auto* s : std::initializer_list<vc::BasicSwitchT<V>*>{c.switchTwo, c.threeWay, c.leverTwo,
                                                               c.leverThree, c.cover, c.momentary}) {
        s->SetMeshGroup(group++);
    }
    c.rotary->SetMeshGroup(group++);
    c.rotary->SetRotationRange(90.0f);
    c.push->SetMeshGroup(group++);

    panel->defineVC = [&c](TestPanel&) {
        const VECTOR3 axis = _V(1, 0, 0);
        int column = 0;
        for (TestComponent* k :
             std::initializer_list<TestComponent*>{c.switchTwo, c.threeWay, c.leverTwo, c.leverThree}) {
            k->SetMouseRegion(Left(column), 0.0f, Right(column), 1.0f);
            k->SetReference(_V(0.1 * column, 1.0, 0.5), axis);
            ++column;
        }
        c.leverTwo->SetPullDirection(_V(0, 0, -1));
        c.leverThree->SetPullDirection(_V(0, 0, -1));
        c.cover->SetMouseRegion(0, Left(4), 0.0f, Right(4), 0.5f);
        c.cover->SetMouseRegion(1, Left(4), 0.5f, Right(4), 1.0f);
        c.cover->SetReference(_V(0.4, 1.0, 0.5), axis);
        c.rotary->SetMouseRegion(Left(5), 0.0f, Right(5), 1.0f);
        c.rotary->SetReference(_V(0.5, 1.0, 0.5), _V(0, 0, 1));
        c.rotary->SetInitialAnimState(0.0);
        c.push->SetMouseRegion(Left(6), 0.0f, Right(6), 1.0f);
        c.push->SetDirection(_V(0, 0, -0.01));
        c.latch->SetMouseRegion(Left(7), 0.0f, Right(7), 1.0f);
        c.momentary->SetMouseRegion(Left(8), 0.0f, Right(8), 1.0f);
        c.momentary->SetReference(_V(0.8, 1.0, 0.5), axis);
        c.momentary->SetInitialAnimState(0.5);
        c.flag->AddRedrawEventArea(kFlagArea);
        c.splitFlag->AddRedrawEventArea(kSplitFlagArea);
        c.lamp->AddRedrawEventArea(kLampArea);
    };
    panel->connect = [&c, &v](TestPanel&) {
        discsignals::DiscreteBundle* b = v.GetBundleManager()->CreateBundle("A6_LINES", 16);
        c.switchTwo->ConnectPort(1, b, 0);
        c.threeWay->ConnectPort(1, b, 1);
        c.threeWay->ConnectPort(2, b, 2);
        c.leverTwo->ConnectPort(1, b, 3);
        c.leverThree->ConnectPort(1, b, 4);
        c.leverThree->ConnectPort(2, b, 5);
        for (unsigned short i = 0; i < 4; ++i)
            c.rotary->ConnectOutputSignal(i, b, static_cast<unsigned short>(6 + i));
        c.push->output.Connect(b, 10);
        c.latch->ConnectAll(b, 11);
        c.momentary->ConnectPort(1, b, 12);
        c.momentary->ConnectPort(2, b, 13);
        c.flag->SetInput(0, b, 0, 3);
        c.flag->SetInput(1, b, 3, 5);
        c.splitFlag->SetInput(0, b, 4, 2);
        c.lamp->ConnectLight(0, b, 11);  // shows the latching indicator's line
    };
    return panel;
}

class CockpitPanel : public ::testing::Test {
  protected:
    CockpitPanel() {
        vc::SetTalkbackSurface(sheet_.get());
        Prepare(t_);
    }
    ~CockpitPanel() override {
        FrameworkTestVessel::SetSetup({});
        vc::SetTalkbackSurface(nullptr);
    }

    void Prepare(TestHost& t) {
        fwtest::Prepare(t);
        FrameworkTestVessel::SetSetup([this](V& v) {
            BuildPanel(v, controls_, Textures{flagTexture_.get(), splitTexture_.get(), lampTexture_.get()});
        });
    }

    V* Vessel() { return fwtest::Vessel(t_); }
    std::vector<bool> Lines() {
        discsignals::DiscreteBundle* b = Vessel()->GetBundleManager()->FindBundle("A6_LINES");
        std::vector<bool> lines;
        for (int i = 0; i < 14; ++i)
            lines.push_back(b != nullptr && b->GetVoltage(i) > discsignals::kSetThreshold);
        return lines;
    }
    double Anim(UINT id) { return Vessel()->GetAnimation(id); }
    bool Click(int event, double u, double v) { return t_.click("V1", kArea, event, u, v); }
    orvex::host::cockpit::VesselCockpit& Cockpit() {
        return *orvex::host::cockpit::CockpitHost::of(t_.host().vesselByName("V1"));
    }
    SURFHANDLE AreaSurface(int id) { return Cockpit().area(id)->surface.get(); }

    TestHost t_;
    SurfaceGuard sheet_{CodedSurface(256, 256)};
    SurfaceGuard flagTexture_{oapiCreateSurface(32, 18)};
    SurfaceGuard splitTexture_{oapiCreateSurface(50, 31)};
    SurfaceGuard lampTexture_{oapiCreateSurface(4, 4)};
    Controls controls_;
};

const std::vector<std::string> kSavedPanel = {
    "@PANEL A6",         "\"Switch Two\" ON",   "\"Three Way\" [2]",
    "\"Lever Two\" [0]", "\"Lever Three\" [0]", "\"Guard Cover\" [1]",
    "\"Mode Select\" C", "\"Latch Light\" 1",   "@ENDPANEL",
};

}  // namespace

TEST_F(CockpitPanel, ScenarioPositionsReachTheLinesAndTheAnimations) {
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    Controls& c = controls_;
    // Mesh animations exist from the end of the state; the outputs follow at post-creation.
    EXPECT_EQ(Anim(c.switchTwo->GetAnimation()), 1.0);
    EXPECT_EQ(Anim(c.threeWay->GetAnimation()), 1.0);
    EXPECT_EQ(Anim(c.leverThree->GetRotationAnimation()), 0.0);
    EXPECT_EQ(Anim(c.leverThree->GetPullAnimation()), 0.0);
    EXPECT_EQ(Anim(c.cover->GetAnimation()), 1.0);
    EXPECT_EQ(Anim(c.momentary->GetAnimation()), 0.5);
    EXPECT_NEAR(Anim(c.rotary->GetAnimation()), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(c.rotary->GetPosition(), 2);
    EXPECT_EQ(Anim(c.push->GetAnimation()), 0.0);

    //                                    sw2   3way: 1  2  lev2  lev3: 4  5  rotary 6..9             push
    //                                    latch mom.
    const std::vector<bool> expected = {true,  false, true,  false, true, false, false,
                                        false, true,  false, false, true, false, false};
    EXPECT_EQ(Lines(), expected);

    for (const char* line : {"STANDARD SWITCH[A6::Switch Two]:\tDefine VC Animations()",
                             "Lockable Lever[A6::Lever Two]:\tDefine VC Animations()",
                             "BASIC ROTARY SWITCH[A6::Mode Select]:\tDefine VC Animations()",
                             "PUSH BUTTON[A6::Push]:\tDefine VC Animations()",
                             "BasicPanel[A6]:\tDefine VC Animations. 12 components"}) {
        EXPECT_EQ(t_.logCount(line), 1) << line;
    }

    // Each component made its animations once (ten in all: two per lever), also when the cockpit is
    // defined again at a later configuration change.
    EXPECT_EQ(Cockpit().animations.count(), 10u);
    Vessel()->panels().DefineVC();
    Vessel()->panels().DefineVCAnimations(Vessel()->vcMesh());
    EXPECT_EQ(Cockpit().animations.count(), 10u);

    // A switch turns its mesh group by 90° about its axis through its reference point.
    const auto* anim = Cockpit().animations.find(c.switchTwo->GetAnimation());
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->components.size(), 1u);
    const auto* rotation = dynamic_cast<const MGROUP_ROTATE*>(anim->components[0]->transform);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->mesh, Vessel()->vcMesh());
    EXPECT_EQ(rotation->grp[0], 10u);
    EXPECT_NEAR(rotation->angle, PI05, 1e-6);
    EXPECT_EQ(rotation->ref, _V(0, 1.0, 0.5));
    // The pulled lever's group hangs on its rotation.
    const auto* pull = Cockpit().animations.find(c.leverTwo->GetPullAnimation());
    ASSERT_NE(pull, nullptr);
    ASSERT_EQ(pull->components.size(), 1u);
    EXPECT_NE(pull->components[0]->parent, nullptr);
    const auto* shift = dynamic_cast<const MGROUP_TRANSLATE*>(pull->components[0]->transform);
    ASSERT_NE(shift, nullptr);
    EXPECT_NEAR(shift->shift.z, -0.005, 1e-12);
}

TEST_F(CockpitPanel, MouseEventsThroughTheHostMoveControlsAnimationsAndLines) {
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    t_.step();  // the focus vessel's cockpit is loaded and its areas registered
    Controls& c = controls_;
    auto line = [this](int i) -> bool { return Lines()[static_cast<std::size_t>(i)]; };

    // Toggle switches: the lower band moves down.
    EXPECT_TRUE(Click(kDown, InColumn(0, 0.5), 0.8));
    EXPECT_EQ(c.switchTwo->GetPosition(), 0);
    EXPECT_FALSE(line(0));
    EXPECT_EQ(Anim(c.switchTwo->GetAnimation()), 0.0);
    EXPECT_TRUE(Click(kDown, InColumn(1, 0.5), 0.9));
    EXPECT_FALSE(line(1));
    EXPECT_FALSE(line(2));
    EXPECT_EQ(Anim(c.threeWay->GetAnimation()), 0.5);
    EXPECT_FALSE(Click(kDown, InColumn(1, 0.5), 0.5));  // middle band

    // Lever: pull, drag up by 0.3 (one position), let go.
    EXPECT_TRUE(Click(kDown, InColumn(2, 0.5), 0.5));
    EXPECT_EQ(Anim(c.leverTwo->GetPullAnimation()), 1.0);
    EXPECT_TRUE(Click(kHeld, InColumn(2, 0.5), 0.2));
    EXPECT_EQ(c.leverTwo->GetPosition(), 1);
    EXPECT_TRUE(line(3));
    EXPECT_EQ(Anim(c.leverTwo->GetRotationAnimation()), 1.0);
    EXPECT_TRUE(Click(kUp, InColumn(2, 0.5), 0.2));
    EXPECT_EQ(Anim(c.leverTwo->GetPullAnimation()), 0.0);
    EXPECT_EQ(Anim(c.leverTwo->GetRotationAnimation()), 1.0);

    // Cover: open (position 1) it takes the lower half; a click there closes it and moves its
    // rectangle to the upper half, so the same point then misses it.
    EXPECT_TRUE(Click(kDown, InColumn(4, 0.5), 0.75));
    EXPECT_EQ(c.cover->GetPosition(), 0);
    EXPECT_EQ(Anim(c.cover->GetAnimation()), 0.0);
    EXPECT_FALSE(Click(kDown, InColumn(4, 0.5), 0.75));
    EXPECT_TRUE(Click(kDown, InColumn(4, 0.5), 0.25));
    EXPECT_EQ(c.cover->GetPosition(), 1);

    // Rotary at C (60°): a click right of its pointer turns it to D.
    EXPECT_TRUE(Click(kDown, InColumn(5, 0.9), 0.9));
    EXPECT_EQ(c.rotary->GetPosition(), 3);
    EXPECT_EQ(Anim(c.rotary->GetAnimation()), 1.0);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(line(i), i == 9) << i;

    // Push button: the line and the press animation follow the button.
    EXPECT_TRUE(Click(kDown, InColumn(6, 0.5), 0.5));
    EXPECT_TRUE(line(10));
    EXPECT_EQ(Anim(c.push->GetAnimation()), 1.0);
    EXPECT_TRUE(Click(kUp, InColumn(6, 0.5), 0.5));
    EXPECT_FALSE(line(10));
    EXPECT_EQ(Anim(c.push->GetAnimation()), 0.0);

    // Latching indicator with reset: it was restored lit, a press clears it.
    EXPECT_TRUE(Click(kDown, InColumn(7, 0.5), 0.5));
    EXPECT_FALSE(line(11));

    // Spring-loaded switch: up while held, back to the centre on release.
    EXPECT_TRUE(Click(kDown, InColumn(8, 0.5), 0.1));
    EXPECT_TRUE(line(13));
    EXPECT_EQ(Anim(c.momentary->GetAnimation()), 1.0);
    EXPECT_TRUE(Click(kUp, InColumn(8, 0.5), 0.1));
    EXPECT_FALSE(line(13));
    EXPECT_EQ(Anim(c.momentary->GetAnimation()), 0.5);

    // Outside every rectangle: not taken.
    EXPECT_FALSE(Click(kDown, 0.95, 0.5));
}

TEST_F(CockpitPanel, TalkbacksRedrawWhenTheirLinesChange) {
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    // The cockpit is loaded at the end of the first frame, and every indicator draws then.
    t_.step(2);
    Controls& c = controls_;
    EXPECT_EQ(c.flag->DrawnFlag(), 3);  // "Switch Two" ON sets the line of flag 3
    {
        const SourcePoint p = SourceOf(AreaSurface(kFlagArea), 0, 0);
        EXPECT_EQ(p.x, 96);  // flag 3: the 32 x 18 cell at (96, 0)
        EXPECT_EQ(p.y, 0);
    }
    EXPECT_EQ(c.splitFlag->DrawnUpperFlag(), 8);
    EXPECT_EQ(c.splitFlag->DrawnLowerFlag(), 2);  // "Lever Three" at 0 sets line 4
    const int redraws = Cockpit().area(kFlagArea)->redraws;
    EXPECT_EQ(redraws, 1);
    t_.step();
    EXPECT_EQ(Cockpit().area(kFlagArea)->redraws, redraws);  // unchanged: no redraw asked

    // Switch Two off, Lever Two up: the talkback shows its second flag.
    Click(kDown, InColumn(0, 0.5), 0.8);
    Click(kDown, InColumn(2, 0.5), 0.5);
    Click(kHeld, InColumn(2, 0.5), 0.2);
    Click(kUp, InColumn(2, 0.5), 0.2);
    t_.step();
    EXPECT_EQ(c.flag->DrawnFlag(), 5);
    EXPECT_EQ(Cockpit().area(kFlagArea)->redraws, redraws + 1);
    EXPECT_EQ(SourceOf(AreaSurface(kFlagArea), 0, 0).x, 160);
}

// A talkback asks for a redraw once per shown flag; these are the ways an unanswered request ends.
TEST_F(CockpitPanel, TalkbackAsksAgainForARedrawTheHostDroppedOrCouldNotDraw) {
    // The flag's area has no first-load redraw, so only the talkback's own request draws it.
    FrameworkTestVessel::SetSetup([this](V& v) {
        TestPanel* panel =
            BuildPanel(v, controls_, Textures{flagTexture_.get(), splitTexture_.get(), lampTexture_.get()});
        panel->redrawAreas[0].redrawMode = PANEL_REDRAW_USER;
    });
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    vc::StandardTalkbackT<V>& flag = *controls_.flag;
    // Frame 1 asks before the cockpit exists (the request is dropped); the cockpit's load registers
    // the talkback, and frame 2 asks again.
    t_.step(2);
    EXPECT_EQ(flag.DrawnFlag(), 3);
    EXPECT_EQ(SourceOf(AreaSurface(kFlagArea), 0, 0).x, 96);

    // A redraw without the talkback bitmap draws nothing; the talkback asks until it can draw.
    vc::SetTalkbackSurface(nullptr);
    Click(kDown, InColumn(0, 0.5), 0.8);  // Switch Two off: no flag
    t_.step(2);
    EXPECT_EQ(flag.DrawnFlag(), 3);
    vc::SetTalkbackSurface(sheet_.get());
    t_.step();
    EXPECT_EQ(flag.DrawnFlag(), 0);
    EXPECT_EQ(SourceOf(AreaSurface(kFlagArea), 0, 0).x, 0);
}

TEST_F(CockpitPanel, LightRedrawsOnceWhenItsLineChanges) {
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    t_.step(2);
    EXPECT_TRUE(controls_.lamp->IsLit());  // the indicator's line was restored set
    EXPECT_EQ(SourceOf(AreaSurface(kLampArea), 0, 0).x, 40);
    const int redraws = Cockpit().area(kLampArea)->redraws;

    Click(kDown, InColumn(7, 0.5), 0.5);  // clears the line
    t_.step();
    EXPECT_FALSE(controls_.lamp->IsLit());
    EXPECT_EQ(Cockpit().area(kLampArea)->redraws, redraws + 1);
    const SourcePoint unlit = SourceOf(AreaSurface(kLampArea), 3, 3);
    EXPECT_EQ(unlit.x, 3);
    EXPECT_EQ(unlit.y, 43);
    t_.step(3);
    EXPECT_EQ(Cockpit().area(kLampArea)->redraws, redraws + 1);
}

TEST_F(CockpitPanel, SaveLoadSaveRestoresEveryControlIdentically) {
    ASSERT_TRUE(t_.load(fwtest::Scenario(kSavedPanel)));
    t_.step();
    // Move some controls away from their loaded positions before saving.
    Click(kDown, InColumn(0, 0.5), 0.8);  // Switch Two OFF
    Click(kDown, InColumn(5, 0.9), 0.9);  // Mode Select D
    Click(kDown, InColumn(7, 0.5), 0.5);  // Latch Light cleared
    Click(kDown, InColumn(8, 0.5), 0.1);  // Momentary held up: spring-loaded, never saved
    const std::string first = t_.save();
    const std::vector<std::string> lines = fwtest::VesselLines(first);
    const auto at = std::find(lines.begin(), lines.end(), "@PANEL A6");
    ASSERT_NE(at, lines.end()) << first;
    const std::vector<std::string> expected = {
        "@PANEL A6",         "\"Switch Two\" OFF",  "\"Three Way\" [2]",
        "\"Lever Two\" [0]", "\"Lever Three\" [0]", "\"Guard Cover\" [1]",
        "\"Mode Select\" D", "\"Latch Light\" 0",   "@ENDPANEL",
    };
    ASSERT_GE(static_cast<std::size_t>(lines.end() - at), expected.size()) << first;
    std::vector<std::string> block(at, at + static_cast<std::ptrdiff_t>(expected.size()));
    for (auto& l : block)
        l.erase(l.find_last_not_of(' ') + 1);  // the writer may end an empty value with a blank
    EXPECT_EQ(block, expected);

    std::string second;
    {
        TestHost t2;
        Controls again;
        fwtest::Prepare(t2);
        FrameworkTestVessel::SetSetup([&](V& v) {
            BuildPanel(v, again, Textures{flagTexture_.get(), splitTexture_.get(), lampTexture_.get()});
        });
        ASSERT_TRUE(t2.load(first));
        EXPECT_EQ(again.switchTwo->GetPosition(), 0);
        EXPECT_EQ(again.rotary->GetPosition(), 3);
        EXPECT_EQ(again.momentary->GetPosition(), 1);
        discsignals::DiscreteBundle* b = fwtest::Vessel(t2)->GetBundleManager()->FindBundle("A6_LINES");
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->GetVoltage(9), 5.0f);
        EXPECT_FLOAT_EQ(b->GetVoltage(11), 0.0f);
        second = t2.save();
    }
    EXPECT_EQ(second, first);
}

namespace {

//! A panel of probe components read from scenario text.
class PanelBlocks : public ::testing::Test {
  protected:
    PanelBlocks() {
        fwtest::Prepare(t_);
        FrameworkTestVessel::SetSetup([this](V& v) {
            auto* a6 = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "A6"));
            a_ = static_cast<ProbeComponent*>(
                a6->AddComponent(std::make_unique<ProbeComponent>("Name With Blanks")));
            b_ = static_cast<ProbeComponent*>(a6->AddComponent(std::make_unique<ProbeComponent>("OBJ")));
            b_->objectBlock = true;
            // A second panel of the same name gets nothing.
            auto* twin = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "A6"));
            twinComponent_ = static_cast<ProbeComponent*>(
                twin->AddComponent(std::make_unique<ProbeComponent>("Name With Blanks")));
            auto* f2 = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "F2"));
            f2_ = static_cast<ProbeComponent*>(f2->AddComponent(std::make_unique<ProbeComponent>("X")));
            v.panels().AddPanel(std::make_unique<TestPanel>(&v, "EMPTY"));
        });
    }
    ~PanelBlocks() override { FrameworkTestVessel::SetSetup({}); }

    TestHost t_;
    ProbeComponent* a_ = nullptr;
    ProbeComponent* b_ = nullptr;
    ProbeComponent* twinComponent_ = nullptr;
    ProbeComponent* f2_ = nullptr;
};

}  // namespace

TEST_F(PanelBlocks, StateLinesAndObjectBlocksReachTheirComponents) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({
        "@PANEL A6",
        "\"Name With Blanks\" some state",
        "\"Name With Blanks\"",
        "\"Unknown\" ignored",
        "@OBJECT \"Missing\"",
        "LOST 1",
        "@ENDOBJECT",
        "@OBJECT \"OBJ\"",
        "KEY value with blanks",
        "FLAG",
        "@endobject",
        "\"OBJ\" not for an object component",
        "@endpanel",
        "@PANEL F2",
        "X  two blanks",
        "@ENDPANEL",
    })));
    EXPECT_EQ(a_->parsed, (std::vector<std::string>{"some state", ""}));
    const std::vector<std::pair<std::string, std::string>> keys = {{"KEY", " value with blanks"},
                                                                   {"FLAG", "<null>"}};
    EXPECT_EQ(b_->keyValues, keys);
    EXPECT_TRUE(b_->parsed.empty());
    EXPECT_TRUE(twinComponent_->parsed.empty());
    EXPECT_EQ(f2_->parsed, std::vector<std::string>{" two blanks"});
    EXPECT_TRUE(t_.logContains("\t\tParse panel block for panel \"A6\"..."));
    EXPECT_TRUE(t_.logContains("\tLook up switch \"Name With Blanks\"...\t\t(some state)"));
    EXPECT_TRUE(t_.logContains("\tLook up switch \"Missing\"..."));
    EXPECT_EQ(t_.logCount("\t\tDone."), 2);
}

TEST_F(PanelBlocks, AnObjectBlockWithoutItsEndStopsAtThePanelsEnd) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({
        "@PANEL A6",
        "@OBJECT \"OBJ\"",
        "KEY 1",
        "@ENDPANEL",
        "@PANEL F2",
        "X read",
        "@ENDPANEL",
        "@PANEL A6",
        "@OBJECT \"Missing\"",
        "LOST 1",
        "@ENDPANEL",
        "\"Name With Blanks\" after",
    })));
    EXPECT_EQ(b_->keyValues.size(), 1u);
    EXPECT_EQ(f2_->parsed, std::vector<std::string>{"read"});  // the next block is not swallowed
    EXPECT_TRUE(a_->parsed.empty());
    EXPECT_EQ(t_.logCount("\t\tParsing error."), 2);
}

TEST_F(PanelBlocks, EndOfTheVesselsLinesInsideABlockKeepsWhatWasRead) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({"@PANEL A6", "\"Name With Blanks\" kept"})));
    EXPECT_EQ(a_->parsed, std::vector<std::string>{"kept"});
    EXPECT_TRUE(t_.logContains("\t\tParsing error."));
}

TEST_F(PanelBlocks, SavedBlocksHoldOnlyPanelsWithComponents) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({})));
    b_->keyValues = {{"KEY", " 1 2"}};
    a_->state = "S";
    const std::vector<std::string> lines = fwtest::VesselLines(t_.save());
    std::vector<std::string> blocks;
    bool inside = false;
    for (std::string l : lines) {
        l.erase(l.find_last_not_of(' ') + 1);
        if (l.rfind("@PANEL", 0) == 0) inside = true;
        if (inside) blocks.push_back(l);
        if (l == "@ENDPANEL") inside = false;
    }
    const std::vector<std::string> expected = {
        "@PANEL A6", "\"Name With Blanks\" S", "@OBJECT \"OBJ\"", "KEY 1 2", "@ENDOBJECT", "@ENDPANEL",
        // The twin and F2 have components that save nothing: their blocks are empty.
        "@PANEL A6", "@ENDPANEL", "@PANEL F2", "@ENDPANEL",
        // EMPTY has no components and writes no block.
    };
    EXPECT_EQ(blocks, expected);
    EXPECT_TRUE(t_.logContains("\tSave panel \"F2\" ..."));
}
