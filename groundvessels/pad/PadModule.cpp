// The pad module's entry points: InitModule keeps the module instance (the control dialog opens from
// its resources) and registers the host's custom dialog controls; ExitModule unregisters them.
#include <orvex/dialog.h>
#include <orvex/host.h>

#include <exception>

#include "OrvexPad.h"

DLLCLBK void InitModule(HINSTANCE hModule) {
    OrvexPad::SetModuleInstance(hModule);
    oapiRegisterCustomControls(hModule);
}

DLLCLBK void ExitModule(HINSTANCE hModule) {
    oapiUnregisterCustomControls(hModule);
    OrvexPad::SetModuleInstance(nullptr);
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    try {
        return new OrvexPad(hVessel, flightmodel);
    } catch (const std::exception& e) {
        oapiWriteLogV("(ovcInit) ERROR: creating the launch pad failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<OrvexPad*>(vessel);
}

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

DLLCLBK int GetModuleVersion() {
    return 1;
}
