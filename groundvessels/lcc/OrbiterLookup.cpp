/*
 * Picks out the orbiter by class name, then by module, and passes launch calls straight through to
 * it.
 */
#include "OrbiterLookup.h"

#include <strings.h>

#include <cstring>

#include "Atlantis.h"

namespace launchsite {

Atlantis* AsOrbiter(VESSEL* v, bool byPrefix) {
    const char* cls = v ? v->GetClassName() : nullptr;
    if (!cls) return nullptr;
    // Only the first 11 characters count with byPrefix: "orvexvessel_B" matches there but fails
    // the full comparison.
    const bool match = byPrefix ? strncasecmp(cls, kOrbiterClass, std::strlen(kOrbiterClass)) == 0
                                : strcasecmp(cls, kOrbiterClass) == 0;
    return match ? orvex::ModuleInstance<Atlantis>(v, kOrbiterModule) : nullptr;
}

bool HasHydraulicPressure(Atlantis& orbiter) {
    return orbiter.HasHydraulicPressure();
}

void SendPSN4(Atlantis& orbiter) {
    orbiter.SendPSN4();
}

void StartLaunchSequencer(Atlantis& orbiter, double launchMJD) {
    // Set before the start, so the sequencer has this launch time from its outset.
    orbiter.SetLaunchMJD(launchMJD);
    orbiter.StartRSLS();
}

short ETPropellantPercent(Atlantis& orbiter) {
    return orbiter.GetETPropellantPercent();
}

}  // namespace launchsite
