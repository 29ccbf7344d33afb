// The orbiter's methods on its script objects. When the host makes a script object of an orbiter it
// sends message 2 with the interpreter, the object on top of its stack; the orbiter gives the object
// a metatable whose methods are its own ("gear", "ODS_ring", "read_discrete", "list_bundles") and,
// behind them, every method of the host's vessel class.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <discsignals/DiscreteBundle.h>
#include <orvex/oapi.h>

#include "Atlantis.h"

namespace {

constexpr const char* kObjectClass = "Orvex.vtable";
constexpr const char* kMethods = "Orvex.method";
constexpr const char* kMethodsBase = "Orvex.base";
constexpr const char* kHostVesselClass = "VESSEL.vtable";
constexpr const char* kOverride = "VESSEL.Orvex";

//! The orbiter behind argument idx: only an object this orbiter module set up qualifies, so another
//! userdata is never read as a vessel pointer.
Atlantis* OrbiterOf(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) < sizeof(VESSEL*)) return nullptr;
    if (!lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, kObjectClass);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!ours) return nullptr;
    VESSEL* v = *static_cast<VESSEL**>(lua_touserdata(L, idx));
    // The object may outlive its vessel: only a vessel the host still has is looked at.
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i)
        if (oapiGetVesselInterface(oapiGetVesselByIndex(static_cast<int>(i))) == v)
            return dynamic_cast<Atlantis*>(v);
    return nullptr;
}

// The landing gear and the docking ring take no command from a script: their argument is read only.
int l_gear(lua_State* L) {
    (void)lua_tointeger(L, 2);
    return 0;
}

int l_ODS_ring(lua_State* L) {
    (void)lua_tonumber(L, 2);
    return 0;
}

//! read_discrete(name [, ...]): the voltages of the bundle's lines from line 0, all of them, or as many
//! as there are arguments after the name; a line beyond the bundle's count reads 0.
int l_read_discrete(lua_State* L) {
    const int args = lua_gettop(L);
    if (args < 2) return 0;
    Atlantis* sts = OrbiterOf(L, 1);
    if (sts == nullptr || lua_type(L, 2) != LUA_TSTRING) return 0;
    const discsignals::DiscreteBundle* bundle =
        sts->GetBundleManager()->FindBundle(std::string(lua_tostring(L, 2)));
    if (bundle == nullptr) return 0;
    const int lines = bundle->CountLines();
    const int count = args == 2 ? lines : args - 2;
    if (!lua_checkstack(L, count)) return 0;
    for (int line = 0; line < count; ++line)
        lua_pushnumber(L, line < lines ? bundle->GetVoltage(static_cast<unsigned short>(line)) : 0.0);
    return count;
}

//! list_bundles(): the names of the orbiter's bundles in creation order.
int l_list_bundles(lua_State* L) {
    Atlantis* sts = OrbiterOf(L, 1);
    if (sts == nullptr) return 0;
    const discsignals::DiscreteBundleManager& bundles = *sts->GetBundleManager();
    const unsigned int n = bundles.CountBundles();
    lua_createtable(L, static_cast<int>(n), 0);
    for (unsigned int i = 0; i < n; ++i) {
        lua_pushstring(L, bundles.FindBundle(i)->GetName().c_str());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

const luaL_Reg kMethodTable[] = {{"gear", l_gear},
                                 {"ODS_ring", l_ODS_ring},
                                 {"read_discrete", l_read_discrete},
                                 {"list_bundles", l_list_bundles},
                                 {nullptr, nullptr}};

}  // namespace

int Atlantis::InstallLuaMethods(lua_State* L) {
    const int object = lua_gettop(L);
    if (object < 1) return 0;
    lua_getfield(L, LUA_REGISTRYINDEX, kOverride);
    if (!lua_isnil(L, -1)) {
        lua_setmetatable(L, object);
        return 0;
    }
    lua_pop(L, 1);

    luaL_newmetatable(L, kObjectClass);          // object's metatable
    luaL_openlib(L, kMethods, kMethodTable, 0);  // the methods
    luaL_newmetatable(L, kMethodsBase);
    luaL_getmetatable(L, kHostVesselClass);
    lua_setfield(L, -2, "__index");  // the host's vessel methods behind them
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, object);
    lua_settop(L, object);
    return 0;
}
