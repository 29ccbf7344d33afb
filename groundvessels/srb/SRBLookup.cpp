/*
 * Finds the booster behind a vessel pointer: the class name picks the candidates, then the module
 * check decides whether the pointer may be used as an Atlantis_SRB. HandOverBooster relies on that
 * lookup.
 */
#include "SRBLookup.h"

#include <strings.h>

#include "Atlantis_SRB.h"

namespace stackvessels {

Atlantis_SRB* AsBooster(VESSEL* vessel) {
    if (!vessel) return nullptr;
    const char* cls = vessel->GetClassName();
    for (const char* booster : kBoosterClasses)
        if (cls && strcasecmp(cls, booster) == 0)
            return orvex::ModuleInstance<Atlantis_SRB>(vessel, kBoosterModule);
    return nullptr;
}

bool HandOverBooster(VESSEL* vessel, double ignitionTime, double thrustLevel, double propellantFraction) {
    Atlantis_SRB* booster = AsBooster(vessel);
    if (!booster) return false;
    booster->SetPostSeparationParams(ignitionTime, thrustLevel, propellantFraction);
    return true;
}

}  // namespace stackvessels
