// The building's script class. "VAB.vtable" is the metatable of the building's script objects;
// its __index is the method library "VAB.method", whose own metatable "VAB.base" falls back on
// the host's "VESSEL.vtable", so every host vessel method stays available.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <strings.h>

#include "VAB.h"

namespace {

constexpr const char* kClassTable = "VAB.vtable";
constexpr const char* kMethodLibrary = "VAB.method";
constexpr const char* kBaseTable = "VAB.base";
constexpr const char* kHostVesselClass = "VESSEL.vtable";

//! The building behind the script object at idx: a userdata holding the interface of a live
//! vessel of the building's class. Raises a Lua argument error for anything else, so a stale
//! or foreign object is never dereferenced.
VAB* CheckBuilding(lua_State* L, int idx) {
    VESSEL* held = nullptr;
    if (lua_type(L, idx) == LUA_TUSERDATA && lua_objlen(L, idx) >= sizeof(VESSEL*))
        held = *static_cast<VESSEL**>(lua_touserdata(L, idx));
    VAB* building = nullptr;
    const DWORD count = held ? oapiGetVesselCount() : 0;
    for (DWORD i = 0; i < count && !building; ++i) {
        VESSEL* v = oapiGetVesselInterface(oapiGetVesselByIndex(static_cast<int>(i)));
        if (v != held) continue;
        const char* cls = v->GetClassName();
        if (cls && strcasecmp(cls, VAB::kClassName) == 0) building = dynamic_cast<VAB*>(v);
        break;
    }
    if (!building) luaL_argerror(L, idx, "assembly building object expected");
    return building;
}

int MoveVLCDoor(lua_State*) {
    return 0;
}

int OpenVLCDoor(lua_State* L) {
    VAB* building = CheckBuilding(L, 1);
    const int bay = static_cast<int>(lua_tointeger(L, 2));
    const int door = static_cast<int>(lua_tointeger(L, 3));
    lua_pushboolean(L, building->OpenDoor(bay, door));
    return 1;
}

// Answers with the last value it was given (nil when given none).
int CloseOrStopVLCDoor(lua_State* L) {
    if (lua_gettop(L) == 0) lua_pushnil(L);
    return 1;
}

int GetVLCDoorPos(lua_State* L) {
    luaL_checknumber(L, 2);
    lua_pushinteger(L, 0);
    lua_pushstring(L, "stopped");
    lua_pushnumber(L, 0.0);
    return 3;
}

const luaL_Reg kMethods[] = {
    {"MoveVLCDoor", MoveVLCDoor},         {"OpenVLCDoor", OpenVLCDoor},
    {"CloseVLCDoor", CloseOrStopVLCDoor}, {"StopVLCDoor", CloseOrStopVLCDoor},
    {"GetVLCDoorPos", GetVLCDoorPos},     {nullptr, nullptr},
};

// Builds the class in the registry. Runs protected: a script that took the global name "VAB"
// for something else than a table makes the library registration raise.
int RegisterClass(lua_State* L) {
    luaL_newmetatable(L, kClassTable);
    luaL_openlib(L, kMethodLibrary, kMethods, 0);
    luaL_newmetatable(L, kBaseTable);
    luaL_getmetatable(L, kHostVesselClass);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);  // the library falls back on the host's vessel class
    lua_setfield(L, -2, "__index");
    return 0;
}

}  // namespace

bool InstallVABLuaClass(lua_State* L) {
    luaL_getmetatable(L, kClassTable);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered && lua_cpcall(L, RegisterClass, nullptr) != 0) {
        oapiWriteLogV("(VAB::clbkGeneric) ERROR: registering the script class \"%s\" failed: %s", kClassTable,
                      lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)");
        lua_pop(L, 1);
        // Leave nothing half made, so a later object can try again.
        lua_pushnil(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kClassTable);
        return false;
    }
    luaL_getmetatable(L, kClassTable);
    lua_setmetatable(L, -2);
    return true;
}
