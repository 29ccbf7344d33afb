#include "OrbiterLookup.h"

#include <strings.h>

#include <cstring>

#include "Atlantis.h"

namespace launchsite {

Atlantis* FindOrbiter(const char* name, bool byPrefix) {
    if (!name || !*name) return nullptr;
    OBJHANDLE h = oapiGetVesselByName(name);
    VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
    const char* cls = v ? v->GetClassName() : nullptr;
    if (!cls) return nullptr;
    const bool match = byPrefix ? strncasecmp(cls, kOrbiterClass, std::strlen(kOrbiterClass)) == 0
                                : strcasecmp(cls, kOrbiterClass) == 0;
    return match ? static_cast<Atlantis*>(v) : nullptr;
}

bool HasHydraulicPressure(Atlantis& orbiter) {
    return orbiter.HasHydraulicPressure();
}

void SendPSN4(Atlantis& orbiter) {
    orbiter.SendPSN4();
}

void StartLaunchSequencer(Atlantis& orbiter, double launchMJD) {
    orbiter.SetLaunchMJD(launchMJD);
    orbiter.StartRSLS();
}

short ETPropellantPercent(Atlantis& orbiter) {
    return orbiter.GetETPropellantPercent();
}

}  // namespace launchsite
