// Finding the launch platform or launch tower behind a host vessel interface. The class name is
// tested first; only a vessel of a known class is then converted, and a cross-cast through the
// vessel's own type information gives null rather than a wrong pointer for any other object.
//
// The cross-cast is sound whichever module made the vessel: both interfaces are header-only
// classes, so every module carries their type information, and the C++ runtime matches type
// information by its mangled name across modules loaded apart (RTLD_LOCAL), while the offset
// comes from the object's own module. A vessel of another module or a plain host vessel that has
// the class name but not the interface gives null. The modules' own classes (orbiter, booster,
// tank), whose type information lives in their module only, go through orvex/module_instance.h.
#pragma once

#include <orvex/vessel.h>
#include <strings.h>

#include <cstring>

#include "IOrvexLaunchTower.h"
#include "IOrvexMLP.h"

namespace launchsite {

inline constexpr const char* kMLPClass = "Orvex_MLP";
inline constexpr const char* kSLC6Class = "Orvex_SLC6";
inline constexpr const char* kPadClassPrefix = "Orvex_Pad";

//! The platform interface of a vessel whose class name is "Orvex_MLP" or "Orvex_SLC6" (whole
//! name, any case); null for any other vessel or none.
inline IOrvexMLP* AsLaunchPlatform(VESSEL* v) {
    if (!v) return nullptr;
    const char* cls = v->GetClassName();
    if (!cls || (strcasecmp(cls, kMLPClass) != 0 && strcasecmp(cls, kSLC6Class) != 0)) return nullptr;
    return dynamic_cast<IOrvexMLP*>(v);
}

//! The tower interface of a vessel whose class name begins with "Orvex_Pad" or "Orvex_SLC6" (any
//! case); null for any other vessel or none.
inline IOrvexLaunchTower* AsLaunchTower(VESSEL* v) {
    if (!v) return nullptr;
    const char* cls = v->GetClassName();
    if (!cls) return nullptr;
    const bool known = strncasecmp(cls, kPadClassPrefix, std::strlen(kPadClassPrefix)) == 0 ||
                       strncasecmp(cls, kSLC6Class, std::strlen(kSLC6Class)) == 0;
    return known ? dynamic_cast<IOrvexLaunchTower*>(v) : nullptr;
}

}  // namespace launchsite
