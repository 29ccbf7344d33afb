// The vehicle assembly building in-process: its door panels, its script class driven by Lua
// scripts through the host, and its saved state.
#include <VAB.h>
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <set>
#include <string>

#include "GroundTestHost.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host_vessel.h"
#include "core/module_loader.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

// Hands the host the creation and deletion functions linked into the test program, in place of a
// module loaded from disk.
orvex::host::ModuleExports LinkedVABModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = ovcInit;
    m.ovcExit = ovcExit;
    return m;
}

// The building comes first, which makes it vessel 0 for scripts that ask by index. The crate,
// about 88 m to the east, is there as a vessel that lacks the building's script class.
const char* const kBuildingScenario =
    "BEGIN_ENVIRONMENT\n  MJD 51544.75\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  VESSEL VAB\nEND_FOCUS\n"
    "BEGIN_VESSELS\n"
    "VAB:Orvex_VAB\n  STATUS Landed Earth\n  POS -80.6509 28.5862\n  HEADING 0\nEND\n"
    "Crate:Orvex_Crate\n  STATUS Landed Earth\n  POS -80.6500 28.5862\n  HEADING 0\nEND\n"
    "END_VESSELS\n";

class VABTest : public ::testing::Test {
  protected:
    VABTest() : t(TrappingOptions(0.1)) { t.host().registerLinkedModule("Orvex_VAB", LinkedVABModule()); }
    // Loading waits for SetUp because a fatal assertion cannot be used in a constructor; the
    // constructor has registered the module by then.
    void SetUp() override { ASSERT_TRUE(t.load(kBuildingScenario)) << t.log().back(); }

    VAB& vab() { return *t.vesselAs<VAB>("VAB"); }
    // Compares with exactly 0, so even a door that has just begun to move is noticed.
    void ExpectDoorsClosed() {
        for (int b = 0; b < VAB::kDoorBays; ++b) {
            for (int k = 0; k < VABDoorBay::kPanels; ++k) {
                EXPECT_DOUBLE_EQ(vab().GetAnimation(vab().DoorBay(b).PanelAnimation(k)), 0.0)
                    << "bay " << b << " panel " << k;
            }
        }
    }
    // A failed Lua assert becomes a test failure with the script's message, and the test goes on.
    // Scripts that are meant to fail go to t.runScript directly.
    bool Run(const std::string& script) {
        const bool ok = t.runScript(script);
        EXPECT_TRUE(ok) << t.scriptError();
        return ok;
    }

    TestHost t;
};

TEST_F(VABTest, ClassCapsBuildMeshesAndOneSlidingAnimationPerDoorPanel) {
    ASSERT_EQ(vab().GetMeshCount(), 2u);
    EXPECT_EQ(vab().ExteriorMesh(), 0);
    EXPECT_EQ(vab().InteriorMesh(), 1);

    // Shift along y of each panel at animation state 1. The steps from panel to panel are uneven,
    // between 14.70 and 14.94, so each value is listed instead of being calculated from one step.
    const double travel[VABDoorBay::kPanels] = {-14.88, -29.76, -44.64, -59.34, -74.28, -89.06, -103.97};
    // Reads the host's own animation records, so the test sees what was registered and not just
    // what the building reports.
    const auto& animations = t.host().vesselByName("VAB")->cockpit->animations;
    EXPECT_EQ(animations.count(), 28u);
    std::set<UINT> ids, groups;
    for (int b = 0; b < VAB::kDoorBays; ++b) {
        for (int k = 0; k < VABDoorBay::kPanels; ++k) {
            SCOPED_TRACE(testing::Message() << "bay " << b << " panel " << k);
            const UINT id = vab().DoorBay(b).PanelAnimation(k);
            ids.insert(id);
            const auto* a = animations.find(id);
            ASSERT_NE(a, nullptr);
            EXPECT_DOUBLE_EQ(a->initial, 0.0);
            EXPECT_DOUBLE_EQ(animations.get(id), 0.0);
            ASSERT_EQ(a->components.size(), 1u);
            const OrvexAnimationComponent& c = *a->components[0];
            EXPECT_DOUBLE_EQ(c.s0, 0.0);
            // With the range 0 to 1 the animation state is the fraction of the travel: state 0.5
            // moves panel 0 by -7.44.
            EXPECT_DOUBLE_EQ(c.s1, 1.0);
            // Without a parent the panels do not carry each other, so each shift is the panel's
            // full travel from its closed place.
            EXPECT_EQ(c.parent, nullptr);
            // The cast gives null for a rotation or a scaling, and the assertion then stops the
            // test before the pointer is used.
            const auto* tr = dynamic_cast<const MGROUP_TRANSLATE*>(c.transform);
            ASSERT_NE(tr, nullptr);
            EXPECT_EQ(tr->mesh, 0u);
            ASSERT_EQ(tr->ngrp, 1u);
            EXPECT_EQ(tr->grp[0], vab().DoorBay(b).PanelGroup(k));
            groups.insert(tr->grp[0]);
            EXPECT_NEAR(tr->shift.x, 0.0, 0.0);
            EXPECT_NEAR(tr->shift.y, travel[k], 1e-9);
            EXPECT_NEAR(tr->shift.z, 0.0, 0.0);
        }
    }
    // The sets drop duplicates, so 28 entries prove that no two panels share an animation.
    EXPECT_EQ(ids.size(), 28u);
    EXPECT_EQ(groups.size(), 28u);  // every panel slides a group of its own
}

TEST_F(VABTest, DoorMethodsOfTheScriptObjectAnswerWithFixedValuesAndLeaveTheDoorsClosed) {
    // The door methods answer without moving anything: opening gives false, closing and stopping
    // give back the last argument, and the position query gives 0, "stopped", 0. select("#")
    // counts results and so tells no result from a nil. In a call with a colon the object is
    // argument 1, which is why the bad door number is reported as argument #2.
    Run(R"(
        local v = vessel.get_interface("VAB")
        assert(v:get_name() == "VAB", "host methods stay available")
        assert(v:get_classname() == "Orvex_VAB")
        assert(select("#", v:MoveVLCDoor(1, 2, 0.5)) == 0, "MoveVLCDoor answers nothing")
        assert(v:OpenVLCDoor(1, 2) == false)
        assert(v:OpenVLCDoor("1", "x") == false)
        assert(select("#", v:OpenVLCDoor(0, 0)) == 1)
        assert(v:CloseVLCDoor(7) == 7, "the last value comes back")
        assert(v:CloseVLCDoor(1, "two") == "two")
        assert(v:StopVLCDoor(3, 4) == 4)
        assert(v:StopVLCDoor() == v, "with nothing after it, the object is the last value")
        assert(select("#", VAB.method.CloseVLCDoor()) == 1 and VAB.method.CloseVLCDoor() == nil)
        local n, state, pos = v:GetVLCDoorPos(1)
        assert(n == 0 and state == "stopped" and pos == 0)
        local ok, err = pcall(v.GetVLCDoorPos, v, "a")
        assert(not ok and err:find("bad argument #2") and err:find("number expected"), tostring(err))
        ok, err = pcall(v.GetVLCDoorPos, v)
        assert(not ok and err:find("number expected"), tostring(err))
        wait(1)
        assert(v:OpenVLCDoor(4, 7) == false)
    )");
    ExpectDoorsClosed();
    // Proves that wait(1) let simulated time pass, so the doors had a second in which they could
    // have moved.
    EXPECT_GE(t.host().simT(), 1.0);
}

TEST_F(VABTest, EveryScriptObjectOfTheBuildingSharesOneClassAndOtherVesselsKeepTheHostClass) {
    // Scripts have no debug library; the test hands its script the registry.
    t.host().registerScriptFunction("registry", [](lua_State* L) -> int {
        // Leaves the registry table on the stack; the returned 1 tells Lua that there is one
        // result.
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        return 1;
    });
    // Follows the lookup chain: an object's metatable points to VAB.method, and names missing
    // there go on through VAB.base to the host's VESSEL.vtable. That is how door methods and host
    // methods work on one object. The crate enters at the host's class, so it has no door methods,
    // and passing it or a number to one by hand is refused.
    Run(R"(
        local a = vessel.get_interface("VAB")
        local b = vessel.get_interface(0)
        local reg = registry()
        assert(getmetatable(a) == reg["VAB.vtable"] and getmetatable(b) == reg["VAB.vtable"])
        assert(reg["VAB.vtable"].__index == VAB.method)
        assert(getmetatable(VAB.method) == reg["VAB.base"])
        assert(reg["VAB.base"].__index == reg["VESSEL.vtable"])
        local crate = vessel.get_interface("Crate")
        assert(getmetatable(crate) == reg["VESSEL.vtable"])
        assert(crate.OpenVLCDoor == nil)
        local ok, err = pcall(VAB.method.OpenVLCDoor, crate, 1, 2)
        assert(not ok and err:find("assembly building object expected"), tostring(err))
        ok, err = pcall(VAB.method.OpenVLCDoor, 42, 1, 2)
        assert(not ok and err:find("assembly building object expected"), tostring(err))
    )");
}

TEST_F(VABTest, AScriptObjectOfADeletedBuildingIsRefused) {
    // building is a global on purpose: it has to outlive this script so that the later one can use
    // the old object.
    Run(R"(
        building = vessel.get_interface("VAB")
        assert(building:OpenVLCDoor(1, 1) == false)
    )");
    t.host().deleteVessel(*t.host().vesselByName("VAB"));
    t.step();
    ASSERT_EQ(t.vessel("VAB"), nullptr);
    // Failure is expected here, so the script does not go through Run, which would report it as a
    // test failure.
    EXPECT_FALSE(t.runScript("building:OpenVLCDoor(1, 1)"));
    EXPECT_NE(t.scriptError().find("assembly building object expected"), std::string::npos)
        << t.scriptError();
}

TEST_F(VABTest, AScriptGlobalInTheWayOfTheMethodLibraryIsLoggedAndTriedAgainLater) {
    // A number in the global VAB blocks the method table, so the first object falls back to the
    // host's class. Once the global is cleared, the next get_interface call registers the class
    // after all.
    Run(R"(
        VAB = 5
        local v = vessel.get_interface("VAB")
        assert(v:get_name() == "VAB", "the object keeps the host's class")
        assert(v.OpenVLCDoor == nil)
        VAB = nil
        v = vessel.get_interface("VAB")
        assert(v:OpenVLCDoor(1, 1) == false)
    )");
    // Exactly one message: the first request fails and the second succeeds.
    EXPECT_EQ(t.logCount("(VAB::clbkGeneric) ERROR: registering the script class \"VAB.vtable\" failed"), 1);
}

TEST_F(VABTest, SavedStateIsTheHostsDefaultStateAndRoundTrips) {
    // Uses the doors before saving, so that any door state the building kept would have a chance
    // to appear in the file.
    t.runScript("local v = vessel.get_interface('VAB'); v:OpenVLCDoor(1, 1); v:MoveVLCDoor(1, 1, 1)");
    t.step(5);
    EXPECT_EQ(t.host().unknownLines(), 0);
    const std::string saved = t.save();
    const auto begin = saved.find("VAB:Orvex_VAB\n");
    ASSERT_NE(begin, std::string::npos) << saved;
    // Cut down to the building's own block, because the crate's block also has a landed status
    // line.
    const std::string block = saved.substr(begin, saved.find("END\n", begin) - begin);
    EXPECT_NE(block.find("STATUS Landed Earth"), std::string::npos) << block;
    EXPECT_EQ(block.find("DOOR"), std::string::npos) << block;

    // A second host shares no registrations with the first and needs its own before it can load
    // the text.
    TestHost again(TrappingOptions(0.1));
    again.host().registerLinkedModule("Orvex_VAB", LinkedVABModule());
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.host().unknownLines(), 0);
    EXPECT_EQ(again.save(), saved);
}

}  // namespace
}  // namespace groundtest
