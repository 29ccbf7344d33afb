// The host's Lua 5.1 interpreter: the vessel class "VESSEL.vtable" whose objects are
// userdata holding a VESSEL*, the script functions, and a script runner that lets a
// script wait for simulation time while the host steps frames.
//
// A vessel's script object gets "VESSEL.vtable" as its metatable; then the host sends the
// vessel clbkGeneric(2, 0, L) with the object on top of the stack, so the module can give
// it a metatable of its own that falls back on "VESSEL.vtable".
//
// Scripts are confined: they get the base, string, table, math and coroutine libraries, os
// with its clock and calendar only, and io with open, lines and type only. Every file a
// script names goes through the host's file rules (read from the run directory, then the data
// root; write into the run directory only; absolute paths and ".." refused with a log line):
// io.open, io.lines, dofile, loadfile and require ("a.b" is the file "a/b.lua"). No commands,
// no native code, no debug library, no environment changes (getfenv, setfenv), and only text
// chunks load: Lua 5.1 runs precompiled chunks unchecked. The interpreter's memory is capped,
// and a script that runs too many instructions without waiting is stopped with an error; Lua
// 5.1 switches that count off in message handlers and __gc, so xpcall runs its handler after
// the error has unwound and newproxy (userdata with a metatable of the script's) is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct lua_State;
struct lua_Debug;
typedef int (*lua_CFunction)(lua_State* L);
class VESSEL;

namespace orvex::host {

class Host;
class HostVessel;

class LuaHost {
  public:
    //! Lua instructions a script may run between two waits; far beyond any honest script step,
    //! reached by a loop that never waits within about a second.
    static constexpr std::int64_t kDefaultInstructionLimit = 100'000'000;
    //! [bytes] memory the interpreter may hold; a script asking for more gets "not enough memory".
    static constexpr std::size_t kMemoryLimit = std::size_t{256} << 20;

    explicit LuaHost(Host& host);
    ~LuaHost();
    LuaHost(const LuaHost&) = delete;
    LuaHost& operator=(const LuaHost&) = delete;

    lua_State* state() const { return L_; }
    void registerFunction(const std::string& name, lua_CFunction fn);
    void registerVesselMethod(const std::string& name, lua_CFunction fn);

    //! Pushes a new script object of the vessel on L (the main state or a script's thread);
    //! the vessel's module may install methods on it through clbkGeneric.
    void pushVessel(lua_State* L, HostVessel& vessel);
    //! The live vessel behind a script object at idx; null when it is none.
    static HostVessel* toVessel(lua_State* L, int idx);
    //! As toVessel, raising a Lua argument error when it is none.
    static HostVessel* checkVessel(lua_State* L, int idx);

    // ---- script runner ----
    //! Loads a script (the user's own file path, or text) as a coroutine; false (logged) when the
    //! file cannot be read, is a binary chunk or has a syntax error.
    bool loadScript(const std::string& source, bool isFile);
    //! Runs the script until it waits or ends. False when it failed (error in lastError()).
    bool resume();
    bool scriptLoaded() const { return scriptRef_ >= 0; }
    bool scriptFinished() const { return finished_; }
    //! Simulation time the waiting script wants to reach.
    double waitUntil() const { return waitUntil_; }
    const std::string& lastError() const { return lastError_; }
    //! Runs the loaded script, stepping frames while it waits, until it ends, simT reaches endSimT or
    //! the host's run failed. afterFrame (optional) runs after every frame. False when the script failed.
    //! Every wait lets at least one frame pass, so a script that keeps waiting for no time still
    //! reaches endSimT.
    bool run(double endSimT, const std::function<void()>& afterFrame = {});
    //! Instructions a script may run between two waits (kDefaultInstructionLimit).
    void setInstructionLimit(std::int64_t instructions) { instructionLimit_ = instructions; }
    //! Snapshots a script asked for that could not be written.
    int failedSnapshots() const { return failedSnapshots_; }
    void noteFailedSnapshot() { ++failedSnapshots_; }

    //! The LuaHost whose interpreter L is (the main state or one of its threads).
    static LuaHost& of(lua_State* L);

  private:
    static int l_wait(lua_State* L);
    static int l_wait_until(lua_State* L);
    static void countHook(lua_State* L, lua_Debug* ar);
    static void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
    void openLibraries();
    void installBuiltins();
    //! Yields the script until simT reaches t; at least one frame passes.
    int waitFor(lua_State* L, double t);

    Host& host_;
    std::size_t memoryUsed_ = 0;  //!< [bytes] held by the interpreter
    lua_State* L_ = nullptr;
    lua_State* thread_ = nullptr;
    int scriptRef_ = -1;
    bool finished_ = false;
    double waitUntil_ = 0.0;
    std::int64_t waitFromTicks_ = 0;  //!< the clock when the script last waited
    std::int64_t instructionLimit_ = kDefaultInstructionLimit;
    std::int64_t instructions_ = 0;  //!< run since the script was last resumed
    int failedSnapshots_ = 0;
    std::string lastError_;
};

}  // namespace orvex::host
