// The old-style panels' callbacks: each reaches the four panels in its own order, scenario lines stop
// at the first panel that takes them, mouse and redraw events go by area to the one panel that owns
// it, and an empty slot is skipped while the areas it owns are still answered (false). The vessel
// side: its lines, frames, clicks and redraws reach the panels in those slots.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SystemsFixture.h"
#include "core/files.h"
#include "panels/OldStylePanels.h"

namespace systems_test {
namespace {

using Calls = std::vector<std::string>;  //!< "<call> <panel>" in call order

//! A panel that notes every call; it takes the lines that start with its name and answers its areas.
class ProbePanel : public OldStylePanel {
  public:
    ProbePanel(std::string name, Calls& calls) : name_(std::move(name)), calls_(calls) {}
    ~ProbePanel() override { Note("delete"); }
    void DefineVCAnimations(UINT) override { Note("animations"); }
    void RegisterVC() override { Note("register"); }
    void UpdateVC() override { Note("update"); }
    bool OnVCMouseEvent(int id, int, const VECTOR3&) override {
        Note("mouse " + std::to_string(id));
        return true;
    }
    bool OnVCRedrawEvent(int id, int, SURFHANDLE) override {
        Note("redraw " + std::to_string(id));
        return true;
    }
    void OnPostStep(double, double) override { Note("post-step"); }
    bool OnParseLine(const char* line) override {
        Note("parse");
        return std::string(line).rfind(name_, 0) == 0;
    }
    void OnSaveState(FILEHANDLE) const override { Note("save"); }

  private:
    void Note(const std::string& call) const { calls_.push_back(call + " " + name_); }
    std::string name_;
    Calls& calls_;
};

constexpr const char* kNames[OldStylePanels::SLOTS] = {"PLB", "A4", "C2", "O3"};

class OldStylePanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int s = 0; s < OldStylePanels::SLOTS; ++s)
            panels.Add(static_cast<OldStylePanels::Slot>(s), std::make_unique<ProbePanel>(kNames[s], calls));
    }
    //! The calls since the last look.
    Calls Take() {
        Calls taken;
        taken.swap(calls);
        return taken;
    }
    Calls calls;
    OldStylePanels panels;
};

TEST_F(OldStylePanelsTest, EachBroadcastReachesThePanelsInItsOwnOrder) {
    panels.DefineVCAnimations(7);
    EXPECT_EQ(Take(), (Calls{"animations PLB", "animations A4", "animations C2", "animations O3"}));
    panels.UpdateVC();
    EXPECT_EQ(Take(), (Calls{"update PLB", "update A4", "update C2", "update O3"}));
    panels.OnPostStep(1.0, 0.02);
    EXPECT_EQ(Take(), (Calls{"post-step PLB", "post-step A4", "post-step C2", "post-step O3"}));
    panels.OnSaveState(nullptr);
    EXPECT_EQ(Take(), (Calls{"save PLB", "save C2"}));
    // O3 takes no scenario line; the search ends at the first panel that takes one.
    EXPECT_FALSE(panels.OnParseLine("O3 line"));
    EXPECT_EQ(Take(), (Calls{"parse PLB", "parse A4", "parse C2"}));
    EXPECT_TRUE(panels.OnParseLine("A4 line"));
    EXPECT_EQ(Take(), (Calls{"parse PLB", "parse A4"}));
    panels.RegisterVC(OldStylePanels::O3);
    panels.RegisterVC(OldStylePanels::A4);
    EXPECT_EQ(Take(), (Calls{"register O3", "register A4"}));
    panels.Clear();
    EXPECT_EQ(Take(), (Calls{"delete PLB", "delete A4", "delete O3", "delete C2"}));
}

TEST_F(OldStylePanelsTest, MouseAndRedrawEventsGoToThePanelThatOwnsTheArea) {
    struct Case {
        int id;
        const char* mouse;  //!< "" when no old-style panel owns the area
        const char* redraw;
    };
    const Case cases[] = {
        {100, "PLB", "PLB"}, {101, "", "PLB"}, {120, "", "PLB"},  {121, "", ""},     {279, "", ""},
        {280, "C2", "C2"},   {289, "", "C2"},  {290, "", ""},     {330, "O3", "O3"}, {349, "", "O3"},
        {350, "", ""},       {419, "", ""},    {420, "A4", "A4"}, {429, "", "A4"},   {430, "", ""},
    };
    const VECTOR3 p{0.5, 0.5, 0};
    for (const Case& c : cases) {
        const std::optional<bool> mouse = panels.OnVCMouseEvent(c.id, PANEL_MOUSE_LBDOWN, p);
        EXPECT_EQ(mouse.has_value(), *c.mouse != '\0') << c.id;
        EXPECT_EQ(Take(), *c.mouse ? Calls{"mouse " + std::to_string(c.id) + " " + c.mouse} : Calls{})
            << c.id;
        const std::optional<bool> redraw = panels.OnVCRedrawEvent(c.id, PANEL_REDRAW_USER, nullptr);
        EXPECT_EQ(redraw.has_value(), *c.redraw != '\0') << c.id;
        EXPECT_EQ(Take(), *c.redraw ? Calls{"redraw " + std::to_string(c.id) + " " + c.redraw} : Calls{})
            << c.id;
    }
}

TEST_F(OldStylePanelsTest, AnEmptySlotIsSkippedAndItsAreasAreAnsweredFalse) {
    panels.Add(OldStylePanels::CRT_SELECT, std::unique_ptr<OldStylePanel>());
    EXPECT_EQ(Take(), (Calls{"delete C2"}));
    EXPECT_EQ(panels.Get(OldStylePanels::CRT_SELECT), nullptr);
    panels.OnPostStep(1.0, 0.02);
    EXPECT_EQ(Take(), (Calls{"post-step PLB", "post-step A4", "post-step O3"}));
    EXPECT_EQ(panels.OnVCMouseEvent(280, PANEL_MOUSE_LBDOWN, VECTOR3{}), std::optional<bool>(false));
    EXPECT_EQ(panels.OnVCRedrawEvent(285, PANEL_REDRAW_USER, nullptr), std::optional<bool>(false));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(panels.Get(static_cast<OldStylePanels::Slot>(OldStylePanels::SLOTS)), nullptr);
}

// ---- on the vessel ----

class OldStylePanelsOnTheVesselTest : public SystemsFixture {
  protected:
    //! Probes in the slots of A4 and O3, which no other part of the vessel points to.
    void ProbeA4AndO3() {
        sts->GetOldStylePanels().Add(OldStylePanels::A4, std::make_unique<ProbePanel>("A4", calls));
        sts->GetOldStylePanels().Add(OldStylePanels::O3, std::make_unique<ProbePanel>("O3", calls));
    }
    Calls Take() {
        Calls taken;
        taken.swap(calls);
        return taken;
    }
    Calls calls;
};

TEST_F(OldStylePanelsOnTheVesselTest, TheVesselHandsItsLinesFramesAndCockpitEventsToTheOldStylePanels) {
    ASSERT_NE(LoadOrbiter(), nullptr);
    ProbeA4AndO3();

    OrvexFile scn;
    scn.use = OrvexFile::Use::ScenarioRead;
    scn.lines = {"A4 line", "OTHER 1"};
    VESSELSTATUS2 status;
    const int unknownBefore = host->unknownLines();
    sts->clbkLoadStateEx(&scn, &status);
    const Calls parsed = Take();
    // The A4 probe takes its line; the other one goes on to the director and the host.
    EXPECT_EQ(std::count(parsed.begin(), parsed.end(), "parse A4"), 2);
    EXPECT_EQ(std::count(parsed.begin(), parsed.end(), "parse O3"), 0);
    EXPECT_EQ(host->unknownLines() - unknownBefore, 1);

    Frames(1);
    Calls frame = Take();
    frame.erase(std::remove_if(frame.begin(), frame.end(),
                               [](const std::string& c) { return c.rfind("post-step", 0) != 0; }),
                frame.end());
    EXPECT_EQ(frame, (Calls{"post-step A4", "post-step O3"}));

    // The commander's seat registers A4 and O3 and then moves their switches to their positions.
    Host().cockpit().loadVC(*host->vesselByName("Atlantis"), 0);
    const Calls loaded = Take();
    const auto at = [&](const std::string& c) {
        return std::find(loaded.begin(), loaded.end(), c) - loaded.begin();
    };
    EXPECT_LT(at("register A4"), at("register O3"));
    EXPECT_LT(at("register O3"), at("update A4"));
    EXPECT_LT(at("update A4"), at("update O3"));
    EXPECT_LT(at("update O3"), static_cast<long>(loaded.size()));

    VECTOR3 p{0.5, 0.5, 0};
    EXPECT_TRUE(sts->clbkVCMouseEvent(420, PANEL_MOUSE_LBDOWN, p));
    EXPECT_TRUE(sts->clbkVCMouseEvent(330, PANEL_MOUSE_LBDOWN, p));
    EXPECT_TRUE(sts->clbkVCRedrawEvent(425, PANEL_REDRAW_USER, nullptr));
    EXPECT_TRUE(sts->clbkVCRedrawEvent(349, PANEL_REDRAW_USER, nullptr));
    EXPECT_EQ(Take(), (Calls{"mouse 420 A4", "mouse 330 O3", "redraw 425 A4", "redraw 349 O3"}));
}

}  // namespace
}  // namespace systems_test
