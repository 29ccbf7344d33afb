// Finding another module's vessel behind a host vessel interface, one way for every published
// interface: the class name is tested first, then the host vessel interface is cross-cast to the
// interface with dynamic_cast, which gives null for any object that does not implement it.
//
// The cast is sound whichever module made the vessel: the interfaces are header-only abstract
// classes, so every module carries their type information, and the C++ runtime (and the
// sanitizer's dynamic-type check) matches type information by its mangled name across modules
// loaded apart (RTLD_LOCAL), while the offset comes from the object's own module. No module's own
// vessel class is named outside that module.
//
// A class that one module serves (the orbiter, the boosters, the tank) is also asked of the host
// before the cast (orvexGetModuleInstance, orvex/module_instance.h): only a live vessel made by that
// module passes, so a class configuration elsewhere that gives the class name to a vessel of
// another module, or of none, makes no call, and the host logs that vessel once. The platform and
// tower interfaces are implemented by vessels of several modules, so for them the cast decides.
#pragma once

#include <orvex/module_instance.h>
#include <orvex/vessel.h>

#include <span>

#include "IOrvexLaunchTower.h"
#include "IOrvexMLP.h"
#include "IOrvexOrbiter.h"
#include "IOrvexSRB.h"
#include "IOrvexTank.h"

namespace interop {

//! A vessel class name a published interface is looked for on.
struct PublishedClass {
    const char* name;
    bool prefix;         //!< the vessel's class name need only begin with name
    const char* module;  //!< the one module that serves the class; null when vessels of any module may
};

inline constexpr const char* kOrbiterClass = "OrvexVessel";
inline constexpr const char* kOrbiterModule = "OrvexVessel";
inline constexpr const char* kMLPClass = "Orvex_MLP";
inline constexpr const char* kSLC6Class = "Orvex_SLC6";
inline constexpr const char* kPadClassPrefix = "Orvex_Pad";
inline constexpr const char* kBoosterModule = "Orvex_SRB";
//! The tank's vessel class (its "Type" item chooses the tank type).
inline constexpr const char* kTankClass = "Orvex_Tank";
inline constexpr const char* kTankModule = "Orvex_Tank";

//! The entry of classes the vessel's class name matches (any case), or null for no vessel, a vessel
//! without a class name or another class.
const PublishedClass* MatchClass(VESSEL* vessel, std::span<const PublishedClass> classes);

//! The vessel as Interface when its class is one of classes and, for a class one module serves, the
//! host confirms the vessel is that module's; null otherwise.
template <class Interface>
Interface* Find(VESSEL* vessel, std::span<const PublishedClass> classes) {
    const PublishedClass* c = MatchClass(vessel, classes);
    if (!c) return nullptr;
    if (c->module && !orvexGetModuleInstance(vessel, c->module)) return nullptr;
    return dynamic_cast<Interface*>(vessel);
}

//! The platform interface of a vessel whose class name is "Orvex_MLP" or "Orvex_SLC6" (whole name,
//! any case); null for any other vessel or none.
IOrvexMLP* AsLaunchPlatform(VESSEL* vessel);

//! The tower interface of a vessel whose class name begins with "Orvex_Pad" or "Orvex_SLC6" (any
//! case); null for any other vessel or none.
IOrvexLaunchTower* AsLaunchTower(VESSEL* vessel);

//! The orbiter's services of a vessel whose class name is "OrvexVessel" (any case), or with byPrefix
//! only begins with it, made by the orbiter module; null otherwise. The pointer is good until the
//! vessel is deleted: a caller that uses the orbiter over many frames keeps the vessel's handle and
//! asks again (groundvessels' VesselLink), never the pointer.
IOrvexOrbiter* AsOrbiter(VESSEL* vessel, bool byPrefix);

//! The booster interface of a vessel of a booster class made by the booster module; null otherwise.
IOrvexSRB* AsBooster(VESSEL* vessel);

//! The tank interface of a vessel of the tank's class made by the tank module; null otherwise.
IOrvexTank* AsTank(VESSEL* vessel);

//! Hands a booster the state of its burn right after its release (SetPostSeparationParams); false,
//! with nothing done, when the vessel is no booster.
bool HandOverBooster(VESSEL* vessel, double ignitionTime, double thrustLevel, double propellantFraction);

//! Switches the tank to its scorched texture (UseBurntTexture); false, with nothing done, when the
//! vessel is no tank.
bool ScorchTank(VESSEL* vessel);

}  // namespace interop
