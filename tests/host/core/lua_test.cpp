/*
 * Runs Lua scripts inside a test host and checks what they log, how many frames pass and which
 * error text comes back. A script runs within the host's frames: it goes on until a wait, the host
 * steps 0.02 s at a time, and the script resumes when the time has come. The first tests cover the
 * functions and vessel methods scripts can call, including those added by modules and by the
 * host's other parts. The later ones cover the limits on libraries, files, binary chunks, memory
 * and instructions, and check that a refused script leaves the host usable.
 */
#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/lua_host.h"
#include "test_support.h"

using orvex::testing::addTestVesselClass;
using orvex::testing::TestHost;

// Gives each test a fresh host with two vessels: A, built by the test module with a counter and a
// note, and Box, a plain vessel without a module. A is first and so has the focus. The constructor
// uses EXPECT_TRUE because the ASSERT macros return from their function, which a constructor does
// not allow.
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
    // The counter starts at 10 and rises once a frame; wait(0.1) lasts five frames, which gives
    // 15.
    EXPECT_TRUE(t_.logContains("name=A class=TestVessel counter=15 note=hi there"));
    // Both ways of getting A lead to one metatable, so a method installed once is found on either
    // object. Box has another one, which is why A's counter method does not show up there.
    EXPECT_TRUE(t_.logContains("same metatable=true"));
    EXPECT_TRUE(t_.logContains("box=Box has counter=false"));
}

TEST_F(Scripts, HostVesselClassIsInTheRegistry) {
    lua_State* L = t_.host().lua().state();
    // Pushes the table and the lua_getfield below pushes the method, so the closing lua_pop takes
    // two to leave the stack as it was.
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
    // At 0.02 s a frame, 1.5 s takes 75 frames and the remaining 0.8 s takes 40, together 115.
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
    // Warp 10 stretches a frame to 0.2 s, so one second takes five frames. The key press before it
    // uses none.
    EXPECT_EQ(t_.host().frames(), 5u);
}

TEST_F(Scripts, ScriptErrorsAreReportedNotFatal) {
    // One case each for an error the script raises, text that does not parse, a bad argument to a
    // host function and a method called on something that is not a vessel. All run in the same
    // host, so each also shows that the failure before it did no lasting harm.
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
    // Deletes A while the script still holds an object for it. The method call that follows must
    // end in a script error and not reach the destroyed vessel.
    t_.host().registerScriptFunction("deleteA", [](lua_State*) -> int {
        oapiDeleteVessel(oapiGetVesselByName("A"));
        return 0;
    });
    EXPECT_FALSE(t_.runScript("local a = vessel.get_interface('A') deleteA() log(a:get_name())"));
    EXPECT_NE(t_.scriptError().find("vessel object expected"), std::string::npos) << t_.scriptError();
    // A failed script leaves nothing on the main stack; leftovers would pile up with every error.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Scripts, OtherHostPartsAddFunctionsAndVesselMethods) {
    t_.host().registerScriptFunction("answer", [](lua_State* L) -> int {
        lua_pushinteger(L, 42);
        return 1;
    });
    // A method added this way is found on plain and module vessels alike. The colon call passes
    // the vessel as argument 1, which checkVessel turns into the host's record, so "Box" gives 3
    // and "A" gives 1.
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
    // Without a vessel name an unregistered area just returns false; naming a vessel that does not
    // exist is an error that ends the script.
    EXPECT_FALSE(t_.runScript("vc_click(100, 0.5, 0.5, 1, 'Ghost')"));
    EXPECT_NE(t_.scriptError().find("no such vessel"), std::string::npos) << t_.scriptError();
}

// ---- scripts are confined ----

TEST_F(Scripts, ScriptsAreConfinedToTheSafeLibraries) {
    // Commands, native code, the process and its environment, the debug library and environment changes.
    const char* const unreachable[] = {"os.execute", "os.exit",      "os.remove", "os.rename",  "os.tmpname",
                                       "os.getenv",  "os.setlocale", "io.popen",  "io.read",    "io.write",
                                       "io.input",   "io.output",    "io.close",  "io.tmpfile", "io.stdin",
                                       "io.stdout",  "io.stderr",    "package",   "debug",      "module",
                                       "getfenv",    "setfenv",      "newproxy"};
    const char* const kept[] = {"os.time",        "os.clock", "os.date",       "os.difftime",  "io.open",
                                "io.lines",       "io.type",  "string.format", "table.concat", "math.sqrt",
                                "coroutine.wrap", "pcall",    "require",       "dofile",       "loadfile",
                                "loadstring",     "load",     "print"};
    // lookup follows a dotted path from the globals and returns nil as soon as a step is not a
    // table, so "os.execute" and a library that is missing altogether can be tested the same way.
    std::string script =
        "local function lookup(path)\n"
        "  local v = _G\n"
        "  for part in path:gmatch('[^.]+') do\n"
        "    if type(v) ~= 'table' then return nil end\n"
        "    v = v[part]\n"
        "  end\n"
        "  return v\n"
        "end\n";
    // Every name becomes an assert carrying its own message, so the script error tells which entry
    // failed.
    for (const char* name : unreachable)
        script += std::string("assert(lookup('") + name + "') == nil, '" + name + " is reachable')\n";
    for (const char* name : kept)
        script += std::string("assert(lookup('") + name + "') ~= nil, '" + name + " is missing')\n";
    // require hands out the confined libraries, not the interpreter's own.
    script +=
        "assert(require('os') == os and require('io') == io and require('string') == string)\n"
        "assert(require('os').execute == nil and require('io').popen == nil)\n"
        // A file's metatable is shut: no script can hang a __gc (run without the instruction count) on it.
        "local f = assert(io.open('probe.txt', 'w'))\n"
        "assert(type(getmetatable(f)) == 'string')\n"
        "f:close()\n";
    EXPECT_TRUE(t_.runScript(script)) << t_.scriptError();
}

TEST_F(Scripts, ScriptFilesFollowTheHostFileRules) {
    // The global "loads" counts how often this file runs: require runs it once and then hands out
    // the same table, so the count stays 1, while dofile runs it again and makes it 2.
    t_.writeFile("lib/helper.lua",
                 "loads = (loads or 0) + 1\nreturn { twice = function(x) return 2 * x end }\n");
    // Requires itself, so the inner call finds the module still loading and must report a loop
    // instead of recursing without end.
    t_.writeFile("loop.lua", "require('loop')\n");
    t_.writeFile("notes.txt", "first line\nsecond\n");
    // Paths that are absolute, carry a drive letter or climb out of the root are refused for
    // reading and writing. io.open and loadfile return nil for them, while io.lines, dofile and
    // require raise an error, hence the pcall around these.
    ASSERT_TRUE(t_.runScript(R"(
        local f = assert(io.open('notes.txt'))
        assert(f:read('*l') == 'first line')
        f:close()
        local n = 0
        for _ in io.lines('notes.txt') do n = n + 1 end
        assert(n == 2)
        -- a name missing from the run directory is read from the data root
        assert(io.open('Config/Orvex_Density.csv')):close()
        local w = assert(io.open('out/written.txt', 'w'))
        w:write('in the run directory')
        w:close()
        local missing, why = io.open('missing.txt')
        assert(missing == nil and why:find('No such file'), why)
        assert(not pcall(io.open, 'notes.txt', 'rw'))
        for _, name in ipairs({'/etc/passwd', '../outside.txt', 'lib/../../outside.txt', 'C:/outside.txt'}) do
            local h, msg = io.open(name)
            assert(h == nil and msg:find('refused'), name .. ': ' .. tostring(msg))
            h, msg = io.open(name, 'w')
            assert(h == nil and msg:find('refused'), name .. ': ' .. tostring(msg))
            assert(not pcall(io.lines, name), name)
            assert(not pcall(dofile, name), name)
            assert(loadfile(name) == nil, name)
            assert(not pcall(require, name), name)
        end
        local m = require('lib.helper')
        assert(m.twice(21) == 42 and require('lib.helper') == m and loads == 1)
        assert(dofile('lib/helper.lua').twice(2) == 4 and loads == 2)
        assert(loadfile('lib/helper.lua'))
        local ok, err = pcall(require, 'no.such.module')
        assert(not ok and err:find("module 'no.such.module' not found"), err)
        ok, err = pcall(require, 'loop')
        assert(not ok and err:find('loop or previous error'), err)
    )")) << t_.scriptError();
    EXPECT_EQ(t_.readFile("out/written.txt"), "in the run directory");
    // The script also tried to open "../outside.txt" for writing; a refusal that came after the
    // open would have left an empty file beside the run directory.
    EXPECT_FALSE(std::filesystem::exists(t_.runDir().parent_path() / "outside.txt"));
    EXPECT_TRUE(t_.logContains("(Host) Refused path \"/etc/passwd\": absolute path"));
    EXPECT_TRUE(t_.logContains("(Host) Refused path \"../outside.txt\": path leaves the root"));
}

// Tries a dumped function through each way of loading code. The load case hands over the first
// byte as a piece of its own, so the refusal must not depend on getting the chunk whole. Text
// split into pieces still loads and gives 42.
TEST_F(Scripts, BinaryChunksAreRefused) {
    // Precompiled chunks are made by the script itself; text chunks still load every way.
    ASSERT_TRUE(t_.runScript(R"(
        local dumped = string.dump(function() return 1 end)
        local f, msg = loadstring(dumped)
        assert(f == nil and msg:find('binary chunks are refused'), tostring(msg))
        local parts, i = {dumped:sub(1, 1), dumped:sub(2)}, 0
        f, msg = load(function() i = i + 1 return parts[i] end)
        assert(f == nil and msg:find('binary chunks are refused'), tostring(msg))
        local w = assert(io.open('chunk.luac', 'wb'))
        w:write(dumped)
        w:close()
        f, msg = loadfile('chunk.luac')
        assert(f == nil and msg:find('binary chunks are refused'), tostring(msg))
        assert(not pcall(dofile, 'chunk.luac'))
        assert(not pcall(require, 'chunk'))
        assert(loadstring('return 1 + 1')() == 2)
        local pieces, k = {'return ', '40 ', '+ 2'}, 0
        assert(load(function() k = k + 1 return pieces[k] end)() == 42)
    )")) << t_.scriptError();
    // The script file of a run is refused the same way.
    orvex::host::LuaHost& lua = t_.host().lua();
    // Uses the chunk.luac the script above has written to the run directory, so the order of the
    // two steps matters.
    EXPECT_FALSE(lua.loadScript((t_.runDir() / "chunk.luac").string(), true));
    EXPECT_NE(lua.lastError().find("binary chunks are refused"), std::string::npos) << lua.lastError();
}

TEST_F(Scripts, ScriptsCannotTakeAllTheMemory) {
    // Doubling the string soon goes past any fixed limit, and the failure must come back as a Lua
    // error rather than end the process.
    EXPECT_FALSE(t_.runScript("local s = 'x' while true do s = s .. s end"));
    EXPECT_NE(t_.scriptError().find("not enough memory"), std::string::npos) << t_.scriptError();
    // The same Lua state is usable afterwards: once the garbage is collected, a new string can be
    // built.
    EXPECT_TRUE(t_.runScript("collectgarbage() log('after=' .. #string.rep('y', 1000))")) << t_.scriptError();
    EXPECT_TRUE(t_.logContains("after=1000"));
}

// ---- scripts cannot hang the runner ----

TEST_F(Scripts, WaitsForNoTimeStillLetAFramePass) {
    ASSERT_TRUE(
        t_.runScript("wait(0) wait(-1) wait_until(0) wait_until(simt()) wait(0/0) wait(math.huge) "
                     "wait_until(-math.huge) log('t=' .. simt())"))
        << t_.scriptError();
    // Seven waits, one frame each, make 7 × 0.02 = 0.14 s. Zero, negative and already reached
    // times pass quietly; only the NaN and the two infinite values are logged as not being a time.
    EXPECT_EQ(t_.host().frames(), 7u);
    EXPECT_TRUE(t_.logContains("t=0.14"));
    EXPECT_EQ(t_.logCount("not a time; waiting one frame"), 3);
    // A wait beyond the clock's range lasts to the end of the run.
    ASSERT_TRUE(t_.runScript("wait(1e300) log('woke')", 0.5)) << t_.scriptError();
    // The clock stood at 0.14 when this run began and stops at 0.5, so the second argument of
    // runScript is an end time and not a duration. Reaching it counts as success even though the
    // script is still waiting.
    EXPECT_NEAR(t_.host().simT(), 0.5, 1e-9);
    EXPECT_FALSE(t_.logContains("woke"));
}

TEST_F(Scripts, ScriptsThatNeverWaitAreStopped) {
    // A low limit lets the endless loops below end quickly.
    t_.host().lua().setInstructionLimit(1'000'000);
    // The loops try to outlast the stop by catching it with pcall, looping in an error handler,
    // spreading the work over many short coroutines or calling wait where it cannot take effect. A
    // stop that could be caught, or a count kept for each coroutine alone, would let some of them
    // run for ever.
    const char* const loops[] = {
        "while true do end",
        "local function f() return f() end f()",
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function() while true do end end) end",
        "xpcall(function() error('first') end, function() while true do end end)",
        "coroutine.wrap(function() while true do end end)()",
        "while true do coroutine.resume(coroutine.create(function() for i = 1, 999 do end end)) end",
        "while true do pcall(wait, 0) end",
        "while true do pcall(coroutine.wrap(function() wait(1) end)) end",
    };
    for (const char* loop : loops) {
        const auto frames = t_.host().frames();
        EXPECT_FALSE(t_.runScript(loop)) << loop;
        EXPECT_NE(t_.scriptError().find("without a wait"), std::string::npos)
            << loop << ": " << t_.scriptError();
        // None of the loops gets a frame to pass, not even those that call wait inside pcall or a
        // coroutine.
        EXPECT_EQ(t_.host().frames(), frames) << loop;
    }
    // The count starts again at every wait, and xpcall still hands out results and handled errors.
    EXPECT_TRUE(t_.runScript(R"(
        for k = 1, 3 do for i = 1, 600000 do end wait(0.02) end
        local ok, a, b = xpcall(function() return 1, 2 end, error)
        assert(ok and a == 1 and b == 2)
        local ok2, m = xpcall(function() error('boom', 0) end, function(e) return 'handled ' .. e end)
        assert(not ok2 and m == 'handled boom', m)
        log('done')
    )")) << t_.scriptError();
    // Three rounds of 600,000 turns come to 1,800,000, more than the limit of 1,000,000, so the
    // script gets here only because each wait starts the count again.
    EXPECT_TRUE(t_.logContains("done"));
}

TEST_F(Scripts, OnlyTheScriptItselfCanWait) {
    // Inside a coroutine a wait would yield to the code that resumed it and not to the host, so it
    // is refused with an error and no frame runs.
    EXPECT_FALSE(t_.runScript("coroutine.wrap(function() wait(1) end)()"));
    EXPECT_NE(t_.scriptError().find("only the script itself can wait"), std::string::npos)
        << t_.scriptError();
    EXPECT_EQ(t_.host().frames(), 0u);
}

TEST(ScriptVessels, GetParentNamesTheVesselOneHangsOnAndNilForAFreeOne) {
    TestHost t;
    // Needs its own host, since the fixture's classes have no attachment points.
    t.addClass("Holder", "Mass = 100\nAttachment1 = C 0 1 0  0 1 0  0 0 1  HOOK\n");
    t.addClass("Dock", "Mass = 10\nAttachment1 = P 0 -1 0  0 -1 0  0 0 1  APAS\n");
    // D's own block names H as what it hangs on, so the link exists from loading on. It is read
    // from D's side only: H carries D but has no parent itself, hence nil.
    ASSERT_TRUE(t.load("BEGIN_VESSELS\nH:Holder\nEND\nD:Dock\n  ATTACHED 0:0,H\nEND\nEND_VESSELS\n"));
    ASSERT_TRUE(t.runScript("wait(0.1)\n"
                            "log('D on ' .. tostring(vessel.get_interface('D'):get_parent()))\n"
                            "log('H on ' .. tostring(vessel.get_interface('H'):get_parent()))\n"))
        << t.scriptError();
    EXPECT_TRUE(t.logContains("D on H"));
    EXPECT_TRUE(t.logContains("H on nil"));
}
