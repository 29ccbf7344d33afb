// Script methods of a vessel object for its flight state and its control inputs.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <orvex/vessel.h>

#include "core/host.h"
#include "core/host_vessel.h"
#include "core/lua_host.h"
#include "physics/world.h"

namespace orvex::host::physics {

namespace {

// Slot 1 holds the object the method was called on. luaL_error does not return, so the dereference
// below is reached only when the vessel has an interface.
VESSEL& vesselArg(lua_State* L) {
    HostVessel* hv = LuaHost::checkVessel(L, 1);
    if (!hv->iface) luaL_error(L, "vessel %s has no interface", hv->name.c_str());
    return *hv->iface;
}

// The range is checked before the cast, so no value outside the standard groups becomes a
// THGROUP_TYPE. A bad number raises a Lua error that names argument idx.
THGROUP_TYPE groupArg(lua_State* L, int idx) {
    const lua_Integer g = luaL_checkinteger(L, idx);
    luaL_argcheck(L, g >= 0 && g < THGROUP_STANDARD_COUNT, idx, "not a standard thruster group (0..14)");
    return static_cast<THGROUP_TYPE>(g);
}

// The getter is a template argument, so each instance has the plain signature Lua expects and
// needs no upvalue to know which value to read.
template <double (VESSEL::*Get)() const>
int number(lua_State* L) {
    lua_pushnumber(L, (vesselArg(L).*Get)());
    return 1;
}

// The integer is a set of bits, landed and ground contact, which can both be present, so scripts
// have to test bits and not compare the whole value.
int l_get_flightstatus(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(vesselArg(L).GetFlightStatus()));
    return 1;
}

int l_get_thrustergrouplevel(lua_State* L) {
    VESSEL& v = vesselArg(L);
    lua_pushnumber(L, v.GetThrusterGroupLevel(groupArg(L, 2)));
    return 1;
}

// Both arguments are checked before the vessel is touched, so a call with a bad argument leaves
// the group's level as it was.
int l_set_thrustergrouplevel(lua_State* L) {
    VESSEL& v = vesselArg(L);
    v.SetThrusterGroupLevel(groupArg(L, 2), luaL_checknumber(L, 3));
    return 0;
}

//! The keyboard and joystick input of a standard group (rotation, translation, main), held until changed.
int l_set_control_input(lua_State* L) {
    VESSEL& v = vesselArg(L);
    // The vessel clamps the level to 0..1 and ignores a non-finite one.
    v.SetManualControlLevel(groupArg(L, 2), luaL_checknumber(L, 3));
    return 0;
}

// Returns the stored input, not the thrust level that the group's thrusters have reached.
int l_get_control_input(lua_State* L) {
    VESSEL& v = vesselArg(L);
    lua_pushnumber(L, v.GetManualControlLevel(groupArg(L, 2)));
    return 1;
}

}  // namespace

// The flag is set on the first call, so later calls on the same World register nothing twice.
void World::registerScriptMethods() {
    if (scriptMethods_) return;
    scriptMethods_ = true;
    host_.registerVesselMethod("get_altitude", number<&VESSEL::GetAltitude>);
    host_.registerVesselMethod("get_airspeed", number<&VESSEL::GetAirspeed>);
    host_.registerVesselMethod("get_groundspeed", number<&VESSEL::GetGroundspeed>);
    host_.registerVesselMethod("get_machnumber", number<&VESSEL::GetMachNumber>);
    host_.registerVesselMethod("get_dynpressure", number<&VESSEL::GetDynPressure>);
    host_.registerVesselMethod("get_mass", number<&VESSEL::GetMass>);
    host_.registerVesselMethod("get_emptymass", number<&VESSEL::GetEmptyMass>);
    host_.registerVesselMethod("get_totalpropellantmass", number<&VESSEL::GetTotalPropellantMass>);
    host_.registerVesselMethod("get_pitch", number<&VESSEL::GetPitch>);
    host_.registerVesselMethod("get_bank", number<&VESSEL::GetBank>);
    host_.registerVesselMethod("get_yaw", number<&VESSEL::GetYaw>);
    host_.registerVesselMethod("get_flightstatus", l_get_flightstatus);
    host_.registerVesselMethod("get_thrustergrouplevel", l_get_thrustergrouplevel);
    host_.registerVesselMethod("set_thrustergrouplevel", l_set_thrustergrouplevel);
    host_.registerVesselMethod("set_control_input", l_set_control_input);
    host_.registerVesselMethod("get_control_input", l_get_control_input);
}

}  // namespace orvex::host::physics
