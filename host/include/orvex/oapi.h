// Host functions callable from modules (the "oapi" layer).
//
// Paths are relative to the host's root and may use '\' or '/'; a path that
// would leave the root (absolute, or through "..") is refused with a log line.
// Reads look in the run directory first, then in the read-only data root.
#pragma once

#include <orvex/physics.h>
#include <orvex/records.h>
#include <orvex/types.h>

class VESSEL;

// ---- log and debug line (host/core) ----
void oapiWriteLog(const char* line);
//! A log line the user should see at once: the runner also shows it on the console.
void oapiWriteWarning(const char* line);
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
//! Real path in the run directory for writing a root-relative name (directories created);
//! false when refused. For files read and written in place (tapes), this is where they live.
bool oapiResolveWritePath(const char* fname, char* path, int pathlen);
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
//! The line is the vessel's to read and edit in place until its clbkLoadStateEx returns; reading
//! further lines does not move or change it.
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
// Bodies: index 0 "Sun" (a star, OBJTP_STAR), index 1 "Earth" (a planet at the global origin).
// Planet-fixed (local) frame: y along the rotation axis, x at longitude 0, z at longitude 90 deg east.
DWORD oapiGetGbodyCount();
OBJHANDLE oapiGetGbodyByIndex(int index);
OBJHANDLE oapiGetGbodyByName(const char* name);
int oapiGetObjectType(OBJHANDLE hObj);  //!< OBJTP_* (physics.h); OBJTP_INVALID for a bad handle
double oapiGetMass(OBJHANDLE hObj);     //!< [kg] body or vessel
double oapiGetSize(OBJHANDLE hObj);     //!< [m] body mean radius or vessel size
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);
void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3* vel);
void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* pos);
void oapiGetRelativeVel(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* vel);
//! Object -> global rotation (a planet's includes its obliquity and daily rotation).
void oapiGetRotationMatrix(OBJHANDLE hObj, MATRIX3* mat);
DWORD oapiGetPlanetJCoeffCount(OBJHANDLE hPlanet);
double oapiGetPlanetJCoeff(OBJHANDLE hPlanet, DWORD n);  //!< n = 0: J2
double oapiGetPlanetPeriod(OBJHANDLE hPlanet);           //!< [s] sidereal rotation period
double oapiGetPlanetObliquity(OBJHANDLE hPlanet);        //!< [rad] axis tilt against the global y axis
//! Equatorial (y = rotation axis, not rotating) -> global rotation of the planet.
void oapiGetPlanetObliquityMatrix(OBJHANDLE hPlanet, MATRIX3* mat);
double oapiGetPlanetCurrentRotation(OBJHANDLE hPlanet);  //!< [rad] rotation angle about the axis now
bool oapiPlanetHasAtmosphere(OBJHANDLE hPlanet);
//! Atmosphere at a planet-fixed longitude, latitude [rad] and radius [m].
void oapiGetPlanetAtmParams(OBJHANDLE hPlanet, double rad, double lng, double lat, ATMPARAM* prm);
double oapiGetSurfaceElevation(OBJHANDLE hPlanet, double lng, double lat);  //!< [m] 0: flat terrain
void oapiEquToLocal(OBJHANDLE hObj, double lng, double lat, double rad, VECTOR3* loc);
void oapiLocalToEqu(OBJHANDLE hObj, const VECTOR3& loc, double* lng, double* lat, double* rad);
void oapiEquToGlobal(OBJHANDLE hObj, double lng, double lat, double rad, VECTOR3* glob);
void oapiGlobalToEqu(OBJHANDLE hObj, const VECTOR3& glob, double* lng, double* lat, double* rad);
void oapiGlobalToLocal(OBJHANDLE hObj, const VECTOR3* glob, VECTOR3* loc);
void oapiLocalToGlobal(OBJHANDLE hObj, const VECTOR3* loc, VECTOR3* glob);
//! Vessel queries by handle; false (results untouched) for a handle that is no vessel.
bool oapiGetEquPos(OBJHANDLE hVessel, double* longitude, double* latitude, double* radius);
bool oapiGetHeading(OBJHANDLE hVessel, double* heading);
bool oapiGetAltitude(OBJHANDLE hVessel, double* alt);
bool oapiGetAirspeed(OBJHANDLE hVessel, double* airspeed);
bool oapiGetEmptyMass(OBJHANDLE hVessel, double* mass);
bool oapiGetPropellantMass(OBJHANDLE hVessel, double* mass);

// ---- meshes, visuals, cockpit, MFD, HUD, surfaces, dialogs (host/cockpit) ----
#include <orvex/cockpit.h>
#include <orvex/dialog.h>
#include <orvex/sound.h>
