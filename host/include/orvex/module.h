// Exports a vessel module provides. The host looks them up by these names.
#pragma once

#include <orvex/types.h>

class VESSEL;

#define DLLCLBK extern "C" __attribute__((visibility("default")))

// Declared here so that a module's definitions are checked against what the host calls.
// InitModule and ExitModule are optional; ovcInit and ovcExit are required.

//! Once, before the module's first vessel; hModule identifies the module for its lifetime.
DLLCLBK void InitModule(HINSTANCE hModule);
//! Once at shutdown, after the module's last vessel is gone.
DLLCLBK void ExitModule(HINSTANCE hModule);
//! Creates the vessel object for a new vessel; null when it cannot be created.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
//! Destroys what ovcInit returned.
DLLCLBK void ovcExit(VESSEL* vessel);
