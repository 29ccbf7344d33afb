// The host's Lua 5.1 interpreter: the vessel class "VESSEL.vtable" whose objects are
// userdata holding a VESSEL*, the script functions, and a script runner that lets a
// script wait for simulation time while the host steps frames.
//
// A vessel's script object gets "VESSEL.vtable" as its metatable; then the host sends the
// vessel clbkGeneric(2, 0, L) with the object on top of the stack, so the module can give
// it a metatable of its own that falls back on "VESSEL.vtable".
#pragma once

#include <functional>
#include <string>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);
class VESSEL;

namespace orvex::host {

class Host;
class HostVessel;

class LuaHost {
  public:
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
    //! Loads a script (file path or text) as a coroutine; false (logged) on a syntax error.
    bool loadScript(const std::string& source, bool isFile);
    //! Runs the script until it waits or ends. False when it failed (error in lastError()).
    bool resume();
    bool scriptLoaded() const { return scriptRef_ >= 0; }
    bool scriptFinished() const { return finished_; }
    //! Simulation time the waiting script wants to reach.
    double waitUntil() const { return waitUntil_; }
    const std::string& lastError() const { return lastError_; }
    //! Runs the loaded script, stepping frames while it waits, until it ends or simT reaches
    //! endSimT. afterFrame (optional) runs after every frame. False when the script failed.
    bool run(double endSimT, const std::function<void()>& afterFrame = {});

  private:
    static int l_wait(lua_State* L);
    static int l_wait_until(lua_State* L);
    void installBuiltins();

    Host& host_;
    lua_State* L_ = nullptr;
    lua_State* thread_ = nullptr;
    int scriptRef_ = -1;
    bool finished_ = false;
    double waitUntil_ = 0.0;
    std::string lastError_;
};

}  // namespace orvex::host
