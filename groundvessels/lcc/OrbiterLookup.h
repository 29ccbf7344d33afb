// The launch site's one door into the orbiter, another module's vessel: finding it behind a host
// vessel interface and the launch operations the pad and the launch control center call on it.
// Only a vessel whose class name is the orbiter's is converted, and only the orbiter's virtual
// operations are called; the orbiter's type information stays in its own module.
#pragma once

#include <orvex/host.h>

class Atlantis;

namespace launchsite {

inline constexpr const char* kOrbiterClass = "OrvexVessel";

//! The vessel of that name as the orbiter: its class name equal to "OrvexVessel" (any case), or
//! with byPrefix only beginning with it; null when there is no such vessel or it is another class.
Atlantis* FindOrbiter(const char* name, bool byPrefix);

// The orbiter's launch operations.
bool HasHydraulicPressure(Atlantis& orbiter);
void SendPSN4(Atlantis& orbiter);
//! The launch time to the orbiter's sequencer, then the sequencer's start.
void StartLaunchSequencer(Atlantis& orbiter, double launchMJD);
//! The tank load in percent of a full tank; -1 once the tank is gone.
short ETPropellantPercent(Atlantis& orbiter);

}  // namespace launchsite
