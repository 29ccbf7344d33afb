// Exports a vessel module provides. The host looks them up by these names.
#pragma once

#include <orvex/types.h>

class VESSEL;

#define DLLCLBK extern "C" __attribute__((visibility("default")))

// DLLCLBK void InitModule(HINSTANCE hModule);
// DLLCLBK void ExitModule(HINSTANCE hModule);
// DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
// DLLCLBK void ovcExit(VESSEL* vessel);
