// The launch site's one door into the orbiter, another module's vessel: finding it behind a host
// vessel interface and the launch operations the pad and the launch control center call on it.
// A vessel whose class name is the orbiter's is taken as the orbiter only when the host confirms
// it is an object of the orbiter's module (orvex/module_instance.h); only the orbiter's virtual
// operations are called, and the orbiter's type information stays in its own module.
#pragma once

#include <orvex/host.h>

class Atlantis;

namespace launchsite {

inline constexpr const char* kOrbiterClass = "OrvexVessel";
//! The module whose vessels are orbiters.
inline constexpr const char* kOrbiterModule = "OrvexVessel";

//! The vessel as the orbiter: its class name equal to "OrvexVessel" (any case), or with byPrefix
//! only beginning with it, and the object one of the orbiter module's; null for no vessel or
//! another class (a vessel that has the class name but is not the module's object is logged by
//! the host). The pointer is good until the vessel is deleted: callers keep the vessel through a
//! VesselLink, never the pointer.
Atlantis* AsOrbiter(VESSEL* vessel, bool byPrefix);

// The orbiter's launch operations.
bool HasHydraulicPressure(Atlantis& orbiter);
void SendPSN4(Atlantis& orbiter);
//! The launch time to the orbiter's sequencer, then the sequencer's start.
void StartLaunchSequencer(Atlantis& orbiter, double launchMJD);
//! The tank load in percent of a full tank; -1 once the tank is gone.
short ETPropellantPercent(Atlantis& orbiter);

}  // namespace launchsite
