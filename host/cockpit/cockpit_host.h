// Cockpit, visual, drawing, sound and dialog services of the headless host.
//
// The core creates one CockpitHost per host and calls it at these points:
//   attachVessel   when a vessel record is created, before its constructor runs: creates the
//                  vessel's VesselCockpit and stores it in HostVessel::cockpit (CockpitHost owns it)
//   detachVessel   just before a vessel record is destroyed: deletes HostVessel::cockpit
//   afterPostStep  once per frame after every vessel's clbkPostStep (redraws, animation callbacks)
//
// In afterPostStep, in this order: clbkVisualDestroyed for vessels deleted during the frame,
// visuals for vessels that have none (clbkVisualCreated), clbkAnimate of every vessel with a visual,
// the focus vessel's cockpit position 0 when none is loaded (clbkLoadVC, or
// clbkLoadGenericCockpit when refused), "held" mouse events, then the queued and per-frame
// area redraws (clbkVCRedrawEvent) of the vessel whose cockpit is loaded.
// The HUD and the MFD screens are drawn only when asked for (snapshot, drawHUD, paintMFD).
//
// Script functions (besides the core's vc_click and snapshot): vc_hold(area, u, v, seconds [, vessel]),
// vc_load(position [, vessel]), dialog_press(resource, control), mfd_mode(mfd, name).
// A module adds MFD modes of its own with oapiRegisterMFDMode; they come after the host's.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/dialog.h>
#include <orvex/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cockpit/canvas.h"

namespace orvex::host {
class Host;
class HostVessel;
}  // namespace orvex::host

struct OrvexWindow {
    enum class Kind { Dialog, GroupBox, Button, Text };
    Kind kind = Kind::Dialog;
    int id = 0;
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;  //!< dialog units
    bool visible = true;
    bool enabled = true;
    OrvexWindow* dialog = nullptr;  //!< for a control: its dialog
    // dialogs only
    std::vector<std::unique_ptr<OrvexWindow>> controls;
    DLGPROC proc = nullptr;
    void* context = nullptr;
    HINSTANCE module = nullptr;
    int resource = 0;
    DWORD flags = 0;
    std::string font;
    int fontSize = 0;
    bool closing = false;  //!< WM_DESTROY is being handled
};

namespace orvex::host::cockpit {

class VesselCockpit;

//! One call to the sound kit.
struct SoundCall {
    double simt = 0;
    std::string vessel;
    std::string call;  //!< "connect", "directory", "load", "play", "stop", "option"
    int id = -1;
    int slot = 0;
    std::string text;         //!< file or directory
    int a = 0, b = 0, c = 0;  //!< loop, volume, frequency (play); type (load); option, on (option)
    bool accepted = false;
};

//! An MFD mode the host offers: its button labels page by page and what it draws.
struct MfdModeSpec {
    int id = 0;
    std::string name;
    std::vector<std::vector<std::string>> pages;
    std::function<void(HDC dc, int width, int height, int mfd)> paint;
};

struct MfdState {
    bool registered = false;
    EXTMFDSPEC spec;
    int mode = MFD_NONE;  //!< MFD_NONE while off
    int lastMode = 0;     //!< mode to come back to when switched on
    int page = 0;
    std::vector<std::string> buttonPresses;  //!< "bt:event" per oapiProcessMFDButton
    std::shared_ptr<Canvas> screen;
};

struct HostCockpitSettings {
    bool createVisuals = true;  //!< give every vessel a visual at its first frame
    bool autoLoadVC = true;     //!< load cockpit position 0 of the focus vessel at its first frame
    bool cameraInternal = true;
    int hudWidth = 512, hudHeight = 512;
    double hudScale_px_deg = 12.8;
    int mfdSize = 256;
    double defaultWaveLength_s = 2.0;  //!< how long a wave plays once when its file cannot be read
};

class CockpitHost {
  public:
    explicit CockpitHost(Host& host);
    ~CockpitHost();

    void attachVessel(HostVessel& vessel);
    void detachVessel(HostVessel& vessel);
    void afterPostStep(double simt);

    //! A mouse event on a vessel's VC area (u, v in 0..1); false when no such area.
    bool mouseEvent(HostVessel& vessel, int areaId, int event, double u, double v);
    //! Writes a PNG of what ("vc:<area id>", "mfd:<index>", "hud") of the focus vessel; false on failure.
    bool snapshot(const std::string& what, const std::string& pngFile);

    Host& host() { return host_; }
    HostCockpitSettings settings;
    static CockpitHost* current();  //!< of the current host; null without one
    static VesselCockpit* of(HostVessel* vessel);
    static VesselCockpit* of(OBJHANDLE vessel);

    // ---- cockpit positions ----
    //! Loads a cockpit position of a vessel (clbkLoadVC; clbkLoadGenericCockpit when position 0 is
    //! refused); returns what clbkLoadVC answered.
    bool loadVC(HostVessel& vessel, int position);
    //! Moves to a neighbour of the current position (0 left, 1 right, 2 top, 3 bottom); false without one.
    bool switchVC(HostVessel& vessel, int direction);
    //! The vessel whose cockpit areas oapiVCRegisterArea and oapiVCTriggerRedrawArea address.
    HostVessel* cockpitVessel();
    //! Delivers the queued redraws of the cockpit vessel now; returns how many were delivered.
    int deliverRedraws();
    //! Presses a button on an area and holds it until release or, with seconds > 0, for that long.
    bool mouseHold(HostVessel& vessel, int areaId, double u, double v, double seconds);
    bool mouseRelease(HostVessel& vessel);

    // ---- visuals ----
    VISHANDLE createVisual(HostVessel& vessel);
    //! Tells the vessel (clbkVisualDestroyed) and drops its visual.
    void destroyVisual(HostVessel& vessel);

    // ---- HUD and MFDs ----
    //! Calls clbkDrawHUD of the focus vessel with a sketchpad on a fresh black canvas.
    std::shared_ptr<Canvas> drawHUD(int mode = 2);
    std::vector<MfdModeSpec>& mfdModes() { return mfdModes_; }
    //! Adds or replaces a mode by id.
    void registerMfdMode(const MfdModeSpec& spec);
    const MfdModeSpec* mfdMode(int id) const;
    std::set<int>& disabledMfdModes() { return disabledModes_; }
    MfdState* mfd(int index);
    bool setMfdMode(int index, int mode);
    //! Draws an MFD's current mode on its screen canvas; null for an MFD that is not registered.
    std::shared_ptr<Canvas> paintMFD(int index);

    // ---- resources held for the whole host ----
    MESHHANDLE loadMesh(const std::string& name);
    SURFHANDLE texture(const std::string& name, const char* kind);
    SURFHANDLE meshTexture(MESHHANDLE mesh, DWORD index);
    std::vector<std::unique_ptr<OrvexAnnotation>>& annotations() { return annotations_; }
    const std::vector<std::pair<std::string, std::string>>& registeredTextures() const { return textureLog_; }

    // ---- sound ----
    int soundConnect(OBJHANDLE vessel);
    std::vector<SoundCall>& soundCalls() { return soundCalls_; }
    struct SoundSlot {
        std::string file;
        int type = 0;
        double length_s = 0;
        bool playing = false;
        bool looped = false;
        double until = 0;  //!< [s] end of a single play
        int volume = 0;
    };
    struct SoundConnection {
        HostVessel* vessel = nullptr;
        std::string directory;
        std::map<int, SoundSlot> slots;
        std::map<int, bool> options;
    };
    SoundConnection* soundConnection(int id);
    double waveLength(const std::string& directory, const std::string& file);

    // ---- dialogs ----
    HWND openDialog(HINSTANCE module, int resource, DLGPROC proc, DWORD flags, void* context);
    int closeDialog(HWND dialog);
    bool isDialog(HWND h) const;
    bool isWindow(HWND h) const;
    const std::vector<std::unique_ptr<OrvexWindow>>& dialogs() const { return dialogs_; }
    //! Sends WM_COMMAND for a control of an open dialog; false when there is no such dialog or control.
    bool pressDialogButton(HWND dialog, int controlId);
    //! The first open dialog from this module resource, or null.
    HWND findDialog(int resource, HINSTANCE module = nullptr) const;
    std::vector<std::string>& customControlCalls() { return customControlCalls_; }

  private:
    void deliverHeldEvents(double simt);

    Host& host_;
    std::vector<std::unique_ptr<VesselCockpit>> vessels_;
    HostVessel* cockpitVessel_ = nullptr;  //!< vessel whose cockpit is loaded
    std::vector<int> redrawBatch_;         //!< the areas being redrawn (kept: a frame allocates nothing)
    HostVessel* loading_ = nullptr;        //!< vessel inside clbkLoadVC

    std::map<std::string, std::unique_ptr<OrvexMesh>> meshes_;
    std::vector<std::unique_ptr<OrvexSurface>> textures_;
    std::map<std::string, SURFHANDLE> texturesByName_;
    std::vector<std::pair<std::string, std::string>> textureLog_;  //!< (kind, name) of each registration
    std::vector<std::unique_ptr<OrvexAnnotation>> annotations_;

    std::vector<MfdModeSpec> mfdModes_;
    std::set<int> disabledModes_;
    MfdState mfds_[MAXMFD];

    std::vector<SoundCall> soundCalls_;
    std::map<int, SoundConnection> sound_;
    int nextSoundId_ = 1;

    std::vector<std::unique_ptr<OrvexWindow>> dialogs_;
    std::vector<std::string> customControlCalls_;
    bool scriptFunctionsRegistered_ = false;
};

}  // namespace orvex::host::cockpit
