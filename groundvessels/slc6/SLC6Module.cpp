// The SLC-6 module's entry points: InitModule keeps the module instance (the control dialog opens
// from its resources) and registers the host's custom dialog controls; ExitModule unregisters them.
#include <orvex/dialog.h>
#include <orvex/host.h>

#include <exception>

#include "SLC6.h"

DLLCLBK void InitModule(HINSTANCE hModule) {
    SLC6::SetModuleInstance(hModule);
    oapiRegisterCustomControls(hModule);
}

DLLCLBK void ExitModule(HINSTANCE hModule) {
    oapiUnregisterCustomControls(hModule);
    SLC6::SetModuleInstance(nullptr);
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new SLC6(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the SLC-6 launch site failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<SLC6*>(vessel);
}

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

DLLCLBK int GetModuleVersion() {
    return 1;
}
