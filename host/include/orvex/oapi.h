// Host functions callable from modules (the "oapi" layer).
//
// Paths are relative to the host's root and may use '\' or '/'; a path that
// would leave the root (absolute, or through "..") is refused with a log line.
// Reads look in the run directory first, then in the read-only data root.
#pragma once

#include <orvex/records.h>
#include <orvex/types.h>

class VESSEL;

// ---- log and debug line (host/core) ----
void oapiWriteLog(const char* line);
void oapiWriteLogV(const char* format, ...) __attribute__((format(printf, 1, 2)));
//! The host's one-line debug buffer (at least 256 characters); the last writer wins.
char* oapiDebugString();

// ---- files and configuration items (host/core) ----
enum FileAccessMode { FILE_IN, FILE_OUT, FILE_APP, FILE_IN_ZEROONFAIL };
enum PathRoot { ROOT, CONFIG, SCENARIOS, TEXTURES, TEXTURES2, MESHES, MODULES };
FILEHANDLE oapiOpenFile(const char* fname, FileAccessMode mode, PathRoot root = ROOT);
void oapiCloseFile(FILEHANDLE f, FileAccessMode mode);
//! Resolves a root-relative name to a real path for reading; empty when refused or absent.
bool oapiResolvePath(const char* fname, char* path, int pathlen);
bool oapiReadItem_string(FILEHANDLE f, const char* item, char* value);
bool oapiReadItem_string(FILEHANDLE f, const char* item, char* value, int len);
bool oapiReadItem_float(FILEHANDLE f, const char* item, double& value);
bool oapiReadItem_int(FILEHANDLE f, const char* item, int& value);
bool oapiReadItem_bool(FILEHANDLE f, const char* item, bool& value);
bool oapiReadItem_vec(FILEHANDLE f, const char* item, VECTOR3& value);
void oapiWriteItem_string(FILEHANDLE f, const char* item, const char* value);
void oapiWriteItem_float(FILEHANDLE f, const char* item, double value);
void oapiWriteItem_int(FILEHANDLE f, const char* item, int value);
void oapiWriteItem_bool(FILEHANDLE f, const char* item, bool value);
void oapiWriteItem_vec(FILEHANDLE f, const char* item, const VECTOR3& value);

// ---- scenario reading and writing (host/core) ----
//! Next line of the current vessel block, leading blanks removed; false at the block's end.
bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);
void oapiWriteLine(FILEHANDLE scn, const char* line);
void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string);
void oapiWriteScenario_int(FILEHANDLE scn, const char* item, int i);
void oapiWriteScenario_float(FILEHANDLE scn, const char* item, double d);
void oapiWriteScenario_vec(FILEHANDLE scn, const char* item, const VECTOR3& vec);

// ---- time (host/core) ----
double oapiGetSimTime();
double oapiGetSimStep();
double oapiGetSimMJD();
double oapiGetSysTime();
double oapiGetTimeAcceleration();
void oapiSetTimeAcceleration(double warp);
//! Uniform random number in [0, 1] from the host's seeded generator.
double oapiRand();

// ---- objects and vessels (host/core) ----
OBJHANDLE oapiGetVesselByName(const char* name);
OBJHANDLE oapiGetVesselByIndex(int index);
DWORD oapiGetVesselCount();
bool oapiIsVessel(OBJHANDLE hVessel);
VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
OBJHANDLE oapiGetFocusObject();
VESSEL* oapiGetFocusInterface();
OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel);
OBJHANDLE oapiGetObjectByName(const char* name);
void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);
struct VESSELSTATUS2;
OBJHANDLE oapiCreateVessel(const char* name, const char* classname, const struct VESSELSTATUS& status);
OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status);
//! Deletes a vessel; safe from inside the vessel's own callbacks (takes effect after the callback).
bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget = nullptr);

// ---- celestial bodies and planet queries (host/physics) ----

// ---- meshes, visuals, cockpit, MFD, HUD, surfaces, dialogs (host/cockpit) ----
