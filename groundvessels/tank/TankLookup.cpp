/*
 * Narrows a host vessel to the tank in two steps, class name first and module instance second, so
 * scorching any other vessel, or null, does nothing.
 */
#include "TankLookup.h"

#include <strings.h>

#include "Atlantis_Tank.h"

namespace stackvessels {

Atlantis_Tank* AsTank(VESSEL* vessel) {
    if (!vessel) return nullptr;
    const char* cls = vessel->GetClassName();
    if (!cls || strcasecmp(cls, kTankClass) != 0) return nullptr;
    return orvex::ModuleInstance<Atlantis_Tank>(vessel, kTankModule);
}

bool ScorchTank(VESSEL* vessel) {
    Atlantis_Tank* tank = AsTank(vessel);
    if (!tank) return false;
    tank->UseBurntTexture();
    return true;
}

}  // namespace stackvessels
