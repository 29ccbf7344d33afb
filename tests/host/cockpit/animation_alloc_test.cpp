// Setting an animation state touches no heap: the crawler and the pad set theirs every frame.
#include <gtest/gtest.h>
#include <orvex/host.h>

#include <vector>

#include "cockpit/animation.h"
#include "testing/alloc_counter.h"

namespace {

using orvex::host::cockpit::AnimationSet;

TEST(AnimationAllocations, SettingStatesAllocatesNothing) {
    AnimationSet set;
    // Point lists shared by several components, a parent chain, and a mesh-group component.
    std::vector<VECTOR3> wheels(64, _V(1, 0, 0)), body(16, _V(0, 1, 0));
    UINT groups[2] = {1, 2};
    MGROUP_ROTATE spin(LOCALVERTEXLIST, reinterpret_cast<UINT*>(wheels.data()), 64, _V(0, 0, 0), _V(1, 0, 0),
                       float(PI2));
    MGROUP_TRANSLATE jack(LOCALVERTEXLIST, reinterpret_cast<UINT*>(wheels.data()), 64, _V(0, 1, 0));
    MGROUP_SCALE grow(LOCALVERTEXLIST, reinterpret_cast<UINT*>(body.data()), 16, _V(0, 0, 0), _V(2, 2, 2));
    MGROUP_ROTATE door(0, groups, 2, _V(0, 0, 0), _V(0, 1, 0), float(PI05));
    const UINT a = set.create(0.0), b = set.create(0.5), c = set.create(0.0);
    const char* error = "";
    ANIMATIONCOMPONENT_HANDLE parent = set.addComponent(b, 0, 1, &jack, nullptr, error);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(set.addComponent(a, 0, 1, &spin, parent, error), nullptr);
    ASSERT_NE(set.addComponent(c, 0, 1, &grow, parent, error), nullptr);
    ASSERT_NE(set.addComponent(c, 0, 1, &door, nullptr, error), nullptr);
    set.set(a, 0.1);  // the first application after a change of components may group them
    const orvex::testing::AllocationScope scope;
    for (int frame = 0; frame < 100; ++frame) {
        set.set(a, frame * 0.01);
        set.set(b, 1.0 - frame * 0.01);
        set.set(c, 0.5);
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
