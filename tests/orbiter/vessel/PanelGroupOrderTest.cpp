// The order in which the orbiter's cockpit broadcasts reach its nine panel groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbiterFixture.h"
#include "core/files.h"
#include "vc/BasicPanel.h"

namespace orbiter_test {
namespace {

using Calls = std::map<std::string, std::vector<std::string>>;  //!< broadcast -> groups, in call order

//! A panel that notes, per broadcast, the group it stands for; it takes no event.
class OrderPanel : public vc::BasicPanel<Atlantis> {
  public:
    OrderPanel(Atlantis* sts, const std::string& name, const std::string& group, Calls& calls)
        : vc::BasicPanel<Atlantis>(sts, name), group_(group), calls_(calls) {}
    void DefineVC() override { Note("define VC"); }
    void Realize() override { Note("realize"); }
    void OnPreStep(double, double, double) override { Note("pre-step"); }
    void OnPostStep(double, double, double) override { Note("post-step"); }
    bool OnVCMouseEvent(int, int, const VECTOR3&) override {
        Note("mouse");
        return false;
    }
    bool OnVCRedrawEvent(int, int, SURFHANDLE) override {
        Note("redraw");
        return false;
    }
    void OnSaveState(FILEHANDLE) const override { Note("save"); }
    bool OnReadState(FILEHANDLE scn) override {
        Note("parse");
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line))
            if (std::string(line) == "@ENDPANEL") return true;
        return false;
    }

  private:
    void Note(const std::string& broadcast) const { calls_[broadcast].push_back(group_); }

    std::string group_;
    Calls& calls_;
};

struct Group {
    Atlantis::PanelGroupIndex index;
    const char* name;
};
constexpr Group kGroups[] = {
    {Atlantis::PG_FORWARD, "forward"}, {Atlantis::PG_EMPTY1, "empty 1"}, {Atlantis::PG_C3, "C3"},
    {Atlantis::PG_R2, "R2"},           {Atlantis::PG_O6, "O6"},          {Atlantis::PG_O17, "O17"},
    {Atlantis::PG_R11, "R11"},         {Atlantis::PG_AFT, "aft"},        {Atlantis::PG_EMPTY2, "empty 2"},
};

Atlantis::PanelGroupIndex IndexOf(const std::string& name) {
    for (const Group& g : kGroups)
        if (name == g.name) return g.index;
    ADD_FAILURE() << "no group " << name;
    return Atlantis::PG_FORWARD;
}

using Order = std::vector<std::string>;
// The groups, in the order a broadcast reaches them. The steps, the save and the "@PANEL" blocks share
// one order; the second spare group is offered no mouse event.
const Order kStepOrder = {"empty 1", "forward", "R2", "C3", "O6", "O17", "R11", "aft", "empty 2"};
const Order kRealizeOrder = {"forward", "empty 1", "R2", "C3", "O6", "O17", "empty 2", "aft", "R11"};
const Order kMouseOrder = {"forward", "empty 1", "R2", "C3", "O6", "O17", "aft", "R11"};
const Order kMemberOrder = {"forward", "empty 1", "C3", "R2", "O6", "O17", "R11", "aft", "empty 2"};

class PanelGroupOrderTest : public OrbiterFixture {};

TEST_F(PanelGroupOrderTest, EachBroadcastReachesTheGroupsInItsOwnOrder) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    Calls calls;
    for (const Group& g : kGroups)
        sts->GetPanelGroup(g.index).AddPanel(
            std::make_unique<OrderPanel>(sts, std::string("ORDER_") + g.name, g.name, calls));

    sts->clbkPostCreation();
    host->step();
    EXPECT_EQ(calls["realize"], kRealizeOrder);
    EXPECT_EQ(calls["pre-step"], kStepOrder);
    EXPECT_EQ(calls["post-step"], kStepOrder);

    host->saveScenarioText();
    EXPECT_EQ(calls["save"], kStepOrder);
    // The aft flight deck begins with R11.
    const auto logged = [&](const std::string& line) { return std::find(Log().begin(), Log().end(), line); };
    const auto aft = logged("\tAft flight deck");
    EXPECT_LT(logged("\tSave panel \"ORDER_O17\" ..."), aft);
    EXPECT_LT(aft, logged("\tSave panel \"ORDER_R11\" ..."));

    VECTOR3 p{0.5, 0.5, 0};
    sts->clbkVCMouseEvent(12345, PANEL_MOUSE_LBDOWN, p);
    EXPECT_EQ(calls["mouse"], kMouseOrder);
    // The first frame's cockpit position has had its areas redrawn; this is one broadcast of its own.
    calls["redraw"].clear();
    sts->clbkVCRedrawEvent(12345, PANEL_REDRAW_USER, nullptr);
    EXPECT_EQ(calls["redraw"], kMemberOrder);
    // Building the cockpit meshes anew defines each group's virtual cockpit, in member order too.
    sts->ClearMeshes();
    sts->AddOrbiterVisual(_V(0, 0, 0));
    EXPECT_EQ(calls["define VC"], kMemberOrder);
}

TEST_F(PanelGroupOrderTest, APanelBlockGoesToTheFirstGroupHoldingThePanelInReadingOrder) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    // Panel "P<k>" stands in the k-th group of the reading order and in every later one, so only the
    // k-th may read its block; any other order hands some block to a later group.
    Calls calls;
    for (std::size_t k = 0; k < kStepOrder.size(); ++k)
        for (std::size_t later = k; later < kStepOrder.size(); ++later)
            sts->GetPanelGroup(IndexOf(kStepOrder[later]))
                .AddPanel(
                    std::make_unique<OrderPanel>(sts, "P" + std::to_string(k), kStepOrder[later], calls));

    OrvexFile scn;
    scn.use = OrvexFile::Use::ScenarioRead;
    for (std::size_t k = 0; k < kStepOrder.size(); ++k) {
        scn.lines.push_back("@PANEL P" + std::to_string(k));
        scn.lines.push_back("@ENDPANEL");
    }
    VESSELSTATUS2 status;
    sts->clbkLoadStateEx(&scn, &status);
    EXPECT_EQ(calls["parse"], kStepOrder);
}

}  // namespace
}  // namespace orbiter_test
