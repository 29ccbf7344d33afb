#include "cockpit/animation.h"

#include <gtest/gtest.h>
#include <orvex/host.h>

#include <cmath>
#include <functional>

namespace {

using orvex::host::cockpit::AnimationSet;

void expectNear(const VECTOR3& a, const VECTOR3& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Animations, ChildTranslationFollowsItsParentRotation) {
    AnimationSet set;
    // A lever: a rotation of a one-point list about z through the origin by 90 degrees, and its
    // child, a translation of a tip point by (1, 0, 0).
    VECTOR3 pivotNode[1] = {_V(0, 0, 0)};
    VECTOR3 tip[2] = {_V(2, 0, 0), _V(2, 0, 5)};
    MGROUP_ROTATE rot(LOCALVERTEXLIST, MAKEGROUPARRAY(pivotNode), 1, _V(0, 0, 0), _V(0, 0, 2), float(PI05));
    MGROUP_TRANSLATE pull(LOCALVERTEXLIST, MAKEGROUPARRAY(tip), 2, _V(1, 0, 0));
    const UINT swing = set.create(0.0);
    const UINT slide = set.create(0.0);
    const char* error = "";
    ANIMATIONCOMPONENT_HANDLE parent = set.addComponent(swing, 0, 1, &rot, nullptr, error);
    ASSERT_NE(parent, nullptr) << error;
    ASSERT_NE(set.addComponent(slide, 0, 1, &pull, parent, error), nullptr) << error;

    set.set(slide, 1.0);  // pulled out along x
    expectNear(tip[0], _V(3, 0, 0));
    set.set(swing, 1.0);  // the pulled tip swings with the lever: x -> y (unnormalised axis taken as unit)
    expectNear(tip[0], _V(0, 3, 0));
    expectNear(tip[1], _V(0, 3, 5));
    set.set(slide, 0.5);  // the child's shift is along the turned x axis
    expectNear(tip[0], _V(0, 2.5, 0));
    set.set(swing, 0.0);
    set.set(slide, 0.0);
    expectNear(tip[0], _V(2, 0, 0));
    EXPECT_DOUBLE_EQ(set.get(swing), 0.0);
}

TEST(Animations, StateRangesAndInitialStatesDecideTheMotion) {
    AnimationSet set;
    VECTOR3 p[1] = {_V(0, 0, 0)};
    MGROUP_TRANSLATE first(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(0, 1, 0));
    // Drawn as modelled at state 0.5: the component over 0 .. 0.4 is complete there.
    const UINT a = set.create(0.5);
    const char* error = "";
    ASSERT_NE(set.addComponent(a, 0.0, 0.4, &first, nullptr, error), nullptr);
    set.set(a, 0.5);
    expectNear(p[0], _V(0, 0, 0));
    set.set(a, 0.2);  // half-way back along its range
    expectNear(p[0], _V(0, -0.5, 0));
    set.set(a, 0.0);
    expectNear(p[0], _V(0, -1, 0));
    set.set(a, 1.0);  // beyond the range: no further motion
    expectNear(p[0], _V(0, 0, 0));
}

TEST(Animations, ARotationCentreChangedAfterCreationIsUsed) {
    AnimationSet set;
    VECTOR3 p[1] = {_V(1, 0, 0)};
    MGROUP_ROTATE wheel(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(0, 0, 0), _V(0, 0, 1), float(PI));
    const UINT a = set.create(0.0);
    const char* error = "";
    ASSERT_NE(set.addComponent(a, 0, 1, &wheel, nullptr, error), nullptr);
    set.set(a, 1.0);
    expectNear(p[0], _V(-1, 0, 0));
    wheel.ref = _V(2, 0, 0);  // the module moves the axle
    set.set(a, 1.0);
    expectNear(p[0], _V(3, 0, 0));
}

TEST(Animations, ScalingGrowsAboutItsReference) {
    AnimationSet set;
    VECTOR3 p[1] = {_V(3, 1, 1)};
    MGROUP_SCALE grow(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(1, 1, 1), _V(3, 1, 0.5));
    const UINT a = set.create(0.0);
    const char* error = "";
    ASSERT_NE(set.addComponent(a, 0, 1, &grow, nullptr, error), nullptr);
    set.set(a, 1.0);
    expectNear(p[0], _V(7, 1, 1));
    set.set(a, 0.5);
    expectNear(p[0], _V(5, 1, 1));
}

TEST(Animations, MeshGroupPointsAreComputedOnRequest) {
    AnimationSet set;
    UINT groups[2] = {4, 5};
    MGROUP_ROTATE door(0, groups, 2, _V(0, 0, 0), _V(1, 0, 0), float(PI05));
    const UINT a = set.create(0.0);
    const char* error = "";
    ANIMATIONCOMPONENT_HANDLE c = set.addComponent(a, 0, 1, &door, nullptr, error);
    ASSERT_NE(c, nullptr);
    set.set(a, 1.0);
    // About +x by 90 degrees: y goes to z.
    expectNear(set.transformPoint(c, _V(0, 1, 0)), _V(0, 0, 1));
}

TEST(Animations, UnknownIdsAndParentsAreRefused) {
    AnimationSet set;
    VECTOR3 p[1] = {_V(1, 2, 3)};
    MGROUP_TRANSLATE t(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(1, 0, 0));
    const char* error = "";
    EXPECT_EQ(set.addComponent(7, 0, 1, &t, nullptr, error), nullptr);
    EXPECT_STREQ(error, "unknown animation");
    const UINT a = set.create(0.0);
    EXPECT_EQ(set.addComponent(a, 0, 1, nullptr, nullptr, error), nullptr);
    int notAComponent = 0;
    EXPECT_EQ(
        set.addComponent(a, 0, 1, &t, reinterpret_cast<ANIMATIONCOMPONENT_HANDLE>(&notAComponent), error),
        nullptr);
    EXPECT_STREQ(error, "unknown parent component");
    EXPECT_FALSE(set.set(a + 1, 1.0));
    EXPECT_EQ(set.get(a + 1), -1.0);
    ANIMATIONCOMPONENT_HANDLE c = set.addComponent(a, 0, 1, &t, nullptr, error);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(set.removeComponent(a + 1, c));
    set.set(a, 1.0);
    expectNear(p[0], _V(2, 2, 3));
    // Deleting the animation puts the points back as modelled.
    EXPECT_TRUE(set.remove(a));
    expectNear(p[0], _V(1, 2, 3));
    EXPECT_FALSE(set.remove(a));
}

TEST(Animations, RemovedAndClearedIdsStayUnknownWhileTheOthersKeepTheirStates) {
    AnimationSet set;
    const UINT a = set.create(0.1), b = set.create(0.2), c = set.create(0.3);
    ASSERT_TRUE(set.set(c, 0.9));
    ASSERT_TRUE(set.remove(b));
    const UINT d = set.create(0.4);  // ids are not reused
    struct Case {
        UINT id;
        bool known;
        double state;
    };
    auto expectStates = [&set](std::initializer_list<Case> cases, const char* when) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << when << ", id " << k.id);
            EXPECT_EQ(set.exists(k.id), k.known);
            EXPECT_EQ(set.find(k.id) != nullptr, k.known);
            EXPECT_EQ(set.get(k.id), k.state);
            EXPECT_EQ(set.set(k.id, k.state), k.known);
        }
    };
    EXPECT_NE(d, b);
    expectStates({{a, true, 0.1}, {b, false, -1.0}, {c, true, 0.9}, {d, true, 0.4}, {d + 1, false, -1.0}},
                 "after a removal");
    set.clear();
    const UINT e = set.create(0.5);
    expectStates({{a, false, -1.0}, {c, false, -1.0}, {d, false, -1.0}, {e, true, 0.5}}, "after clearing");
    EXPECT_EQ(set.count(), 1u);
}

TEST(Animations, AComponentAddedAfterStatesWereSetJoinsItsPointList) {
    AnimationSet set;
    VECTOR3 p[2] = {_V(1, 0, 0), _V(0, 1, 0)};
    MGROUP_TRANSLATE up(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 2, _V(0, 0, 1));
    MGROUP_ROTATE turn(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 2, _V(0, 0, 0), _V(0, 0, 1), float(PI05));
    const UINT lift = set.create(0.0), swing = set.create(0.0);
    const char* error = "";
    ASSERT_NE(set.addComponent(lift, 0, 1, &up, nullptr, error), nullptr);
    set.set(lift, 1.0);
    expectNear(p[0], _V(1, 0, 1));
    // The list is moved by both now, in creation order: up, then the quarter turn about z.
    ASSERT_NE(set.addComponent(swing, 0, 1, &turn, nullptr, error), nullptr);
    set.set(swing, 1.0);
    expectNear(p[0], _V(0, 1, 1));
    expectNear(p[1], _V(-1, 0, 1));
    set.set(lift, 0.5);
    expectNear(p[0], _V(0, 1, 0.5));
}

TEST(Animations, ARemovedComponentNoLongerMovesItsPointList) {
    AnimationSet set;
    VECTOR3 p[1] = {_V(0, 0, 0)};
    MGROUP_TRANSLATE east(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(1, 0, 0));
    MGROUP_TRANSLATE north(LOCALVERTEXLIST, MAKEGROUPARRAY(p), 1, _V(0, 0, 1));
    const UINT a = set.create(0.0), b = set.create(0.0);
    const char* error = "";
    ASSERT_NE(set.addComponent(a, 0, 1, &east, nullptr, error), nullptr);
    ANIMATIONCOMPONENT_HANDLE nc = set.addComponent(b, 0, 1, &north, nullptr, error);
    ASSERT_NE(nc, nullptr);
    set.set(a, 1.0);
    set.set(b, 1.0);
    expectNear(p[0], _V(1, 0, 1));
    ASSERT_TRUE(set.removeComponent(b, nc));
    set.set(a, 1.0);
    expectNear(p[0], _V(1, 0, 0));
    // With its last component gone the list is the module's alone again.
    p[0] = _V(7, 7, 7);
    EXPECT_TRUE(set.remove(a));
    set.set(b, 0.0);
    expectNear(p[0], _V(0, 0, 0));  // put back as modelled when its animation went
    p[0] = _V(7, 7, 7);
    set.set(b, 1.0);
    expectNear(p[0], _V(7, 7, 7));
}

TEST(Animations, SettingAStateMovesTheListsItsAnimationOrAnAncestorsMoves) {
    AnimationSet set;
    VECTOR3 arm[1] = {_V(1, 0, 0)}, hand[1] = {_V(2, 0, 0)}, other[1] = {_V(5, 5, 5)};
    MGROUP_ROTATE shoulder(LOCALVERTEXLIST, MAKEGROUPARRAY(arm), 1, _V(0, 0, 0), _V(0, 0, 1), float(PI05));
    MGROUP_TRANSLATE wrist(LOCALVERTEXLIST, MAKEGROUPARRAY(hand), 1, _V(0, 0, 1));
    MGROUP_TRANSLATE elsewhere(LOCALVERTEXLIST, MAKEGROUPARRAY(other), 1, _V(1, 0, 0));
    const UINT a = set.create(0.0), b = set.create(0.0), c = set.create(0.0);
    const char* error = "";
    ANIMATIONCOMPONENT_HANDLE sc = set.addComponent(a, 0, 1, &shoulder, nullptr, error);
    ASSERT_NE(sc, nullptr);
    ASSERT_NE(set.addComponent(b, 0, 1, &wrist, sc, error), nullptr);
    ASSERT_NE(set.addComponent(c, 0, 1, &elsewhere, nullptr, error), nullptr);
    other[0] = _V(9, 9, 9);  // a list the module wrote over: only its own animation rewrites it
    set.set(a, 1.0);
    expectNear(arm[0], _V(0, 1, 0));
    expectNear(hand[0], _V(0, 2, 0));  // the child's list turns with its parent
    expectNear(other[0], _V(9, 9, 9));
    set.set(c, 1.0);
    expectNear(other[0], _V(6, 5, 5));
}

// A module keeps changes() and skips re-checking the states while it stands; a state moved or an
// animation come or gone without a new value would leave the module's animations stale.
TEST(Animations, TheChangeValueMovesWithEveryNewStateAndEveryAnimationComingOrGoing) {
    AnimationSet set;
    const UINT a = set.create(0.25), b = set.create(0.5);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    } const cases[] = {
        {"the same state again", [&] { set.set(a, 0.25); }, false},
        {"a new state", [&] { set.set(a, 0.75); }, true},
        {"another animation's new state", [&] { set.set(b, 0.0); }, true},
        {"NaN", [&] { set.set(b, std::nan("")); }, true},
        {"NaN again", [&] { set.set(b, std::nan("")); }, true},
        {"an unknown id", [&] { set.set(b + 7, 0.1); }, false},
        {"a new animation", [&] { set.create(0.0); }, true},
        {"a removed animation", [&] { set.remove(a); }, true},
        {"clearing", [&] { set.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long long before = set.changes();
        c.act();
        EXPECT_EQ(set.changes() != before, c.changes);
    }
}

// A value kept from one set must not be taken for another's: not for a set made later, nor for the
// one a set's animations were moved out of.
TEST(Animations, NoOtherSetShowsTheChangeValueOfASet) {
    AnimationSet first;
    first.create(0.0);
    const unsigned long long kept = first.changes();
    AnimationSet later;
    EXPECT_NE(later.changes(), kept);
    AnimationSet moved(std::move(first));
    EXPECT_EQ(moved.changes(), kept);  // the same animations at the same states
    EXPECT_NE(first.changes(), kept);
    later = std::move(moved);
    EXPECT_EQ(later.changes(), kept);
    EXPECT_NE(moved.changes(), kept);
}

}  // namespace
