// Exports of the orbiter module "OrvexVessel".
//
// Host order: InitModule once at load (module-wide resources), then ovcInit/ovcExit per orbiter,
// then ExitModule once after the last orbiter is gone. Other modules reach the mission cache
// through orvexGetMission / orvexGetDefaultMission, looked up by name in this module.
#pragma once

#include <orvex/module.h>

#include <string>

namespace mission {
class Mission;
}

DLLCLBK void InitModule(HINSTANCE hModule);
DLLCLBK void ExitModule(HINSTANCE hModule);
//! A new orbiter's host interface; null when the vessel cannot be created.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel);
//! Destroys an orbiter made by ovcInit; null is ignored.
DLLCLBK void ovcExit(VESSEL* vessel);
//! The vessel as an orbiter (Atlantis*), null when it is none; other modules reach it through
//! orvexGetModuleInstance.
DLLCLBK void* orvexInstance(VESSEL* vessel);

//! The mission of that name, loaded once per process; never null, owned by the module.
DLLCLBK mission::Mission* orvexGetMission(const std::string& name);
//! The mission with defaults only.
DLLCLBK mission::Mission* orvexGetDefaultMission();

//! Stubs kept in the export table; they do nothing and return false.
DLLCLBK bool gpcReadValue(int gpc, int address, int* value);
DLLCLBK bool gpcSetValue(int gpc, int address, int value);
