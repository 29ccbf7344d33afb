// The booster module's entry points. It has no module-wide resources, so it exports no
// InitModule or ExitModule.
#include <orvex/host.h>

#include <exception>

#include "Atlantis_SRB.h"

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new Atlantis_SRB(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the booster failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<Atlantis_SRB*>(vessel);
}

// The host asks this before another module takes a vessel of a booster class as a booster
// (interop/Lookup.h): only this module's own booster objects pass.
DLLCLBK void* orvexInstance(VESSEL* vessel) {
    return dynamic_cast<Atlantis_SRB*>(vessel);
}

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

DLLCLBK int GetModuleVersion() {
    return 1;
}
