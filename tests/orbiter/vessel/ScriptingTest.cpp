// The orbiter's methods on its script objects: its bundles listed and read from a script, the host's
// vessel methods still there behind them, and nothing read from an object that is not an orbiter's.
#include <gtest/gtest.h>

#include <string>

#include "OrbiterFixture.h"

namespace orbiter_test {
namespace {

// Runs Lua scripts against the orbiter's script object and checks what its bundle methods hand
// back. The C++ side puts known voltages on a bundle, the script reads them and asserts on values
// and counts, and a failed assert comes back as a false runScript with its text in scriptError.
// The second test keeps a script object beyond the life of its orbiter.
class ScriptingTest : public OrbiterFixture {};

TEST_F(ScriptingTest, AScriptListsAndReadsTheOrbitersBundles) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    discsignals::DiscreteBundle* cmd = sts->GetBundleManager()->FindBundle("THRUSTER_CMD");
    ASSERT_NE(cmd, nullptr);
    cmd->SetVoltage(0, 1.5f);
    cmd->SetVoltage(2, -0.25f);

    // The names in creation order, as the script sees them.
    std::string expected;
    // Each name is followed by a comma, the last one too; the script adds the same closing comma
    // after table.concat, which only puts commas between names.
    for (unsigned i = 0; i < sts->GetBundleManager()->CountBundles(); ++i)
        expected += sts->GetBundleManager()->FindBundle(i)->GetName() + ",";

    // With a name alone, read_discrete returns every line of the bundle; with further arguments it
    // returns one number for each, whatever their type. select("#", ...) counts the results, so
    // "nothing returned" is told apart from a returned nil. Calling with a dot instead of a colon
    // passes a foreign object as the vessel, which must yield nothing.
    const std::string script = R"(
        local v = vessel.get_interface("Atlantis")
        local names = v:list_bundles()
        log("bundles " .. table.concat(names, ",") .. ",")
        local function count(...) return select("#", ...) end
        assert(count(v:read_discrete("THRUSTER_CMD")) == 16, "every line of a 16-line bundle")
        local a, b, c = v:read_discrete("THRUSTER_CMD", 0, 0, 0)
        assert(a == 1.5 and b == 0 and c == -0.25, "lines 0..2: " .. tostring(a) .. " " .. tostring(c))
        assert(count(v:read_discrete("THRUSTER_CMD", "x")) == 1, "one number per further argument")
        assert(count(v:read_discrete("LOMS", 1, 2, 3, 4, 5, 6, 7)) == 7, "lines beyond the count read 0")
        assert(select(7, v:read_discrete("LOMS", 1, 2, 3, 4, 5, 6, 7)) == 0)
        assert(count(v:read_discrete()) == 0, "no name")
        assert(count(v:read_discrete("NO SUCH BUNDLE")) == 0, "unknown name")
        assert(count(v:read_discrete(16)) == 0, "a name that is no string")
        assert(count(v.read_discrete({}, "THRUSTER_CMD")) == 0, "not a vessel object")
        assert(count(v.list_bundles(io)) == 0, "not a vessel object")
        v:gear(1)
        v:ODS_ring(0.5)
        assert(v:get_name() == "Atlantis", "the host's methods stay")
        assert(getmetatable(vessel.get_interface("Atlantis")) == getmetatable(v), "one metatable")
    )";
    ASSERT_TRUE(test->runScript(script)) << test->scriptError();
    EXPECT_TRUE(LoggedContaining("bundles " + expected)) << expected;
    EXPECT_FALSE(sts->GetBundleManager()->ExistsBundle("NO SUCH BUNDLE"));  // reading creates nothing
}

TEST_F(ScriptingTest, AnObjectWhoseOrbiterIsGoneReadsNothing) {
    ASSERT_NE(Load(), nullptr);
    // kept is a global on purpose: a local would end with this script, and the later one could not
    // reach the object.
    ASSERT_TRUE(test->runScript(R"(kept = vessel.get_interface("Atlantis"))")) << test->scriptError();
    oapiDeleteVessel(Host().vesselByName("Atlantis")->handle());
    test->step();
    // Checked after a step and before the script runs, since with the orbiter still there the
    // counts below would say nothing about a stale object.
    ASSERT_EQ(Host().vesselByName("Atlantis"), nullptr);
    ASSERT_TRUE(test->runScript(R"(
        assert(select("#", kept:read_discrete("THRUSTER_CMD")) == 0)
        assert(select("#", kept:list_bundles()) == 0)
    )")) << test->scriptError();
}

}  // namespace
}  // namespace orbiter_test
