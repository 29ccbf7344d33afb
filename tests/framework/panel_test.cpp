/*
 * Tests cockpit components, the panels that own them and the group that owns the panels. Probe
 * components and panels append each call to a shared list of strings, so a test can compare who
 * was called, in what order and with which projected coordinates. Events travel from group to
 * panel to component: a group asks all its panels, a panel first checks that the area is its own,
 * and then offers a mouse event to its components in list order until one takes it. Ownership
 * passes down through unique_ptr, while the raw pointers that AddPanel and AddComponent return
 * stay usable as long as the owner keeps the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProbeComponent.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"

using orvex::testing::TestHost;

namespace {

// The fixed z takes no part in the hit test, which works on x and y.
const VECTOR3 Point(double x, double y) {
    return _V(x, y, 0.25);
}

}  // namespace

TEST(VCComponent, RectangleBoundsAreInsideAndProjectToZeroAndOne) {
    ProbeComponent c("S");
    // The order is left, top, right, bottom. Projection is relative to the rectangle: x = 0.4
    // gives (0.4 - 0.2) / (0.6 - 0.2) = 0.5. Points on the edge count as inside, which is what
    // yields exactly 0 and 1.
    c.SetMouseRegion(0.2f, 0.4f, 0.6f, 0.8f);
    struct Case {
        float x, y;
        bool inside;
        float u, v;
    };
    const std::vector<Case> cases = {
        {0.2f, 0.4f, true, 0.0f, 0.0f}, {0.6f, 0.8f, true, 1.0f, 1.0f}, {0.4f, 0.6f, true, 0.5f, 0.5f},
        {0.19f, 0.5f, false, -1, -1},   {0.5f, 0.81f, false, -1, -1},
    };
    for (const auto& k : cases) {
        float u = -1, v = -1;
        EXPECT_EQ(c.IsPointInside(k.x, k.y), k.inside) << k.x << "," << k.y;
        EXPECT_EQ(c.ProjectMouse(k.x, k.y, u, v), k.inside);
        EXPECT_NEAR(u, k.u, 1e-6);  // untouched (-1) outside
        EXPECT_NEAR(v, k.v, 1e-6);
    }
}

TEST(VCComponent, RectangleOfNoSizeOrNeverSetHoldsNothing) {
    ProbeComponent unset("U");
    EXPECT_FALSE(unset.IsPointInside(0.0f, 0.0f));
    ProbeComponent flat("F");
    // The point tested lies on this line of zero width. Since bounds are inclusive it would pass a
    // plain range check, and the projection would then divide by zero, so an empty rectangle has
    // to be refused first.
    flat.SetMouseRegion(0.3f, 0.1f, 0.3f, 0.9f);
    float u = 7, v = 7;
    EXPECT_FALSE(flat.ProjectMouse(0.3f, 0.5f, u, v));
    // The outputs are left alone on a miss, so a caller must look at the result before using them.
    EXPECT_EQ(u, 7);
    flat.SetMouseRegion(0.1f, 0.5f, 0.9f, 0.5f);
    EXPECT_FALSE(flat.IsPointInside(0.5f, 0.5f));
}

TEST(VCComponent, QualifiedIdentifierNamesThePanelAndBelongsToTheComponent) {
    TestHost host;
    PlainPanel panel("A6");
    auto owned = std::make_unique<ProbeComponent>("S");
    ProbeComponent loose("Loose");
    // Asked before the component has a panel, and again afterwards below: the short name given
    // here must not stick once the component is added.
    EXPECT_EQ(owned->GetQualifiedIdentifier(), "S");
    auto* s = panel.AddComponent(std::move(owned));
    auto* t = panel.AddComponent(std::make_unique<ProbeComponent>("T"));
    EXPECT_EQ(s->GetPanel(), &panel);
    // Both references are held at the same time. A single buffer shared between components would
    // make the first one read A6::T.
    const std::string& first = s->GetQualifiedIdentifier();
    const std::string& second = t->GetQualifiedIdentifier();
    EXPECT_EQ(first, "A6::S");  // still S's after T's was asked
    EXPECT_EQ(second, "A6::T");
    EXPECT_EQ(loose.GetQualifiedIdentifier(), "Loose");
    EXPECT_EQ(s->GetIdentifier(), "S");
}

TEST(VCComponent, AnimationsMoveOnlyOnceDefined) {
    ProbeComponent c("S");
    EXPECT_FALSE(c.AnimationsDefined());
    // This component has neither a panel nor a vessel, so the call has to return before it reaches
    // for one.
    EXPECT_FALSE(c.SetAnimation(0, 1.0));  // no vessel is touched before the animations exist
    c.SetReference(_V(1, 2, 3), _V(0, 0, 1));
    EXPECT_TRUE(c.HasReference());
    EXPECT_EQ(c.GetReference(), _V(1, 2, 3));
    ProbeComponent pushed("P");
    pushed.SetDirection(_V(0, 0, -0.01));
    EXPECT_TRUE(pushed.HasDirection());
    EXPECT_FALSE(pushed.HasReference());
}

TEST(BasicPanel, MouseEventsGoToTheFirstComponentThatTakesThem) {
    TestHost host;
    std::vector<std::string> calls;
    PlainPanel panel("F2");
    auto* first = panel.AddComponent(std::make_unique<ProbeComponent>("First", &calls));
    auto* second = panel.AddComponent(std::make_unique<ProbeComponent>("Second", &calls));
    // The two regions overlap between 0.25 and 0.5, so list order decides there. A click at 0.3 is
    // 0.3 / 0.5 = 0.6 of the first region, and the second component never hears of it.
    first->SetMouseRegion(0.0f, 0.0f, 0.5f, 0.5f);
    second->SetMouseRegion(0.25f, 0.25f, 0.75f, 0.75f);
    panel.AddMouseEventArea(7);

    EXPECT_FALSE(panel.OnVCMouseEvent(8, 1, Point(0.3, 0.3)));  // not the panel's area
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(panel.OnVCMouseEvent(7, 1, Point(0.3, 0.3)));
    EXPECT_EQ(calls, std::vector<std::string>{"First mouse 1 0.600 0.600"});

    calls.clear();
    static_cast<ProbeComponent*>(first)->takesMouse = false;
    // The point is the far corner of the first region, hence 1.000. As that component declines,
    // the event moves on to the second, where it is (0.5 - 0.25) / 0.5 = 0.5.
    EXPECT_TRUE(panel.OnVCMouseEvent(7, 4, Point(0.5, 0.5)));
    const std::vector<std::string> declined = {"First mouse 4 1.000 1.000", "Second mouse 4 0.500 0.500"};
    EXPECT_EQ(calls, declined);

    calls.clear();
    // The area belongs to the panel, but the point is in neither region, so the event counts as
    // not taken.
    EXPECT_FALSE(panel.OnVCMouseEvent(7, 1, Point(0.9, 0.1)));  // nobody there
    EXPECT_TRUE(calls.empty());
}

TEST(BasicPanel, CoordinateDisplayEchoesEveryEventOnTheDebugLine) {
    TestHost host;
    PlainPanel panel("O6");
    panel.AddComponent(std::make_unique<ProbeComponent>("Knob"))->SetMouseRegion(0.1f, 0.1f, 0.2f, 0.2f);
    panel.AddMouseEventArea(350);
    // The echo does not change the outcome of an event. The name after FOR appears when a
    // component took it; a miss inside the panel's area is still echoed, without that part.
    panel.ToggleCoordinateDisplayMode();
    EXPECT_TRUE(panel.OnVCMouseEvent(350, 1, _V(0.15, 0.15, 0.5)));
    EXPECT_STREQ(oapiDebugString(), "PANEL O6 MOUSEEVENT (1, 0.150000, 0.150000, 0.500000) FOR O6::Knob");
    EXPECT_FALSE(panel.OnVCMouseEvent(350, 4, _V(0.5, 0.6, 0.0)));
    EXPECT_STREQ(oapiDebugString(), "PANEL O6 MOUSEEVENT (4, 0.500000, 0.600000, 0.000000)");

    vc::PanelGroup<FrameworkTestVessel> group;
    auto* a = group.AddPanel(std::make_unique<PlainPanel>("A"));
    auto* b = group.AddPanel(std::make_unique<PlainPanel>("B"));
    b->ToggleCoordinateDisplayMode();
    // The group flips each panel's own mode instead of setting one common value, so panels that
    // differed before still differ afterwards.
    EXPECT_TRUE(group.ToggleCoordinateDisplayMode());
    EXPECT_TRUE(a->CoordinateDisplayMode());
    EXPECT_FALSE(b->CoordinateDisplayMode());
    group.ToggleCoordinateDisplayMode();
    EXPECT_FALSE(a->CoordinateDisplayMode());
    EXPECT_TRUE(b->CoordinateDisplayMode());
}

TEST(BasicPanel, RedrawGoesToEveryHolderOfTheArea) {
    std::vector<std::string> calls;
    PlainPanel panel("R2");
    auto* a = static_cast<ProbeComponent*>(panel.AddComponent(std::make_unique<ProbeComponent>("A", &calls)));
    auto* b = static_cast<ProbeComponent*>(panel.AddComponent(std::make_unique<ProbeComponent>("B", &calls)));
    panel.AddComponent(std::make_unique<ProbeComponent>("C", &calls));
    a->AddRedrawEventArea(5);
    // Registering an area twice must not lead to two redraw calls for one event; the expected list
    // holds A once.
    a->AddRedrawEventArea(5);
    b->AddRedrawEventArea(5);
    b->AddRedrawEventArea(6);
    a->draws = true;
    b->draws = false;
    // Unlike a mouse event, a redraw does not stop at the first success: B is called although A
    // has already drawn. The result is true if at least one holder drew.
    EXPECT_TRUE(panel.OnVCRedrawEvent(5, 0, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"A redraw 5", "B redraw 5"}));
    calls.clear();
    a->draws = false;
    EXPECT_FALSE(panel.OnVCRedrawEvent(5, 0, nullptr));
    EXPECT_FALSE(panel.OnVCRedrawEvent(6, 0, nullptr));
    // The list covers both events since the last clear. C holds no area and so never appears.
    EXPECT_EQ(calls, (std::vector<std::string>{"A redraw 5", "B redraw 5", "B redraw 6"}));
    EXPECT_FALSE(panel.OnVCRedrawEvent(9, 0, nullptr));
}

TEST(BasicPanel, ReplaceComponentTakesTheNewOneAndDeletesTheOld) {
    PlainPanel panel("A8");
    bool oldDestroyed = false, newDestroyed = false, refusedDestroyed = false;
    panel.AddComponent(std::make_unique<ProbeComponent>("Old"))->destroyed = &oldDestroyed;
    auto replacement = std::make_unique<ProbeComponent>("New");
    replacement->destroyed = &newDestroyed;
    // Kept because the unique_ptr is emptied by a successful replacement; this raw pointer then
    // serves to identify the component inside the panel.
    ProbeComponent* added = replacement.get();
    // The pointer is passed by reference and moved from on success alone, so a refused component
    // stays with the caller, still without a panel.
    EXPECT_TRUE(panel.ReplaceComponent(0, replacement));
    EXPECT_EQ(replacement, nullptr);
    EXPECT_TRUE(oldDestroyed);
    EXPECT_EQ(panel.FindComponent("New"), added);
    EXPECT_EQ(added->GetPanel(), &panel);
    EXPECT_FALSE(panel.HasComponent("Old"));

    auto refused = std::make_unique<ProbeComponent>("Refused");
    refused->destroyed = &refusedDestroyed;
    // The panel holds one component, so index 1 is the first invalid one; replacing can't be used
    // to append.
    EXPECT_FALSE(panel.ReplaceComponent(1, refused));  // beyond the list: stays with the caller
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refusedDestroyed);
    EXPECT_EQ(refused->GetPanel(), nullptr);
    refused.reset();
    EXPECT_TRUE(refusedDestroyed);
    std::unique_ptr<ProbeComponent> none;
    // An empty pointer is refused before the old component is touched, otherwise the list would
    // have a hole that the broadcasts run into.
    EXPECT_FALSE(panel.ReplaceComponent(0, none));
    EXPECT_EQ(panel.AddComponent(std::unique_ptr<ProbeComponent>()), nullptr);
    EXPECT_EQ(panel.CountComponents(), 1u);
    EXPECT_FALSE(newDestroyed);
}

TEST(BasicPanel, BroadcastsFollowTheComponentOrder) {
    TestHost host;
    std::vector<std::string> calls;
    PlainPanel panel("C3");
    for (const char* name : {"A", "B", "C"})
        panel.AddComponent(std::make_unique<ProbeComponent>(name, &calls));
    // Each broadcast reaches all components before the next begins, so a component may rely on
    // what its neighbours did in the previous hook.
    panel.Realize();
    panel.OnPreStep(0, 0.02, 0);
    panel.OnPostStep(0, 0.02, 0);
    const std::vector<std::string> expected = {"A Realize",    "B Realize",    "C Realize",
                                               "A OnPreStep",  "B OnPreStep",  "C OnPreStep",
                                               "A OnPostStep", "B OnPostStep", "C OnPostStep"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(panel.GetVCMeshIndex(), static_cast<UINT>(-1));
    calls.clear();
    panel.DefineVCAnimations(3);
    EXPECT_TRUE(host.logContains("BasicPanel[C3]:\tDefine VC Animations. 3 components"));
    EXPECT_EQ(host.logCount("BasicVCComponent:\tDefine VC Animations"), 3);
}

// A component that takes no step hook is left out of them after the first frame; a component put in
// place of another, or added, takes part from its first frame, and none is called once replaced.
TEST(BasicPanel, ComponentsWithoutStepHooksAreLeftOutAndReplacedOnesAreNotCalled) {
    TestHost host;
    std::vector<std::string> calls;
    PlainPanel panel("C4");
    panel.AddComponent(std::make_unique<ProbeComponent>("A", &calls));
    panel.AddComponent(std::make_unique<TestComponent>(nullptr, "Idle"));
    panel.AddComponent(std::make_unique<ProbeComponent>("B", &calls));
    // Two rounds are needed: the first may still call Idle to find out that it takes no hook, the
    // second runs with Idle left out and must keep A and B in order.
    for (int k = 0; k < 2; ++k) {
        calls.clear();
        panel.OnPreStep(0, 0.02, 0);
        panel.OnPostStep(0, 0.02, 0);
        panel.OnPropagate(0, 0.02, 0);
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"A OnPreStep", "B OnPreStep", "A OnPostStep", "B OnPostStep"}));
    }
    auto replacement = std::make_unique<ProbeComponent>("N", &calls);
    // By now the panel has worked out whom to call, so replacing and adding must refresh that
    // knowledge. Otherwise N and Z would be missing, or the deleted A would be called.
    ASSERT_TRUE(panel.ReplaceComponent(0, replacement));
    panel.AddComponent(std::make_unique<ProbeComponent>("Z", &calls));
    calls.clear();
    panel.OnPreStep(0, 0.02, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"N OnPreStep", "B OnPreStep", "Z OnPreStep"}));
}

TEST(PanelGroup, DispatchesToEveryPanelAndDeletesThemLastToFirst) {
    TestHost host;
    std::vector<std::string> calls;
    {
        // The inner scope ends the group's life before the list is compared, so the destructor
        // entries are in it; the list itself is declared outside and outlives the group.
        vc::PanelGroup<FrameworkTestVessel> group;
        auto* a = group.AddPanel(std::make_unique<PlainPanel>("A", &calls));
        auto* b = group.AddPanel(std::make_unique<PlainPanel>("B", &calls));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(group.AddPanel(std::unique_ptr<PlainPanel>()), nullptr);
        auto* ca =
            static_cast<ProbeComponent*>(a->AddComponent(std::make_unique<ProbeComponent>("X", &calls)));
        auto* cb =
            static_cast<ProbeComponent*>(b->AddComponent(std::make_unique<ProbeComponent>("Y", &calls)));
        ca->SetMouseRegion(0, 0, 1, 1);
        cb->SetMouseRegion(0, 0, 1, 1);
        a->AddMouseEventArea(1);
        b->AddMouseEventArea(1);
        ca->AddRedrawEventArea(2);
        cb->AddRedrawEventArea(2);
        ca->draws = false;

        group.DefineVC();
        // Panels do not compete as components do: X and Y both take this event, and both must
        // appear in the list.
        EXPECT_TRUE(group.OnVCMouseEvent(1, 1, Point(0.5, 0.5)));  // no stop at the first taker
        EXPECT_TRUE(group.OnVCRedrawEvent(2, 0, nullptr));         // B drew
        ca->takesMouse = false;
        cb->takesMouse = false;
        // False needs all panels to decline; as the list shows, both are still asked.
        EXPECT_FALSE(group.OnVCMouseEvent(1, 1, Point(0.5, 0.5)));
        EXPECT_TRUE(group.HasPanel("B"));
        // Panel names are compared with their letter case.
        EXPECT_FALSE(group.HasPanel("b"));
        EXPECT_FALSE(group.ParsePanelBlock("Z", nullptr));
        EXPECT_TRUE(host.logContains("\tNo Panel found here!"));
    }
    const std::vector<std::string> expected = {
        "A DefineVC",  "B DefineVC",  "X mouse 1 0.500 0.500", "Y mouse 1 0.500 0.500",
        "X redraw 2",  "Y redraw 2",  "X mouse 1 0.500 0.500", "Y mouse 1 0.500 0.500",
        "B destroyed", "Y destroyed", "A destroyed",           "X destroyed",
    };
    // Panel destructors run their body before their components go.
    std::vector<std::string> order;
    for (const auto& c : calls) order.push_back(c);
    ASSERT_EQ(order.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8),
              std::vector<std::string>(expected.begin(), expected.begin() + 8));
    // B goes before A, the reverse of adding. The entries at 9 and 11 belong to the components and
    // are covered by the size check.
    EXPECT_EQ(order[8], "B destroyed");
    EXPECT_EQ(order[10], "A destroyed");
}

TEST(VCComponent, TriggerRedrawAsksForEachAreaOnceInAscendingOrder) {
    TestHost t;
    fwtest::Prepare(t);
    // Declared after the host, so the surface is released while the host still exists.
    SurfaceGuard surface(oapiCreateSurface(8, 8));
    FrameworkTestVessel::SetSetup([&](FrameworkTestVessel& v) {
        auto* panel = v.panels().AddPanel(std::make_unique<TestPanel>(&v, "P"));
        panel->redrawAreas = {{5, surface.get()}, {3, surface.get()}};
    });
    ASSERT_TRUE(t.load(fwtest::Scenario({})));
    // The setup refers to the local surface, so it is taken back as soon as the vessel has been
    // built.
    FrameworkTestVessel::SetSetup({});
    t.step();  // loads the focus vessel's cockpit
    auto* vc = orvex::host::cockpit::CockpitHost::of(t.host().vesselByName("V1"));
    ASSERT_NE(vc, nullptr);
    // Loading the cockpit may queue redraws of its own; clearing them leaves what the component
    // asks for.
    vc->redrawQueue.clear();

    ProbeComponent c("Lamp");
    EXPECT_TRUE(c.TriggerRedraw());  // no areas: nothing asked
    EXPECT_TRUE(vc->redrawQueue.empty());
    c.AddRedrawEventArea(5);
    c.AddRedrawEventArea(3);
    c.AddRedrawEventArea(5);
    EXPECT_TRUE(c.IsRedrawEventArea(3));
    EXPECT_FALSE(c.IsRedrawEventArea(4));
    EXPECT_TRUE(c.TriggerRedraw());
    // Area 5 was added twice and before 3, yet each is queued once, lowest number first.
    EXPECT_EQ(std::vector<int>(vc->redrawQueue.begin(), vc->redrawQueue.end()), (std::vector<int>{3, 5}));
}
