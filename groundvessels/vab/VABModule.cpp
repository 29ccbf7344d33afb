// The assembly building module's entry points: it needs no module-wide set-up.
#include <orvex/host.h>

#include <exception>

#include "VAB.h"

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new VAB(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the assembly building failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete vessel;
}
