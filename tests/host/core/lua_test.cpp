#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/lua_host.h"
#include "test_support.h"

using orvex::testing::addTestVesselClass;
using orvex::testing::TestHost;

class Scripts : public ::testing::Test {
  protected:
    Scripts() {
        addTestVesselClass(t_, "LogFrames = FALSE\n");
        t_.addClass("Crate", "Mass = 10\n");
        EXPECT_TRUE(
            t_.load("BEGIN_VESSELS\nA:TestVessel\n  COUNTER 10\n  NOTE hi "
                    "there\nEND\nBox:Crate\nEND\nEND_VESSELS\n"));
    }
    TestHost t_;
};

TEST_F(Scripts, ModuleMethodsInstalledThroughGenericMessageSitBesideTheHostMethods) {
    ASSERT_TRUE(t_.runScript(
        "wait(0.1)\n"
        "local a = vessel.get_interface('A')\n"
        "log('name=' .. a:get_name() .. ' class=' .. a:get_classname() .. ' counter=' .. a:counter() .. "
        "' note=' .. a:note())\n"
        "local a2 = vessel.get_focusinterface()\n"
        "log('same metatable=' .. tostring(getmetatable(a) == getmetatable(a2)))\n"
        "local box = vessel.get_interface('Box')\n"
        "log('box=' .. box:get_name() .. ' has counter=' .. tostring(box.counter ~= nil))\n"))
        << t_.scriptError();
    EXPECT_TRUE(t_.logContains("name=A class=TestVessel counter=15 note=hi there"));
    EXPECT_TRUE(t_.logContains("same metatable=true"));
    EXPECT_TRUE(t_.logContains("box=Box has counter=false"));
}

TEST_F(Scripts, HostVesselClassIsInTheRegistry) {
    lua_State* L = t_.host().lua().state();
    luaL_getmetatable(L, "VESSEL.vtable");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "get_name");
    EXPECT_TRUE(lua_iscfunction(L, -1));
    lua_pop(L, 2);
}

TEST_F(Scripts, WaitingAdvancesSimulationTimeExactly) {
    ASSERT_TRUE(
        t_.runScript("wait(1.5) log('t=' .. simt()) wait_until(2.3) log('t=' .. simt() .. ' n=' .. "
                     "vessel.get_count())"))
        << t_.scriptError();
    EXPECT_TRUE(t_.logContains("t=1.5"));
    EXPECT_TRUE(t_.logContains("t=2.3 n=2"));
    EXPECT_EQ(t_.host().frames(), 115u);
}

TEST_F(Scripts, ScriptsPressKeysAndChangeTimeAcceleration) {
    ASSERT_TRUE(
        t_.runScript("local taken = key('CTRL+J') log('taken=' .. tostring(taken))\n"
                     "set_warp(10) wait(1) log('warp=' .. get_warp() .. ' t=' .. simt())"))
        << t_.scriptError();
    EXPECT_TRUE(t_.logContains("TV A: key 36 down ctrl=1 shift=0 alt=0"));
    EXPECT_TRUE(t_.logContains("taken=true"));
    EXPECT_TRUE(t_.logContains("warp=10 t=1"));
    EXPECT_EQ(t_.host().frames(), 5u);
}

TEST_F(Scripts, ScriptErrorsAreReportedNotFatal) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait(0.1) error('boom')", "boom"},
        {"this is not lua", "'=' expected"},
        {"key('CTRL+NOPE')", "unknown key \"CTRL+NOPE\""},
        {"local a = vessel.get_interface('A') a.get_name(42)", "vessel object expected"},
    };
    for (const auto& [script, message] : cases) {
        EXPECT_FALSE(t_.runScript(script)) << script;
        EXPECT_NE(t_.scriptError().find(message), std::string::npos) << t_.scriptError();
        EXPECT_TRUE(t_.logContains(std::string("(Script) ")));
    }
}

TEST_F(Scripts, ObjectOfADeletedVesselIsRefused) {
    lua_State* L = t_.host().lua().state();
    t_.host().registerScriptFunction("deleteA", [](lua_State*) -> int {
        oapiDeleteVessel(oapiGetVesselByName("A"));
        return 0;
    });
    EXPECT_FALSE(t_.runScript("local a = vessel.get_interface('A') deleteA() log(a:get_name())"));
    EXPECT_NE(t_.scriptError().find("vessel object expected"), std::string::npos) << t_.scriptError();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Scripts, OtherHostPartsAddFunctionsAndVesselMethods) {
    t_.host().registerScriptFunction("answer", [](lua_State* L) -> int {
        lua_pushinteger(L, 42);
        return 1;
    });
    t_.host().registerVesselMethod("name_length", [](lua_State* L) -> int {
        auto* v = orvex::host::LuaHost::checkVessel(L, 1);
        lua_pushinteger(L, static_cast<lua_Integer>(v->name.size()));
        return 1;
    });
    ASSERT_TRUE(
        t_.runScript("log('answer=' .. answer() .. ' len=' .. vessel.get_interface('Box'):name_length() .. "
                     "' len2=' .. vessel.get_interface('A'):name_length())"))
        << t_.scriptError();
    EXPECT_TRUE(t_.logContains("answer=42 len=3 len2=1"));
}

TEST_F(Scripts, ScriptsReadVesselState) {
    ASSERT_TRUE(
        t_.runScript("wait(0.5) local b = vessel.get_interface('Box')\n"
                     "log(string.format('mass=%.0f status=%d alt_ok=%s', b:get_mass(), "
                     "b:get_flightstatus(), tostring(math.abs(b:get_altitude()) < 10)))"))
        << t_.scriptError();
    EXPECT_TRUE(t_.logContains("mass=10 status=1 alt_ok=true"));
}

TEST_F(Scripts, ClicksOnAreasNobodyRegisteredAreRefusedNotFatal) {
    ASSERT_TRUE(t_.runScript("log('click=' .. tostring(vc_click(100, 0.5, 0.5)))")) << t_.scriptError();
    EXPECT_TRUE(t_.logContains("click=false"));
    EXPECT_FALSE(t_.runScript("vc_click(100, 0.5, 0.5, 1, 'Ghost')"));
    EXPECT_NE(t_.scriptError().find("no such vessel"), std::string::npos) << t_.scriptError();
}
