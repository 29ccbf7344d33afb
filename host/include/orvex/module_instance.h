// The host's check that a vessel is an object of a given module.
//
// A vessel's class name comes from a class configuration, and any configuration (one in a run
// directory too) may give a known class name to a vessel that another module, or no module,
// serves. A module that calls a vessel of a class one module serves (the orbiter, a booster, the
// tank) therefore asks the host after its class-name test, before it converts the vessel to the
// published interface it calls (framework/interop/Lookup.h):
//
//   if (orvexGetModuleInstance(v, "OrvexVessel")) orbiter = dynamic_cast<IOrvexOrbiter*>(v);
//
// The host answers only for the interface of a live vessel made by the module of that name (the
// one its class configuration's Module item loaded, or a module a test linked in under it), and
// only with what that module's orvexInstance export (orvex/module.h) makes of the object, checked
// against the class's own type information. Every other vessel is null, and the host logs why,
// once per vessel and module (a pointer no live vessel is behind: once per pointer, for the first
// 32 such pointers); the caller takes the vessel as absent.
#pragma once

class VESSEL;

//! The object behind vessel as the class of the module named module (the name a class
//! configuration's Module item gives), as that module's orvexInstance export converts it; null,
//! logged once per vessel and module (once per pointer when no live vessel is behind it), when
//! vessel is no live vessel made by that module or the module does not take it as its own. Null
//! vessel or module: null, not logged.
void* orvexGetModuleInstance(VESSEL* vessel, const char* module);

namespace orvex {

//! orvexGetModuleInstance as a pointer to T, the class the module's orvexInstance converts to.
template <class T>
T* ModuleInstance(VESSEL* vessel, const char* module) {
    return static_cast<T*>(orvexGetModuleInstance(vessel, module));
}

}  // namespace orvex
