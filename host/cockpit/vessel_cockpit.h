// Per-vessel visual and cockpit state, and the host records behind the cockpit handles.
// Tests read these records directly (HostVessel::cockpit).
#pragma once

#include <orvex/cockpit.h>
#include <orvex/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cockpit/animation.h"
#include "cockpit/canvas.h"

namespace orvex::host {
class HostVessel;
}

struct OrvexMesh {
    std::string name;
    bool placeholder = true;  //!< no file: no groups, no materials
    std::vector<MATERIAL> materials;
    std::map<DWORD, SURFHANDLE> textures;  //!< by number, made on demand; owned by the CockpitHost
    std::map<DWORD, DWORD> properties;
};

struct OrvexDevMesh {
    MESHHANDLE tmpl = nullptr;
    std::vector<MATERIAL> materials;
    std::map<int, SURFHANDLE> textures;
    std::map<DWORD, DWORD> properties;
};

struct OrvexVisual {
    orvex::host::HostVessel* vessel = nullptr;
    std::vector<std::unique_ptr<OrvexDevMesh>> meshes;  //!< one per vessel mesh index (null for a hole)
};

//! A drawing surface or texture; the pixels of a texture are made on first use.
struct OrvexSurface {
    int width = 0, height = 0;
    std::shared_ptr<orvex::host::cockpit::Canvas> canvas;
    std::string textureName;  //!< for textures
    HDC dc = nullptr;         //!< while oapiGetDC is open
    int dcUsers = 0;
    bool hostOwned = false;   //!< a texture or a cockpit area's surface: oapiDestroySurface leaves it

    orvex::host::cockpit::Canvas& pixels();
};

struct OrvexAnnotation {
    bool exclusive = false;
    double size = 1;
    VECTOR3 colour;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    std::string text;
};

struct OrvexParticleStream {
    enum class Kind { Exhaust, Particle, Reentry };
    Kind kind = Kind::Particle;
    PARTICLESTREAMSPEC spec;
    THRUSTER_HANDLE thruster = nullptr;
    double* levelRef = nullptr;  //!< read live
    std::optional<VECTOR3> pos;
    std::optional<VECTOR3> dir;
};

namespace orvex::host::cockpit {

// Every surface handle the host gives out is in one live set, so that each entry point can refuse a
// handle that is no (longer a) surface.
void trackSurface(OrvexSurface* s);
void untrackSurface(OrvexSurface* s);
bool isSurface(const void* s);

//! Frees a host-owned surface with its open device context and its entry in the live set.
struct SurfaceDeleter {
    void operator()(OrvexSurface* s) const;
};
using SurfacePtr = std::unique_ptr<OrvexSurface, SurfaceDeleter>;

struct MeshEntry {
    MESHHANDLE tmpl = nullptr;  //!< null for an index that was deleted
    VECTOR3 offset;
    WORD visibility = MESHVIS_EXTERNAL;
};

struct Exhaust {
    UINT id = 0;
    EXHAUSTSPEC spec;
    VECTOR3 pos, dir;  //!< copies of what the spec pointed to, when given
    bool hasPos = false, hasDir = false;
};

struct VcArea {
    int id = 0;
    int redrawMode = PANEL_REDRAW_NEVER;
    int mouseMode = PANEL_MOUSE_IGNORE;
    int mapMode = PANEL_MAP_NONE;
    SURFHANDLE texture = nullptr;
    RECT rect;
    SurfacePtr surface;                     //!< the area's drawing surface (texture areas only)
    std::shared_ptr<Canvas> background;     //!< content restored before a redraw (PANEL_MAP_BACKGROUND)
    bool quadrilateral = false;
    VECTOR3 corners[4];
    bool spherical = false;
    VECTOR3 centre;
    double radius = 0;
    int redraws = 0;  //!< clbkVCRedrawEvent calls delivered
};

struct Camera {
    VECTOR3 offset;
    VECTOR3 direction{0, 0, 1};
    double tilt = 0;
    double rotLeft = 0, rotRight = 0, rotUp = 0, rotDown = 0;  //!< [rad]
    VECTOR3 leanForward, leanLeft, leanRight;
    double leanForwardPhi = 0, leanForwardTht = 0, leanLeftPhi = 0, leanLeftTht = 0, leanRightPhi = 0,
           leanRightTht = 0;
    double clipRadius = 0;
    double polar = 0, azimuth = 0;  //!< current view turn from the default direction
};

struct DockParams {
    VECTOR3 pos, dir, rot;
    bool set = false;
};

class VesselCockpit {
  public:
    explicit VesselCockpit(HostVessel& vessel) : vessel_(vessel) {}
    ~VesselCockpit();
    VesselCockpit(const VesselCockpit&) = delete;
    VesselCockpit& operator=(const VesselCockpit&) = delete;

    HostVessel& vessel() { return vessel_; }

    // meshes (index = position in the list; deleted indices stay as holes)
    std::vector<MeshEntry> meshes;
    //! Index of a mesh, or nullopt.
    const MeshEntry* mesh(UINT idx) const;
    //! Moves every vessel-frame definition of this part (meshes, camera, lights, exhausts, VC
    //! corners) by d, for a shift of the centre of gravity.
    void shiftDefinitions(const VECTOR3& d);

    AnimationSet animations;

    // lights and streams
    std::vector<BEACONLIGHTSPEC*> beacons;
    std::vector<std::unique_ptr<LightEmitter>> lights;
    std::vector<Exhaust> exhausts;
    UINT nextExhaustId = 0;
    std::vector<std::unique_ptr<OrvexParticleStream>> streams;
    const Exhaust* exhaust(UINT id) const;
    //! Current level 0..1 of an exhaust or stream: its level variable, else its thruster's level.
    double level(const Exhaust& e) const;
    double level(const OrvexParticleStream& s) const;
    bool isStream(const void* h) const;

    // visual
    std::unique_ptr<OrvexVisual> visual;

    // cockpit
    Camera camera;
    DockParams dock;
    int vcPosition = -1;    //!< last loaded position; -1 = none
    bool vcLoaded = false;  //!< the last clbkLoadVC accepted its position
    bool genericCockpit = false;
    std::map<int, VcArea> areas;  //!< of the current position
    //! The ids of the PANEL_REDRAW_ALWAYS areas in id order, made again from areas once stale (set
    //! by every registration and every load of a position).
    std::vector<int> alwaysAreas;
    bool alwaysAreasStale = true;
    std::vector<int> redrawQueue;
    std::optional<VCHUDSPEC> hud;
    int neighbours[4] = {-1, -1, -1, -1};  //!< left, right, top, bottom
    VcArea* area(int id);

    //! A held mouse button on an area: the host sends "held" events every frame until it is let go.
    struct Hold {
        int area = 0;
        double u = 0, v = 0;
        double releaseAt = -1;  //!< [s] simulation time; -1 = until released by a call
    };
    std::optional<Hold> hold;

  private:
    double level(THRUSTER_HANDLE th, const double* ref) const;
    HostVessel& vessel_;
};

}  // namespace orvex::host::cockpit
