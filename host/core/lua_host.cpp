#include "core/lua_host.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "cockpit/cockpit_host.h"
#include "core/files.h"
#include "core/host.h"
#include "core/key_names.h"

namespace orvex::host {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVesselClass = "VESSEL.vtable";
constexpr const char* kSelfKey = "orvex.LuaHost";          // registry: the LuaHost (light userdata)
constexpr const char* kLoadedKey = "orvex.script.loaded";  // registry: what require has loaded
constexpr int kHookInterval = 1000;                        // instructions between two looks at the limit
char kLoadingModule;                                       // require's mark of a module whose file is running

Host& hostOf() {
    return *Host::current();
}

// ---- chunks and files of scripts ----
//
// Functions that raise Lua errors (longjmp) keep their C++ objects in inner blocks that close
// before any call that may raise.

// A chunk's name for messages: a file name without its '@', the text after '=', else "[string]".
const char* shownChunkName(const char* chunkname) {
    return chunkname[0] == '@' || chunkname[0] == '=' ? chunkname + 1 : "[string]";
}

// Text chunks only: Lua 5.1 runs precompiled chunks without checking them, and a crafted one
// crashes the interpreter. Pushes the function or the message; returns lua_load's status.
int loadTextChunk(lua_State* L, const char* text, std::size_t size, const char* chunkname) {
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: binary chunks are refused", shownChunkName(chunkname));
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text, size, chunkname);
}

// A script file as luaL_loadfile takes it: a first line starting with '#' is skipped, its line
// end kept so line numbers hold.
void dropFirstLineComment(std::string& text) {
    if (!text.empty() && text[0] == '#') text.erase(0, std::min(text.find('\n'), text.size()));
}

// A file a script names, by the host's file rules (the host logs a refused name). Empty when
// refused or, for reading, absent; why says which.
std::optional<fs::path> scriptPath(const char* name, bool write, std::string& why) {
    Host& host = hostOf();
    auto path = write ? host.resolveWrite(name) : host.resolveRead(name);
    if (!path) {
        std::string reason;
        why = normaliseRootPath(name, &reason) ? (write ? "cannot be created" : "No such file or directory")
                                               : "refused (" + reason + ")";
    }
    return path;
}

// Loads a Lua file a script names: pushes the function or the message; returns lua_load's status.
int loadScriptFile(lua_State* L, const char* name) {
    std::string why, text;
    const auto path = scriptPath(name, false, why);
    if (!path || !readText(*path, text)) {
        lua_pushfstring(L, "cannot read %s: %s", name, why.empty() ? "not a file" : why.c_str());
        return LUA_ERRFILE;
    }
    dropFirstLineComment(text);
    return loadTextChunk(L, text.data(), text.size(), ("@" + std::string(name)).c_str());
}

// Pushes nil under the message on top: the failure results of the load functions.
int failWithMessage(lua_State* L) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int l_dofile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);  // no name: standard input, which is not the script's
    lua_settop(L, 1);
    if (loadScriptFile(L, name) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int l_loadfile(lua_State* L) {
    return loadScriptFile(L, luaL_checkstring(L, 1)) == 0 ? 1 : failWithMessage(L);
}

int l_loadstring(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkname = luaL_optstring(L, 2, text);
    return loadTextChunk(L, text, size, chunkname) == 0 ? 1 : failWithMessage(L);
}

// load(reader [, chunkname]): the reader's pieces are joined first, so the binary check sees
// the chunk's first byte.
int l_load(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkname = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    lua_pushliteral(L, "");  // 3: the text so far
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) break;
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) break;
        lua_concat(L, 2);
    }
    lua_settop(L, 3);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 3, &size);
    return loadTextChunk(L, text, size, chunkname) == 0 ? 1 : failWithMessage(L);
}

// require(name): the file name with '.' as '/' and ".lua" added, by the file rules; each module
// runs once and require hands out what it returned (true when nothing).
int l_require(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadedKey);  // 2
    lua_getfield(L, 2, name);
    if (lua_touserdata(L, -1) == &kLoadingModule)
        return luaL_error(L, "loop or previous error loading module '%s'", name);
    if (lua_toboolean(L, -1)) return 1;
    lua_pop(L, 1);
    int status = 0;
    {
        std::string file(name);
        std::replace(file.begin(), file.end(), '.', '/');
        status = loadScriptFile(L, (file + ".lua").c_str());
    }
    if (status != 0) return luaL_error(L, "module '%s' not found: %s", name, lua_tostring(L, -1));
    lua_pushlightuserdata(L, &kLoadingModule);
    lua_setfield(L, 2, name);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    if (!lua_isnil(L, -1)) lua_setfield(L, 2, name);
    lua_getfield(L, 2, name);
    if (lua_touserdata(L, -1) == &kLoadingModule) {
        lua_pushboolean(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, 2, name);
    }
    return 1;
}

// A mode as fopen takes it: r, w or a, then at most one '+' and one 'b' in either order.
bool validOpenMode(const char* mode) {
    if (*mode != 'r' && *mode != 'w' && *mode != 'a') return false;
    bool plus = false, binary = false;
    for (++mode; *mode; ++mode) {
        bool& seen = *mode == '+' ? plus : binary;
        if ((*mode != '+' && *mode != 'b') || seen) return false;
        seen = true;
    }
    return true;
}

// Pushes the real path of a file a script names, or the message; true when it pushed the path.
bool pushScriptPath(lua_State* L, const char* name, bool write) {
    std::string why;
    const auto path = scriptPath(name, write, why);
    if (path)
        lua_pushstring(L, path->c_str());
    else
        lua_pushfstring(L, "%s: %s", name, why.c_str());
    return path.has_value();
}

// io.open(name [, mode]) by the file rules: reading modes look in the run directory, then the
// data root; writing and updating modes ("w", "a", "r+") work in the run directory. Upvalue 1
// is the interpreter's own io.open.
int l_io_open(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    luaL_argcheck(L, validOpenMode(mode), 2, "invalid mode");
    lua_settop(L, 2);
    const bool write = mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
    if (!pushScriptPath(L, name, write)) return failWithMessage(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, -2);
    lua_pushstring(L, mode);
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L) - 2;
}

// io.lines(name) by the file rules; upvalue 1 is the interpreter's own io.lines.
int l_io_lines(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);  // no name: standard input, which is not the script's
    lua_settop(L, 1);
    if (!pushScriptPath(L, name, false)) return lua_error(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    return 1;
}

// xpcall(f, handler): the handler runs once f's error has unwound. Lua 5.1 runs a message handler
// with the instruction count switched off when the error came from the count itself, so a
// handler that loops would never be stopped.
int l_xpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_replace(L, 2);
        return lua_gettop(L) - 1;
    }
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    lua_pushboolean(L, 0);
    lua_replace(L, 2);
    return 2;
}

int panicOutsideScripts(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "orvex: unprotected error in the script interpreter: %s\n", message ? message : "?");
    return 0;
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

// vessel:get_parent(): the name of the vessel this one hangs on by one of its attachment points, or
// nil when it flies free.
int l_get_parent(lua_State* L) {
    HostVessel* v = LuaHost::checkVessel(L, 1);
    VESSEL* iface = v->iface;
    for (DWORD i = 0; iface && i < iface->AttachmentCount(true); ++i) {
        const OBJHANDLE parent = iface->GetAttachmentStatus(iface->GetAttachmentHandle(true, i));
        if (VESSEL* p = parent ? oapiGetVesselInterface(parent) : nullptr) {
            lua_pushstring(L, p->GetName());
            return 1;
        }
    }
    lua_pushnil(L);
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

int l_vc_position(lua_State* L) {
    const int position = static_cast<int>(luaL_checkinteger(L, 1));
    HostVessel* hv = lua_isstring(L, 2) ? hostOf().vesselByName(lua_tostring(L, 2)) : hostOf().focus();
    if (!hv) return luaL_error(L, "vc_position: no such vessel");
    lua_pushboolean(L, hostOf().cockpit().loadVC(*hv, position));
    return 1;
}

int l_snapshot(lua_State* L) {
    const char* what = luaL_checkstring(L, 1);
    const char* file = luaL_checkstring(L, 2);
    bool written = false;
    {
        const auto path = hostOf().resolveWrite(file);
        written = path && hostOf().cockpit().snapshot(what, path->string());
    }
    if (!written) LuaHost::of(L).noteFailedSnapshot();
    lua_pushboolean(L, written);
    return 1;
}

int l_save(lua_State* L) {
    lua_pushboolean(L, hostOf().saveScenarioFile(luaL_checkstring(L, 1)));
    return 1;
}

}  // namespace

LuaHost::LuaHost(Host& host) : host_(host) {
    L_ = lua_newstate(allocate, this);
    lua_atpanic(L_, panicOutsideScripts);
    lua_pushlightuserdata(L_, this);
    lua_setfield(L_, LUA_REGISTRYINDEX, kSelfKey);
    openLibraries();
    luaL_newmetatable(L_, kVesselClass);
    lua_pushvalue(L_, -1);
    lua_setfield(L_, -2, "__index");
    lua_pop(L_, 1);
    installBuiltins();
}

LuaHost::~LuaHost() {
    if (L_) lua_close(L_);
}

LuaHost& LuaHost::of(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
    auto* self = static_cast<LuaHost*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *self;
}

void* LuaHost::allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* self = static_cast<LuaHost*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        self->memoryUsed_ -= osize;
        return nullptr;
    }
    // Growth past the cap fails as a full heap would: the script gets "not enough memory".
    // Shrinking never fails, as Lua requires.
    if (nsize > osize && self->memoryUsed_ - osize + nsize > kMemoryLimit) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (block) self->memoryUsed_ = self->memoryUsed_ - osize + nsize;
    return block;
}

void LuaHost::openLibraries() {
    const luaL_Reg libraries[] = {
        {"", luaopen_base},          {LUA_TABLIBNAME, luaopen_table},  {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os}, {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
    for (const luaL_Reg& lib : libraries) {
        lua_pushcfunction(L_, lib.func);
        lua_pushstring(L_, lib.name);
        lua_call(L_, 1, 0);
    }
    // newproxy makes userdata with a metatable of the script's own: a __gc there runs with the
    // instruction count switched off.
    for (const char* name : {"getfenv", "setfenv", "newproxy"}) {
        lua_pushnil(L_);
        lua_setglobal(L_, name);
    }
    registerFunction("xpcall", l_xpcall);
    registerFunction("dofile", l_dofile);
    registerFunction("loadfile", l_loadfile);
    registerFunction("loadstring", l_loadstring);
    registerFunction("load", l_load);
    registerFunction("require", l_require);

    // io and os keep only what stays inside the file rules and leaves the process alone.
    lua_getglobal(L_, LUA_IOLIBNAME);
    lua_newtable(L_);
    lua_getfield(L_, -2, "open");
    lua_pushcclosure(L_, l_io_open, 1);
    lua_setfield(L_, -2, "open");
    lua_getfield(L_, -2, "lines");
    lua_pushcclosure(L_, l_io_lines, 1);
    lua_setfield(L_, -2, "lines");
    lua_getfield(L_, -2, "type");
    lua_setfield(L_, -2, "type");
    lua_setglobal(L_, LUA_IOLIBNAME);
    lua_pop(L_, 1);
    // The files' metatable is shut to scripts, so none can give it a __gc of its own.
    luaL_getmetatable(L_, LUA_FILEHANDLE);
    lua_pushliteral(L_, LUA_FILEHANDLE);
    lua_setfield(L_, -2, "__metatable");
    lua_pop(L_, 1);
    lua_getglobal(L_, LUA_OSLIBNAME);
    lua_newtable(L_);
    for (const char* name : {"clock", "date", "difftime", "time"}) {
        lua_getfield(L_, -2, name);
        lua_setfield(L_, -2, name);
    }
    lua_setglobal(L_, LUA_OSLIBNAME);
    lua_pop(L_, 1);

    // What require hands out: the libraries by name, then the modules it ran.
    lua_newtable(L_);
    for (const char* name :
         {LUA_COLIBNAME, LUA_TABLIBNAME, LUA_IOLIBNAME, LUA_OSLIBNAME, LUA_STRLIBNAME, LUA_MATHLIBNAME}) {
        lua_getglobal(L_, name);
        lua_setfield(L_, -2, name);
    }
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    lua_setfield(L_, -2, "_G");
    lua_setfield(L_, LUA_REGISTRYINDEX, kLoadedKey);
}

void LuaHost::installBuiltins() {
    registerVesselMethod("get_name", l_get_name);
    registerVesselMethod("get_classname", l_get_classname);
    registerVesselMethod("get_parent", l_get_parent);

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
    registerFunction("vc_position", l_vc_position);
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

int LuaHost::waitFor(lua_State* L, double t) {
    // A coroutine the script made cannot hand the host a wait: its yield goes to the script.
    if (L != thread_) return luaL_error(L, "only the script itself can wait, not a coroutine it made");
    waitUntil_ = t;
    waitFromTicks_ = host_.ticks();
    return lua_yield(L, 0);
}

int LuaHost::l_wait(lua_State* L) {
    const double dt = luaL_checknumber(L, 1);
    LuaHost& self = of(L);
    if (!std::isfinite(dt))
        self.host_.log(std::string("(Script) wait(") + lua_tostring(L, 1) +
                       "): not a time; waiting one frame");
    return self.waitFor(L, self.host_.simT() + (std::isfinite(dt) && dt > 0 ? dt : 0.0));
}

int LuaHost::l_wait_until(lua_State* L) {
    const double t = luaL_checknumber(L, 1);
    LuaHost& self = of(L);
    if (!std::isfinite(t))
        self.host_.log(std::string("(Script) wait_until(") + lua_tostring(L, 1) +
                       "): not a time; waiting one frame");
    return self.waitFor(L, std::isfinite(t) ? t : self.host_.simT());
}

void LuaHost::countHook(lua_State* L, lua_Debug*) {
    LuaHost& self = of(L);
    self.instructions_ += kHookInterval;
    if (self.instructions_ < self.instructionLimit_) return;
    // From here on the thread stops at every instruction, so a pcall that catches the stop cannot
    // carry on: the error climbs to the script's top.
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    if (self.thread_ && self.thread_ != L) lua_sethook(self.thread_, countHook, LUA_MASKCOUNT, 1);
    // Level 0 is the running function: a hook has no call frame of its own.
    luaL_where(L, 0);
    lua_pushfstring(L, "stopped after %d instructions without a wait",
                    static_cast<int>(std::min<std::int64_t>(self.instructionLimit_, 2'000'000'000)));
    lua_concat(L, 2);
    lua_error(L);
}

bool LuaHost::loadScript(const std::string& source, bool isFile) {
    int rc = 0;
    if (isFile) {
        std::string text;
        if (!readText(source, text)) {
            lastError_ = "cannot read the script " + source;
            host_.log("(Script) " + lastError_);
            finished_ = true;
            return false;
        }
        dropFirstLineComment(text);
        rc = loadTextChunk(L_, text.data(), text.size(), ("@" + source).c_str());
    } else {
        rc = loadTextChunk(L_, source.data(), source.size(), "script");
    }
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
    // Coroutines the script makes inherit the count, so their loops are stopped too.
    lua_sethook(thread_, countHook, LUA_MASKCOUNT, kHookInterval);
    finished_ = false;
    waitUntil_ = host_.simT();
    waitFromTicks_ = host_.ticks();
    return true;
}

bool LuaHost::resume() {
    if (!thread_) {
        lastError_ = "no script loaded";
        return false;
    }
    if (finished_) return lastError_.empty();
    instructions_ = 0;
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
    // Times beyond the clock's range (and NaN) are never reached.
    const auto toTicks = [](double t) -> std::int64_t {
        const double ticks = t * static_cast<double>(Host::kTicksPerSecond);
        if (!(ticks < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
        return ticks > -9.2e18 ? std::llround(ticks) : std::numeric_limits<std::int64_t>::min();
    };
    const std::int64_t endTicks = toTicks(endSimT);
    while (!finished_) {
        if (!resume()) return false;
        if (finished_) break;
        // A wait for no time, or for a time already past, still lets one frame pass.
        const std::int64_t target = std::max(toTicks(waitUntil_), waitFromTicks_ + 1);
        while (host_.ticks() < target) {
            if (host_.ticks() >= endTicks || host_.runFailed()) return true;
            host_.step();
            if (afterFrame) afterFrame();
        }
    }
    return true;
}

}  // namespace orvex::host
