// Another module's door into the tank vessel (the orbiter's booster separation): the class-name
// test, the host's check that the object is one of the tank module's (orvex/module_instance.h) and
// the scorching call. The tank's type information stays in its own module, so the call is made
// here, in code built without the sanitizer's dynamic-type check.
#pragma once

#include <orvex/host.h>

class Atlantis_Tank;

namespace stackvessels {

//! The tank's vessel class (its "Type" item chooses the tank type).
inline constexpr const char* kTankClass = "Orvex_Tank";
//! The module whose vessels are tanks.
inline constexpr const char* kTankModule = "Orvex_Tank";

//! The vessel as the tank when its class name is the tank's (any case) and the object is one of the
//! tank module's; null otherwise (a vessel that has the name but is not the module's object is
//! logged by the host).
Atlantis_Tank* AsTank(VESSEL* vessel);

//! Switches the tank to its scorched texture (Atlantis_Tank::UseBurntTexture); false, with
//! nothing done, when the vessel is no tank.
bool ScorchTank(VESSEL* vessel);

}  // namespace stackvessels
