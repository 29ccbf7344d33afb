// Exports a vessel module provides. The host looks them up by these names.
#pragma once

#include <orvex/types.h>

class VESSEL;

#define DLLCLBK extern "C" __attribute__((visibility("default")))

// Declared here so that a module's definitions are checked against what the host calls.
// InitModule and ExitModule are optional; ovcInit and ovcExit are required.

//! Once per load, before the module's first vessel in any host of the process; hModule
//! identifies the module for its lifetime.
DLLCLBK void InitModule(HINSTANCE hModule);
//! Once at shutdown of the last host that used the module, after its last vessel is gone.
DLLCLBK void ExitModule(HINSTANCE hModule);
//! Creates the vessel object for a new vessel; null when it cannot be created.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
//! Destroys what ovcInit returned.
DLLCLBK void ovcExit(VESSEL* vessel);
//! Optional, for a module whose own vessel class other modules call (through a published
//! interface): the vessel object as that class (the class pointer, as void*), or null when the
//! object is not of it. The check belongs here because the class's type information lives in this
//! module only. The host calls it just for vessels this module made; other modules ask it through
//! orvexGetModuleInstance (orvex/module_instance.h), never by name.
DLLCLBK void* orvexInstance(VESSEL* vessel);
