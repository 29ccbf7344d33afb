// Mouse helpers for panel tests: find a component's mouse rectangle by probing its area, and move a
// switch or lever to a position by the clicks and drags a crew member would make.
#pragma once

#include <gtest/gtest.h>
#include <orvex/cockpit.h>
#include <vc/AtlantisVC.h>

#include <algorithm>
#include <functional>
#include <string>

namespace systems_test {

struct Box {
    float left = 2, top = 2, right = -1, bottom = -1;
    bool Empty() const { return left > right; }
    float U() const { return 0.5f * (left + right); }
    float V(float f = 0.5f) const { return top + f * (bottom - top); }
};

//! The mouse rectangle of a component, found by probing the area on a grid of the given steps.
inline Box RectOf(const vc::AtlantisVCComponent& c, int steps = 1000) {
    Box b;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const float u = static_cast<float>(i) / static_cast<float>(steps);
            const float v = static_cast<float>(j) / static_cast<float>(steps);
            if (!c.IsPointInside(u, v)) continue;
            b.left = std::min(b.left, u);
            b.right = std::max(b.right, u);
            b.top = std::min(b.top, v);
            b.bottom = std::max(b.bottom, v);
        }
    }
    return b;
}

//! Sends one mouse event at (u, v) of the panel's area; true when a component took it.
using MouseFn = std::function<bool(int event, float u, float v)>;

//! Moves a switch (one click per position) or a lever (pull, drag one step, let go) to a position.
inline void MoveTo(vc::BasicSwitch* c, const std::string& name, unsigned short position,
                   const MouseFn& mouse) {
    ASSERT_NE(c, nullptr) << name;
    const Box b = RectOf(*c);
    ASSERT_FALSE(b.Empty()) << name << " has no mouse rectangle";
    const bool lever = dynamic_cast<vc::LockableLever*>(c) != nullptr;
    for (int guard = 0; guard < 4 && c->GetPosition() != position; ++guard) {
        const bool up = c->GetPosition() < position;
        if (lever) {
            ASSERT_TRUE(mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V(0.5f)));
            ASSERT_TRUE(mouse(PANEL_MOUSE_LBPRESSED, b.U(), b.V(up ? 0.25f : 0.75f)));
            ASSERT_TRUE(mouse(PANEL_MOUSE_LBUP, b.U(), b.V(up ? 0.25f : 0.75f)));
        } else {
            ASSERT_TRUE(mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V(up ? 0.2f : 0.8f)));
        }
    }
    ASSERT_EQ(c->GetPosition(), position) << name;
}

}  // namespace systems_test
