#include "OrvexVessel.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <new>

#include "Atlantis.h"
#include "ModuleResources.h"

DLLCLBK void InitModule(HINSTANCE hModule) {
    CreateModuleResources(hModule);
}

DLLCLBK void ExitModule(HINSTANCE) {
    ReleaseModuleResources();
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new Atlantis(hVessel, flightmodel);
    } catch (const std::exception& e) {
        fw::WriteLog(256, "(ovcInit) ERROR: creating the orbiter failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<Atlantis*>(vessel);
}

// The host asks this before another module (the pad, the launch control center) takes a vessel of
// the orbiter's class as the orbiter (interop/Lookup.h): only this module's own orbiters pass.
DLLCLBK void* orvexInstance(VESSEL* vessel) {
    return dynamic_cast<Atlantis*>(vessel);
}

DLLCLBK bool gpcReadValue(int, int, int*) {
    return false;
}

DLLCLBK bool gpcSetValue(int, int, int) {
    return false;
}
