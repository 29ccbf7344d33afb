// The tank module's entry points. It has no module-wide resources, so it exports no InitModule
// or ExitModule.
#include <orvex/host.h>

#include <exception>

#include "Atlantis_Tank.h"

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new Atlantis_Tank(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the tank failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<Atlantis_Tank*>(vessel);
}

// The host asks this before another module takes a vessel of the tank's class as the tank
// (interop/Lookup.h): only this module's own tank objects pass.
DLLCLBK void* orvexInstance(VESSEL* vessel) {
    return dynamic_cast<Atlantis_Tank*>(vessel);
}

DLLCLBK void ovcSetState(VESSEL* vessel, const VESSELSTATUS* status) {
    if (vessel && status) vessel->DefSetState(status);
}

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

DLLCLBK int GetModuleVersion() {
    return 1;
}
