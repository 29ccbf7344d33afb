// The vessel interface every module builds on: VESSEL (services the host offers
// a vessel) and VESSEL2 / VESSEL3 (callbacks the host makes into it).
//
// Lifecycle, as the host drives it for every vessel:
//   module InitModule (once, before the module's first vessel)
//   ovcInit -> constructor -> clbkSetClassCaps(cfg)
//   -> clbkLoadStateEx(scn, status) when the scenario has a block for the vessel,
//      clbkSetStateEx(status) when it is created from a state record
//   -> clbkPostCreation, once every vessel of the scenario exists
//   -> per frame: clbkPreStep(simt, simdt, mjd), integration, clbkPostStep(simt, simdt, mjd)
//   -> clbkSaveState(scn) whenever the run is saved
//   -> ovcExit (destructor); module ExitModule after its last vessel.
//
// The host hands out exactly the object ovcInit returned; a module that finds
// another vessel checks its class name before casting it to a known class.
#pragma once

#include <orvex/records.h>
#include <orvex/types.h>

namespace orvex::host {
class HostVessel;
}

namespace oapi {
class Sketchpad;
}
struct HUDPAINTSPEC;
struct lua_State;

class VESSEL {
public:
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    virtual ~VESSEL();

    VESSEL(const VESSEL&) = delete;
    VESSEL& operator=(const VESSEL&) = delete;

    // ---- identity and core services (host/core) ----
    OBJHANDLE GetHandle() const;
    const char* GetName() const;
    const char* GetClassName() const;
    const char* GetClassNameA() const { return GetClassName(); }
    int GetFlightModel() const { return flightmodel_; }

    // ---- physics services (host/physics) ----

    // ---- cockpit, visual, sound and drawing services (host/cockpit) ----

    //! The host's own record of this vessel. Host code only.
    orvex::host::HostVessel* hostVessel() const { return impl_; }

protected:
    int flightmodel_;

private:
    orvex::host::HostVessel* impl_;
};

class VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1) : VESSEL(hVessel, fmodel) {}

    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    virtual void clbkSaveState(FILEHANDLE scn);
    virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
    virtual void clbkSetStateEx(const void* status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event);
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    virtual void clbkMFDMode(int mfd, int mode);
    virtual void clbkAnimate(double simt);
    virtual int clbkConsumeDirectKey(char* kstate);
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
    virtual bool clbkLoadGenericCockpit();
    virtual bool clbkLoadVC(int id);
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3& p);
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
};

class VESSEL3 : public VESSEL2 {
public:
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1) : VESSEL2(hVessel, fmodel) {}

    virtual int clbkGeneric(int msgid, int prm, void* context);
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
};
