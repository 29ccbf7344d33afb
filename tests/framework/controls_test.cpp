/*
 * Tests the panel controls: switches, lockable levers, a switch cover and a rotary selector. Each
 * is built with a null vessel, so the checks look at the position it takes, whether it accepts a
 * mouse event, and the lines it drives in a shared test bundle. Input arrives as a mouse event, as
 * a line of saved text or as a direct call, and the result shows in GetPosition, GetStateString
 * and on connected lines. Realize writes the starting position to the outputs, so it comes before
 * a check of lines that no move has touched yet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestVessel.h"
#include "WithLines.h"
#include "vc/RotarySwitches.h"
#include "vc/Switches.h"

namespace {

using Switch2 = vc::StdSwitch2T<FrameworkTestVessel>;
using Switch3 = vc::StdSwitch3T<FrameworkTestVessel>;
using Lever2 = vc::LockableLever2T<FrameworkTestVessel>;
using Lever3 = vc::LockableLever3T<FrameworkTestVessel>;
using Cover = vc::StandardSwitchCoverT<FrameworkTestVessel>;
using Rotary = vc::RotaryDemuxSwitchT<FrameworkTestVessel>;

//! Controls without a vessel: their logic and lines, no animations.
using Controls = WithLines;

}  // namespace

TEST_F(Controls, SwitchMovesOnePositionPerClickOnTheUpperOrLowerBand) {
    // The rows are replayed in order on one switch that starts at the centre, so `position` is the
    // result of every click up to that row. A row inserted in the middle changes what the later
    // ones must expect.
    struct Click {
        int event;
        float v;
        bool taken;
        unsigned short position;
    };
    const std::vector<Click> clicks = {
        {kDown, 0.3f, true, 2},  // upper band: up
        {kDown, 0.3f, true, 2},  // already at the top: taken, no move
        {kDown, 0.7f, true, 1},  // lower band: down
        {kDown, 0.7f, true, 0},
        {kDown, 0.7f, true, 0},   // at the bottom: still taken
        {kDown, 0.5f, false, 0},  // middle band: not taken
        {kDown, 0.4f, false, 0},  // band edges belong to the middle
        {kDown, 0.6f, false, 0},
        {kUp, 0.3f, false, 0},  // a release means nothing to a switch without springs
        {kHeld, 0.3f, false, 0},
    };
    Switch3 s(nullptr, "S");
    ASSERT_EQ(s.GetPosition(), 1);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(s.OnMouseEvent(clicks[i].event, 0.5f, clicks[i].v), clicks[i].taken) << "click " << i;
        EXPECT_EQ(s.GetPosition(), clicks[i].position) << "click " << i;
    }

    // A horizontal switch looks at u instead.
    Switch2 h(nullptr, "H");
    h.SetOrientation(true);
    // u = 0.1 lies in the band that moves up, while v = 0.9 would move down and leave the switch
    // at 0. Position 1 therefore shows that u was used.
    EXPECT_TRUE(h.OnMouseEvent(kDown, 0.1f, 0.9f));
    EXPECT_EQ(h.GetPosition(), 1);
}

TEST_F(Controls, SpringLoadedSwitchReturnsOnRelease) {
    Switch3 s(nullptr, "RCS");
    s.SetSpringLoadedToCenter(true);
    EXPECT_TRUE(s.OnMouseEvent(kDown, 0.5f, 0.2f));
    EXPECT_EQ(s.GetPosition(), 2);
    // The release springs the switch from 2 back to 1. The debug text names the direction of this
    // return, so it says down although the click went up.
    EXPECT_TRUE(s.OnMouseEvent(kUp, 0.5f, 0.2f));
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_STREQ(oapiDebugString(), "Moving RCS down");
    EXPECT_TRUE(s.OnMouseEvent(kUp, 0.5f, 0.2f));  // at the centre: taken, no move
    EXPECT_EQ(s.GetPosition(), 1);

    EXPECT_TRUE(s.OnMouseEvent(kDown, 0.5f, 0.8f));
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_TRUE(s.OnMouseEvent(kUp, 0.5f, 0.9f));
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_STREQ(oapiDebugString(), "Moving RCS up");

    // Released in the middle band it stays where it is.
    s.OnMouseEvent(kDown, 0.5f, 0.2f);
    EXPECT_FALSE(s.OnMouseEvent(kUp, 0.5f, 0.5f));
    EXPECT_EQ(s.GetPosition(), 2);

    // With two positions the centre is position 0, so position 1 springs back.
    Switch2 two(nullptr, "TWO");
    two.SetSpringLoadedToCenter(true);
    two.OnMouseEvent(kDown, 0.5f, 0.1f);
    EXPECT_EQ(two.GetPosition(), 1);
    two.OnMouseEvent(kUp, 0.5f, 0.1f);
    EXPECT_EQ(two.GetPosition(), 0);

    // Set-up calls for positions that do not exist change nothing.
    Switch2 odd(nullptr, "ODD");
    // The positions here are 0 and 1, so a spring on position 2 is refused.
    odd.SetSpringLoaded(true, 2);
    EXPECT_FALSE(odd.IsSpringLoaded());
    odd.SetSpringLoaded(false, 1);
    EXPECT_FALSE(odd.IsSpringLoaded());
}

TEST_F(Controls, SwitchStateIsItsLabelOrItsNumberInBrackets) {
    Switch3 s(nullptr, "S");
    s.SetLabel(0, "DOWN");
    s.SetLabel(2, "UP");
    s.SetLabel(3, "NOWHERE");  // ignored
    char buffer[255];
    // Position 1 has no label, so its number is written instead.
    ASSERT_TRUE(s.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "[1]");
    s.SetInitialPosition(2);
    ASSERT_TRUE(s.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "UP");
    s.SetInitialPosition(3);  // beyond the count: ignored
    EXPECT_EQ(s.GetPosition(), 2);

    struct Case {
        const char* text;
        bool accepted;
        unsigned short position;
    };
    // The cases share one switch, which starts at 2, and a refused text leaves it where the last
    // accepted one put it. Labels must match exactly, including case and trailing spaces. Numbers
    // must be below 3, but the closing bracket may be missing, as "[2" shows.
    const std::vector<Case> cases = {
        {"[0]", true, 0},    {"UP", true, 2},   {"[1]", true, 1},      {"up", false, 1},
        {"DOWN ", false, 1}, {"[3]", false, 1}, {"[99999]", false, 1}, {"[]", false, 1},
        {"[x]", false, 1},   {"", false, 1},    {"[2", true, 2},       {"DOWN", true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.OnParseLine(c.text), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(s.GetPosition(), c.position) << '"' << c.text << '"';
    }

    // Spring-loaded switches save nothing.
    Switch3 sprung(nullptr, "SPRUNG");
    sprung.SetSpringLoaded(true, 2);
    EXPECT_FALSE(sprung.GetStateString(sizeof buffer, buffer));
}

TEST_F(Controls, ThreeWayOutputsFollowThePosition) {
    Switch3 s(nullptr, "S");
    // Output 1 belongs to position 0 and output 2 to position 2; the centre sets neither.
    EXPECT_TRUE(s.ConnectPort(1, bundle_, 0));
    EXPECT_TRUE(s.ConnectPort(2, bundle_, 1));
    EXPECT_FALSE(s.ConnectPort(3, bundle_, 2));
    s.Realize();  // centre: both reset
    EXPECT_EQ(Lines(3), (std::vector<bool>{false, false, false}));
    // After Realize a parsed position reaches the lines at once, with no second Realize.
    s.OnParseLine("[0]");
    EXPECT_EQ(Lines(2), (std::vector<bool>{true, false}));
    s.OnPositionUp();
    s.OnPositionUp();
    EXPECT_EQ(Lines(2), (std::vector<bool>{false, true}));

    // Output positions can be moved; other output numbers are refused.
    Switch3 moved(nullptr, "M");
    moved.ConnectPort(1, bundle_, 4);
    moved.ConnectPort(2, bundle_, 5);
    EXPECT_TRUE(moved.SetOutputPosition(1, 1));
    EXPECT_FALSE(moved.SetOutputPosition(0, 3));
    moved.Realize();
    EXPECT_TRUE(Line(4));
    EXPECT_FALSE(Line(5));

    Switch2 two(nullptr, "T");
    EXPECT_FALSE(two.ConnectPort(2, bundle_, 6));
    two.ConnectPort(1, bundle_, 6);
    two.Realize();
    EXPECT_FALSE(Line(6));
    two.OnPositionUp();
    EXPECT_TRUE(Line(6));
    // The output now belongs to position 0 while the switch is still at 1, so Realize has to drop
    // the line the move had set.
    two.SetOutputPosition(0);
    two.Realize();
    EXPECT_FALSE(Line(6));
}

TEST_F(Controls, LeverMustBePulledThenDragged) {
    Lever3 lever(nullptr, "L");
    lever.ConnectPort(1, bundle_, 0);
    lever.ConnectPort(2, bundle_, 1);
    // Each row starts from what the row before left, including the pull and the point the drag is
    // measured from. The pull is taken at v = 0.5, which a switch ignores: what counts for the
    // lever is how far v moves, and even a long move gives one position.
    struct Step {
        int event;
        float v;
        bool taken;
        bool pulled;
        unsigned short position;
    };
    const std::vector<Step> steps = {
        {kHeld, 0.5f, false, false, 1},  // dragging a lever that is not pulled does nothing
        {kDown, 0.5f, true, true, 1},    // pull
        {kDown, 0.5f, false, true, 1},   // already pulled
        {kHeld, 0.65f, true, true, 1},   // 0.15: not far enough
        {kHeld, 0.75f, true, true, 0},   // 0.25 down: one position, the drag restarts here
        {kHeld, 0.9f, true, true, 0},    // 0.15 from the new start, and at the bottom anyway
        {kHeld, 0.5f, true, true, 1},    // 0.4 up: one position
        {kHeld, 0.25f, true, true, 2},  {kHeld, 0.005f, true, false, 2},  // to the edge: let go
        {kHeld, 0.5f, false, false, 2}, {kDown, 0.4f, true, true, 2},
        {kUp, 0.4f, true, false, 2},  // release
        {kUp, 0.4f, false, false, 2},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(lever.OnMouseEvent(steps[i].event, 0.5f, steps[i].v), steps[i].taken) << "step " << i;
        EXPECT_EQ(lever.IsPulled(), steps[i].pulled) << "step " << i;
        EXPECT_EQ(lever.GetPosition(), steps[i].position) << "step " << i;
    }
    // Realize was not called on this lever: the drag itself wrote the lines.
    EXPECT_EQ(Lines(2), (std::vector<bool>{false, true}));

    Lever2 two(nullptr, "L2");
    two.ConnectPort(1, bundle_, 2);
    two.Realize();
    EXPECT_FALSE(Line(2));
    two.OnParseLine("[1]");
    EXPECT_TRUE(Line(2));
}

TEST_F(Controls, CoverTogglesAndTakesTheRectangleOfItsPosition) {
    Cover cover(nullptr, "COVER");
    cover.SetMouseRegion(0, 0.0f, 0.0f, 0.2f, 0.2f);
    cover.SetMouseRegion(1, 0.5f, 0.5f, 0.9f, 0.9f);
    cover.SetMouseRegion(2, 0.0f, 0.0f, 1.0f, 1.0f);  // no such position: ignored
    // Puts the rectangle of position 0 in force; later toggles change rectangles by themselves.
    cover.OnPositionChange(0);
    EXPECT_TRUE(cover.IsPointInside(0.1f, 0.1f));
    EXPECT_FALSE(cover.OnMouseEvent(kUp, 0.5f, 0.5f));
    // The point lies outside the current rectangle of 0 to 0.2, yet the cover toggles.
    // OnMouseEvent does not test the point; that is the separate job of IsPointInside.
    EXPECT_TRUE(cover.OnMouseEvent(kDown, 0.5f, 0.5f));
    EXPECT_EQ(cover.GetPosition(), 1);
    EXPECT_FALSE(cover.IsPointInside(0.1f, 0.1f));
    EXPECT_TRUE(cover.IsPointInside(0.7f, 0.7f));
    EXPECT_TRUE(cover.OnMouseEvent(kDown, 0.5f, 0.5f));
    EXPECT_EQ(cover.GetPosition(), 0);
    EXPECT_TRUE(cover.IsPointInside(0.1f, 0.1f));
    char buffer[255];
    ASSERT_TRUE(cover.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "[0]");
}

TEST_F(Controls, RotarySwitchTurnsTowardsTheSideOfThePointerClicked) {
    // Sides are measured from the line through the centre (0.5, 0.5) along the pointer, so they
    // turn with the starting position. In the 0.05 row the pointer is 30° from the vertical and
    // the click 0.02 below the centre, which puts it 0.02 · sin 30° = 0.01 off the line: too close
    // to choose a side.
    struct Case {
        const char* name;
        unsigned short start;
        bool wrap;
        float u, v;
        bool taken;
        unsigned short position;
    };
    // Four positions over 90°: position p points at 30° · p.
    const std::vector<Case> cases = {
        {"left of the pointer at the first position", 0, false, 0.2f, 0.5f, true, 0},
        {"left of the pointer, wrapping", 0, true, 0.2f, 0.5f, true, 3},
        {"right of the pointer", 0, false, 0.8f, 0.5f, true, 1},
        {"within 0.05 of the pointer line", 1, false, 0.5f, 0.52f, false, 1},
        {"right at the last position", 3, false, 0.5f, 0.8f, true, 3},
        {"right at the last position, wrapping", 3, true, 0.9f, 0.9f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rotary r(nullptr, "R", 4);
        r.SetRotationRange(90.0f);
        r.SetWraparound(c.wrap);
        r.OnParseLine(("[" + std::to_string(c.start) + "]").c_str());
        EXPECT_EQ(r.OnMouseEvent(kDown, c.u, c.v), c.taken);
        EXPECT_EQ(r.GetPosition(), c.position);
    }
    Rotary r(nullptr, "R", 4);
    r.SetRotationRange(90.0f);
    r.Realize();
    EXPECT_FALSE(r.OnMouseEvent(kUp, 0.8f, 0.5f));
    r.OnMouseEvent(kDown, 0.8f, 0.5f);
    // The angle is the one before the move, 0° for position 0. The second number is 0.5 − 0.8 =
    // −0.3, negative to the right of the pointer.
    EXPECT_STREQ(oapiDebugString(), "Angle: 0.000000 cp: -0.300000");
}

TEST_F(Controls, RotaryPositionComesFromTheScenarioOrTheInitialStateAndReachesTheOutputsAtRealize) {
    Rotary r(nullptr, "SEL", 5);
    // Output i belongs to position i, so one line at a time is set.
    for (unsigned short i = 0; i < 5; ++i) EXPECT_TRUE(r.ConnectOutputSignal(i, bundle_, i));
    EXPECT_FALSE(r.ConnectOutputSignal(5, bundle_, 5));
    r.SetLabel(2, "AUTO");
    EXPECT_FALSE(r.IsPositionSet());
    char buffer[255];
    EXPECT_FALSE(r.GetStateString(sizeof buffer, buffer));  // nothing to save while unset

    EXPECT_TRUE(r.OnParseLine("AUTO"));
    EXPECT_EQ(r.GetPosition(), 2);
    EXPECT_EQ(Lines(5), std::vector<bool>(5, false));  // silent until Realize
    r.SetInitialAnimState(1.0);                        // the position is set: only the state is kept
    EXPECT_EQ(r.GetPosition(), 2);
    r.Realize();
    EXPECT_EQ(Lines(5), (std::vector<bool>{false, false, true, false, false}));
    r.OnRotateRight();
    EXPECT_EQ(Lines(5), (std::vector<bool>{false, false, false, true, false}));
    ASSERT_TRUE(r.GetStateString(sizeof buffer, buffer));
    EXPECT_STREQ(buffer, "[3]");

    // Out-of-range or unknown texts are refused; n itself would mean "unset".
    EXPECT_FALSE(r.OnParseLine("[5]"));
    EXPECT_FALSE(r.OnParseLine("auto"));
    EXPECT_EQ(r.GetPosition(), 3);

    Rotary fresh(nullptr, "F", 5);
    // An unset switch derives its position from the state: 0.5 · (5 − 1) = 2.
    fresh.SetInitialAnimState(0.5);
    EXPECT_EQ(fresh.GetPosition(), 2);
    Rotary unset(nullptr, "U", 5);
    // With neither a parsed text nor an initial state, Realize falls back to position 0.
    unset.Realize();
    EXPECT_EQ(unset.GetPosition(), 0);
}
