// The floodlight trailer module's entry points. InitModule and ExitModule have nothing to do.
#include <orvex/host.h>

#include <exception>

#include "XenonLights.h"

DLLCLBK void InitModule(HINSTANCE) {}

DLLCLBK void ExitModule(HINSTANCE) {}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new XenonLights(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the floodlight trailer failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<XenonLights*>(vessel);
}
