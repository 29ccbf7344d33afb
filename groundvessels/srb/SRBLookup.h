// Another module's door into a booster vessel (the orbiter's booster separation): the class-name
// test, the host's check that the object is one of the booster module's (orvex/module_instance.h)
// and the hand-over call. The booster's type information stays in its own module, so the call is
// made here, in code built without the sanitizer's dynamic-type check.
#pragma once

#include <orvex/host.h>

class Atlantis_SRB;

namespace stackvessels {

//! The booster classes (one per side and case type; each class's configuration names the module).
inline constexpr const char* const kBoosterClasses[] = {"Orvex_LSRB", "Orvex_RSRB", "Orvex_LSRB_FWC",
                                                        "Orvex_RSRB_FWC"};
//! The module whose vessels are boosters.
inline constexpr const char* kBoosterModule = "Orvex_SRB";

//! The vessel as a booster when its class name is a booster class (any case) and the object is one
//! of the booster module's; null otherwise (a vessel that has the name but is not the module's
//! object is logged by the host).
Atlantis_SRB* AsBooster(VESSEL* vessel);

//! Hands a booster the state of its burn right after its release
//! (Atlantis_SRB::SetPostSeparationParams); false, with nothing done, when the vessel is no booster.
bool HandOverBooster(VESSEL* vessel, double ignitionTime, double thrustLevel, double propellantFraction);

}  // namespace stackvessels
