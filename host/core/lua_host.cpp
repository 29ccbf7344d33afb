#include "core/lua_host.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <orvex/vessel.h>

#include <cmath>
#include <limits>

#include "cockpit/cockpit_host.h"
#include "core/files.h"
#include "core/host.h"
#include "core/key_names.h"

namespace orvex::host {

namespace {

constexpr const char* kVesselClass = "VESSEL.vtable";

Host& hostOf() {
    return *Host::current();
}

int l_get_name(lua_State* L) {
    HostVessel* v = LuaHost::checkVessel(L, 1);
    lua_pushstring(L, v->name.c_str());
    return 1;
}

int l_get_classname(lua_State* L) {
    HostVessel* v = LuaHost::checkVessel(L, 1);
    lua_pushstring(L, v->className.c_str());
    return 1;
}

int l_vessel_get_interface(lua_State* L) {
    HostVessel* v = nullptr;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const lua_Integer i = lua_tointeger(L, 1);
        if (i >= 0) v = hostOf().vesselByIndex(static_cast<std::size_t>(i));
    } else {
        v = hostOf().vesselByName(luaL_checkstring(L, 1));
    }
    if (!v || v->deletePending || !v->iface) {
        lua_pushnil(L);
        return 1;
    }
    hostOf().lua().pushVessel(L, *v);
    return 1;
}

int l_vessel_get_focusinterface(lua_State* L) {
    HostVessel* v = hostOf().focus();
    if (!v || !v->iface) {
        lua_pushnil(L);
        return 1;
    }
    hostOf().lua().pushVessel(L, *v);
    return 1;
}

int l_vessel_get_count(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(hostOf().vessels().size()));
    return 1;
}

int l_simt(lua_State* L) {
    lua_pushnumber(L, hostOf().simT());
    return 1;
}
int l_simdt(lua_State* L) {
    lua_pushnumber(L, hostOf().simDT());
    return 1;
}
int l_mjd(lua_State* L) {
    lua_pushnumber(L, hostOf().mjd());
    return 1;
}

int l_log(lua_State* L) {
    hostOf().log(luaL_checkstring(L, 1));
    return 0;
}

int l_debug_string(lua_State* L) {
    lua_pushstring(L, hostOf().debugString());
    return 1;
}

int l_set_warp(lua_State* L) {
    hostOf().setTimeAcceleration(luaL_checknumber(L, 1));
    return 0;
}
int l_get_warp(lua_State* L) {
    lua_pushnumber(L, hostOf().timeAcceleration());
    return 1;
}

KeyChord checkChord(lua_State* L, int idx) {
    const char* name = luaL_checkstring(L, idx);
    auto chord = parseKeyChord(name);
    if (!chord) luaL_error(L, "unknown key \"%s\"", name);
    return chord ? *chord : KeyChord{};
}

int l_key(lua_State* L) {
    const KeyChord c = checkChord(L, 1);
    lua_pushboolean(L, hostOf().pressKey(c.key, c.modifiers) != 0);
    return 1;
}

int l_key_down(lua_State* L) {
    const KeyChord c = checkChord(L, 1);
    for (DWORD m : c.modifiers) hostOf().keyState()[m] = static_cast<char>(0x80);
    lua_pushboolean(L, hostOf().keyEvent(c.key, true) != 0);
    return 1;
}

int l_key_up(lua_State* L) {
    const KeyChord c = checkChord(L, 1);
    const int taken = hostOf().keyEvent(c.key, false);
    for (DWORD m : c.modifiers) hostOf().keyState()[m] = 0;
    lua_pushboolean(L, taken != 0);
    return 1;
}

int l_set_focus(lua_State* L) {
    HostVessel* v = hostOf().vesselByName(luaL_checkstring(L, 1));
    if (v) hostOf().setFocus(v);
    lua_pushboolean(L, v != nullptr);
    return 1;
}

// vc_click(area, u, v [, event [, vessel name]]): a mouse event on a VC area of the focus
// vessel (or of the named one); event defaults to a press (1).
int l_vc_click(lua_State* L) {
    const int area = static_cast<int>(luaL_checkinteger(L, 1));
    const double u = luaL_checknumber(L, 2);
    const double v = luaL_checknumber(L, 3);
    const int event = static_cast<int>(luaL_optinteger(L, 4, 1));
    HostVessel* hv = lua_isstring(L, 5) ? hostOf().vesselByName(lua_tostring(L, 5)) : hostOf().focus();
    if (!hv) return luaL_error(L, "vc_click: no such vessel");
    lua_pushboolean(L, hostOf().cockpit().mouseEvent(*hv, area, event, u, v));
    return 1;
}

int l_snapshot(lua_State* L) {
    const char* what = luaL_checkstring(L, 1);
    const char* file = luaL_checkstring(L, 2);
    auto path = hostOf().resolveWrite(file);
    lua_pushboolean(L, path && hostOf().cockpit().snapshot(what, path->string()));
    return 1;
}

int l_save(lua_State* L) {
    lua_pushboolean(L, hostOf().saveScenarioFile(luaL_checkstring(L, 1)));
    return 1;
}

}  // namespace

LuaHost::LuaHost(Host& host) : host_(host) {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    luaL_newmetatable(L_, kVesselClass);
    lua_pushvalue(L_, -1);
    lua_setfield(L_, -2, "__index");
    lua_pop(L_, 1);
    installBuiltins();
}

LuaHost::~LuaHost() {
    if (L_) lua_close(L_);
}

void LuaHost::installBuiltins() {
    registerVesselMethod("get_name", l_get_name);
    registerVesselMethod("get_classname", l_get_classname);

    lua_newtable(L_);
    lua_pushcfunction(L_, l_vessel_get_interface);
    lua_setfield(L_, -2, "get_interface");
    lua_pushcfunction(L_, l_vessel_get_focusinterface);
    lua_setfield(L_, -2, "get_focusinterface");
    lua_pushcfunction(L_, l_vessel_get_count);
    lua_setfield(L_, -2, "get_count");
    lua_setglobal(L_, "vessel");

    registerFunction("simt", l_simt);
    registerFunction("simdt", l_simdt);
    registerFunction("mjd", l_mjd);
    registerFunction("wait", l_wait);
    registerFunction("wait_until", l_wait_until);
    registerFunction("log", l_log);
    registerFunction("debug_string", l_debug_string);
    registerFunction("set_warp", l_set_warp);
    registerFunction("get_warp", l_get_warp);
    registerFunction("key", l_key);
    registerFunction("key_down", l_key_down);
    registerFunction("key_up", l_key_up);
    registerFunction("set_focus", l_set_focus);
    registerFunction("vc_click", l_vc_click);
    registerFunction("snapshot", l_snapshot);
    registerFunction("save", l_save);
}

void LuaHost::registerFunction(const std::string& name, lua_CFunction fn) {
    lua_pushcfunction(L_, fn);
    lua_setglobal(L_, name.c_str());
}

void LuaHost::registerVesselMethod(const std::string& name, lua_CFunction fn) {
    luaL_getmetatable(L_, kVesselClass);
    lua_pushcfunction(L_, fn);
    lua_setfield(L_, -2, name.c_str());
    lua_pop(L_, 1);
}

void LuaHost::pushVessel(lua_State* L, HostVessel& vessel) {
    auto** ud = static_cast<VESSEL**>(lua_newuserdata(L, sizeof(VESSEL*)));
    *ud = vessel.iface;
    luaL_getmetatable(L, kVesselClass);
    lua_setmetatable(L, -2);
    if (vessel.clbk3) {
        const int top = lua_gettop(L);
        vessel.clbk3->clbkGeneric(2, 0, L);
        lua_settop(L, top);
    }
}

HostVessel* LuaHost::toVessel(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) < sizeof(VESSEL*)) return nullptr;
    VESSEL* v = *static_cast<VESSEL**>(lua_touserdata(L, idx));
    Host* host = Host::current();
    if (!host || !v) return nullptr;
    for (HostVessel* hv : host->vessels())
        if (hv->iface == v && !hv->deletePending) return hv;
    return nullptr;
}

HostVessel* LuaHost::checkVessel(lua_State* L, int idx) {
    HostVessel* v = toVessel(L, idx);
    if (!v) luaL_argerror(L, idx, "vessel object expected");
    return v;
}

int LuaHost::l_wait(lua_State* L) {
    const double dt = luaL_checknumber(L, 1);
    LuaHost& self = hostOf().lua();
    self.waitUntil_ = hostOf().simT() + (std::isfinite(dt) && dt > 0 ? dt : 0.0);
    return lua_yield(L, 0);
}

int LuaHost::l_wait_until(lua_State* L) {
    const double t = luaL_checknumber(L, 1);
    LuaHost& self = hostOf().lua();
    self.waitUntil_ = std::isfinite(t) ? t : hostOf().simT();
    return lua_yield(L, 0);
}

bool LuaHost::loadScript(const std::string& source, bool isFile) {
    const int rc = isFile ? luaL_loadfile(L_, source.c_str())
                          : luaL_loadbuffer(L_, source.data(), source.size(), "script");
    if (rc != 0) {
        lastError_ = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "cannot load the script";
        lua_pop(L_, 1);
        host_.log("(Script) " + lastError_);
        finished_ = true;
        return false;
    }
    if (scriptRef_ >= 0) luaL_unref(L_, LUA_REGISTRYINDEX, scriptRef_);
    lastError_.clear();
    thread_ = lua_newthread(L_);
    lua_pushvalue(L_, -1);
    scriptRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pop(L_, 1);             // the thread (kept by the reference)
    lua_xmove(L_, thread_, 1);  // the chunk onto the thread
    finished_ = false;
    waitUntil_ = host_.simT();
    return true;
}

bool LuaHost::resume() {
    if (!thread_) {
        lastError_ = "no script loaded";
        return false;
    }
    if (finished_) return lastError_.empty();
    const int rc = lua_resume(thread_, 0);
    if (rc == LUA_YIELD) return true;
    finished_ = true;
    if (rc != 0) {
        lastError_ = lua_tostring(thread_, -1) ? lua_tostring(thread_, -1) : "script error";
        host_.log("(Script) " + lastError_);
        return false;
    }
    return true;
}

bool LuaHost::run(double endSimT, const std::function<void()>& afterFrame) {
    const auto toTicks = [](double t) {
        return std::llround(t * static_cast<double>(Host::kTicksPerSecond));
    };
    const std::int64_t endTicks =
        std::isfinite(endSimT) ? toTicks(endSimT) : std::numeric_limits<std::int64_t>::max();
    while (!finished_) {
        if (!resume()) return false;
        if (finished_) break;
        const std::int64_t target = toTicks(waitUntil_);
        while (host_.ticks() < target) {
            if (host_.ticks() >= endTicks) return true;
            host_.step();
            if (afterFrame) afterFrame();
        }
    }
    return true;
}

}  // namespace orvex::host
