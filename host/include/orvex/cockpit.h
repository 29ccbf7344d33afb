// Records and host functions of the visual and cockpit services: meshes, textures,
// animations, lights, exhausts and particle streams, virtual-cockpit areas, MFDs, the
// HUD, annotations, drawing surfaces and the camera.
//
// The host draws no 3-D scene: meshes are named records (a mesh file that is not found
// gives a named placeholder without geometry), but animations are computed on the point
// lists modules hand over, and every drawing surface is real pixels.
#pragma once

#include <orvex/gdi.h>
#include <orvex/sketchpad.h>
#include <orvex/types.h>

// ---- meshes ----
enum : WORD {
    MESHVIS_NEVER = 0x00,
    MESHVIS_EXTERNAL = 0x01,
    MESHVIS_COCKPIT = 0x02,
    MESHVIS_ALWAYS = 0x03,
    MESHVIS_VC = 0x04,
    MESHVIS_EXTPASS = 0x10,
};
//! Mesh property: material alpha modulates texture alpha.
constexpr DWORD MESHPROPERTY_MODULATEMATALPHA = 1;

struct COLOUR4 {
    float r = 0, g = 0, b = 0, a = 0;
};

struct MATERIAL {
    COLOUR4 diffuse, ambient, specular, emissive;
    float power = 0;
};

// ---- animations ----
//! Mesh number of a transform that moves a module's own list of points (VECTOR3) rather than mesh
//! groups: grp then points to the first point (MAKEGROUPARRAY) and ngrp is the number of points.
constexpr UINT LOCALVERTEXLIST = 0xFFFFFFFFu;
inline UINT* MAKEGROUPARRAY(VECTOR3* points) {
    return reinterpret_cast<UINT*>(points);
}

//! A transform of mesh groups or points. The host keeps a pointer and reads its fields whenever
//! it applies the animation, so a module may change them (a rotation's centre, say) at any time;
//! the module owns the object and keeps it alive as long as its animation component exists.
class MGROUP_TRANSFORM {
  public:
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    MGROUP_TRANSFORM(UINT mesh_, UINT* grp_, UINT ngrp_) : mesh(mesh_), grp(grp_), ngrp(ngrp_) {}
    virtual ~MGROUP_TRANSFORM() = default;
    virtual TYPE Type() const { return NULLTRANSFORM; }

    UINT mesh;  //!< mesh index, or LOCALVERTEXLIST
    UINT* grp;  //!< group numbers, or the points of a local vertex list
    UINT ngrp;  //!< number of groups or points
};

//! Rotation by angle [rad] about axis (need not be unit length) through ref, over the component's range.
class MGROUP_ROTATE : public MGROUP_TRANSFORM {
  public:
    MGROUP_ROTATE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& ref_, const VECTOR3& axis_, float angle_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), axis(axis_), angle(angle_) {}
    TYPE Type() const override { return ROTATE; }
    VECTOR3 ref, axis;
    float angle;
};

class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
  public:
    MGROUP_TRANSLATE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& shift_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), shift(shift_) {}
    TYPE Type() const override { return TRANSLATE; }
    VECTOR3 shift;
};

//! Scaling about ref by the three factors, reached at the end of the component's range.
class MGROUP_SCALE : public MGROUP_TRANSFORM {
  public:
    MGROUP_SCALE(UINT mesh_, UINT* grp_, UINT ngrp_, const VECTOR3& ref_, const VECTOR3& scale_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), scale(scale_) {}
    TYPE Type() const override { return SCALE; }
    VECTOR3 ref, scale;
};

// ---- lights ----
enum : DWORD { BEACONSHAPE_COMPACT = 0, BEACONSHAPE_DIFFUSE = 1, BEACONSHAPE_STAR = 2 };

//! A blinking beacon. The host keeps a pointer: the module owns the record and may change it.
struct BEACONLIGHTSPEC {
    DWORD shape = BEACONSHAPE_COMPACT;
    VECTOR3* pos = nullptr;  //!< [m] vessel frame
    VECTOR3* col = nullptr;  //!< RGB 0..1
    double size = 1;         //!< [m]
    double falloff = 0.5;
    double period = 0;    //!< [s] 0 = always on
    double duration = 0;  //!< [s] lit part of the period
    double tofs = 0;      //!< [s] phase
    bool active = false;
};

//! A light source of a vessel (AddSpotLight, AddPointLight). Angles in radians.
class LightEmitter {
  public:
    enum TYPE { LT_POINT, LT_SPOT };
    virtual ~LightEmitter() = default;
    virtual TYPE GetType() const = 0;
    void Activate(bool on) { active_ = on; }
    bool IsActive() const { return active_; }
    void SetPosition(const VECTOR3& p) { pos_ = p; }
    const VECTOR3& GetPosition() const { return pos_; }
    void SetDirection(const VECTOR3& d) { dir_ = d; }
    const VECTOR3& GetDirection() const { return dir_; }
    void SetIntensity(double i) { intensity_ = i; }
    double GetIntensity() const { return intensity_; }

    double range = 0;  //!< [m]
    double att0 = 1, att1 = 0, att2 = 0;
    COLOUR4 diffuse, specular, ambient;

  protected:
    bool active_ = true;
    double intensity_ = 1;
    VECTOR3 pos_, dir_{0, 0, 1};
};

class PointLight : public LightEmitter {
  public:
    TYPE GetType() const override { return LT_POINT; }
};

class SpotLight : public PointLight {
  public:
    TYPE GetType() const override { return LT_SPOT; }
    double umbra = 0, penumbra = 0;  //!< [rad] full cone angles
};

// ---- exhausts and particle streams ----
struct OrvexParticleStream;
using PSTREAM_HANDLE = OrvexParticleStream*;

struct EXHAUSTSPEC {
    THRUSTER_HANDLE th = nullptr;  //!< level from this thruster, or
    double* level = nullptr;       //!< from this variable when th is null
    VECTOR3* lpos = nullptr;       //!< [m] position; null = the thruster's
    VECTOR3* ldir = nullptr;       //!< direction of the flame; null = against the thrust
    double lsize = 0, wsize = 0, lofs = 0, modulate = 0;
    SURFHANDLE tex = nullptr;
    DWORD flags = 0;
    UINT id = 0;
};

struct PARTICLESTREAMSPEC {
    enum LTYPE { EMISSIVE, DIFFUSE };
    enum LEVELMAP { LVL_FLAT, LVL_LIN, LVL_SQRT, LVL_PLIN, LVL_PSQRT };
    enum ATMSMAP { ATM_FLAT, ATM_PLIN, ATM_PLOG };
    DWORD flags = 0;
    double srcsize = 1;  //!< [m]
    double srcrate = 1;  //!< [Hz]
    double v0 = 0;       //!< [m/s] emission speed
    double srcspread = 0;
    double lifetime = 1;    //!< [s]
    double growthrate = 0;  //!< [m/s]
    double atmslowdown = 0;
    LTYPE ltype = EMISSIVE;
    LEVELMAP levelmap = LVL_FLAT;
    double lmin = 0, lmax = 1;
    ATMSMAP atmsmap = ATM_FLAT;
    double amin = 0, amax = 1;
    SURFHANDLE tex = nullptr;  //!< null = the host's default texture
};

// ---- virtual cockpit ----
enum : int {
    PANEL_REDRAW_NEVER = 0x00,
    PANEL_REDRAW_ALWAYS = 0x01,  //!< every frame
    PANEL_REDRAW_MOUSE = 0x02,   //!< after each mouse event on the area
    PANEL_REDRAW_USER = 0x04,    //!< on oapiVCTriggerRedrawArea only
    PANEL_REDRAW_INIT = 0x08,    //!< once when the cockpit position is loaded
};
enum : int {
    PANEL_MOUSE_IGNORE = 0x00,
    PANEL_MOUSE_LBDOWN = 0x01,
    PANEL_MOUSE_RBDOWN = 0x02,
    PANEL_MOUSE_LBUP = 0x04,
    PANEL_MOUSE_RBUP = 0x08,
    PANEL_MOUSE_LBPRESSED = 0x10,  //!< left button held, every frame
    PANEL_MOUSE_RBPRESSED = 0x20,
    PANEL_MOUSE_DOWN = PANEL_MOUSE_LBDOWN | PANEL_MOUSE_RBDOWN,
    PANEL_MOUSE_UP = PANEL_MOUSE_LBUP | PANEL_MOUSE_RBUP,
    PANEL_MOUSE_PRESSED = PANEL_MOUSE_LBPRESSED | PANEL_MOUSE_RBPRESSED,
};
enum : int {
    PANEL_MAP_NONE = 0,        //!< no background: the surface content is undefined on a redraw
    PANEL_MAP_BACKGROUND = 1,  //!< restored to the area's stored background before each redraw
    PANEL_MAP_CURRENT = 2,     //!< keeps what was drawn last
};

//! Head-up display glass in the virtual cockpit.
struct VCHUDSPEC {
    DWORD nmesh = 0;   //!< mesh index
    DWORD ngroup = 0;  //!< mesh group of the glass
    VECTOR3 hudcnt;    //!< [m] centre, vessel frame
    double size = 0;   //!< [m] edge length
};

// ---- MFDs ----
constexpr int MAXMFD = 12;
enum : int { MFD_NONE = 0 };
constexpr DWORD MFD_SHOWMODELABELS = 1;

//! An MFD whose screen and buttons the vessel provides (oapiRegisterMFD).
struct EXTMFDSPEC {
    RECT pos;          //!< screen rectangle on a panel (unused in the virtual cockpit)
    DWORD nmesh = 0;   //!< mesh index of the screen
    DWORD ngroup = 0;  //!< mesh group of the screen
    DWORD flag = 0;    //!< MFD_SHOWMODELABELS
    int nbt1 = 0;      //!< buttons in the left column
    int nbt2 = 0;      //!< buttons in the right column
    int bt_yofs = 0;   //!< [px] y of the first button
    int bt_ydist = 0;  //!< [px] distance between buttons
};

//! An MFD mode a module offers (oapiRegisterMFDMode): its name in the mode selection, the labels of its
//! buttons (one page) and what it draws.
struct MFDMODESPEC {
    const char* name = nullptr;  //!< a registration under a name already offered replaces that mode
    int buttons = 0;             //!< labels, each at most one short word
    const char* const* labels = nullptr;
    void* context = nullptr;  //!< handed back to paint
    //! Draws the mode on MFD mfd of the focus vessel into dc (width x height pixels, black beforehand).
    void (*paint)(HDC dc, int width, int height, int mfd, OBJHANDLE vessel, void* context) = nullptr;
};

// ---- surfaces ----
constexpr DWORD SURF_NO_CK = 0xFFFFFFFFu;  //!< no colour key
constexpr DWORD SURF_NO_ROTATION = 0;

//! Surface of a bitmap (its pixels are taken over; release_bmp frees the bitmap); null for a null bitmap.
SURFHANDLE oapiCreateSurface(HBITMAP hBmp, bool release_bmp = true);
//! A black width x height surface.
SURFHANDLE oapiCreateSurface(int width, int height);
void oapiDestroySurface(SURFHANDLE surf);
//! Unscaled copy of the source block at (srcx, srcy) to (tgtx, tgty); source pixels equal to ck
//! (0x00RRGGBB) are not copied.
void oapiBlt(SURFHANDLE tgt, SURFHANDLE src, int tgtx, int tgty, int srcx, int srcy, int w, int h,
             DWORD ck = SURF_NO_CK);
//! Copies the source rectangle into the target rectangle, scaling when their sizes differ.
void oapiBlt(SURFHANDLE tgt, SURFHANDLE src, RECT* tgtr, RECT* srcr, DWORD ck = SURF_NO_CK,
             DWORD rotate = SURF_NO_ROTATION);
//! Fills a rectangle (the whole surface when w or h is 0) with 0x00RRGGBB.
bool oapiColourFill(SURFHANDLE tgt, DWORD fillcolor, int tgtx = 0, int tgty = 0, int w = 0, int h = 0);
//! A device context drawing on the surface, until oapiReleaseDC; null for a null surface.
HDC oapiGetDC(SURFHANDLE surf);
void oapiReleaseDC(SURFHANDLE surf, HDC hDC);
oapi::Sketchpad* oapiGetSketchpad(SURFHANDLE surf);
void oapiReleaseSketchpad(oapi::Sketchpad* skp);
//! Width and height of a surface; false for a null handle.
bool oapiGetSurfaceSize(SURFHANDLE surf, int* w, int* h);

// ---- fonts, pens and brushes for sketchpads ----
//! height [px]; orientation in tenths of a degree, counter-clockwise.
oapi::Font* oapiCreateFont(int height, bool prop, const char* face, oapi::FontStyle style = oapi::FONT_NORMAL,
                           int orientation = 0);
void oapiReleaseFont(oapi::Font* font);
oapi::Pen* oapiCreatePen(int style, int width, DWORD col);
void oapiReleasePen(oapi::Pen* pen);
oapi::Brush* oapiCreateBrush(DWORD col);
void oapiReleaseBrush(oapi::Brush* brush);

// ---- mesh templates and textures ----
//! A mesh template shared by every vessel of the host. A file that is not found under Meshes/
//! gives a named placeholder without geometry (and a log line); null only for a null name.
MESHHANDLE oapiLoadMeshGlobal(const char* fname);
//! The name a template was loaded under.
const char* oapiMeshName(MESHHANDLE hMesh);
DWORD oapiMeshGroupCount(MESHHANDLE hMesh);
DWORD oapiMeshMaterialCount(MESHHANDLE hMesh);
MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx);
//! Sets a material of a device mesh; false for an unknown mesh or index.
bool oapiSetMaterial(DEVMESHHANDLE hMesh, DWORD idx, const MATERIAL* mat);
bool oapiSetMeshProperty(MESHHANDLE hMesh, DWORD property, DWORD value);
bool oapiSetMeshProperty(DEVMESHHANDLE hMesh, DWORD property, DWORD value);
//! Texture texidx (counted from 1) of a template: a surface the cockpit may draw on; null for 0 or a null
//! mesh.
SURFHANDLE oapiGetTextureHandle(MESHHANDLE hMesh, DWORD texidx);
//! A texture by file name under Textures/ (a named placeholder when the file is missing).
SURFHANDLE oapiLoadTexture(const char* fname, bool dynamic = false);
void oapiReleaseTexture(SURFHANDLE hTex);
//! Makes a texture texidx (from 1) of a device mesh; false for a null mesh or texture.
bool oapiSetTexture(DEVMESHHANDLE hMesh, int texidx, SURFHANDLE tex);
SURFHANDLE oapiRegisterExhaustTexture(const char* name);
SURFHANDLE oapiRegisterParticleTexture(const char* name);
SURFHANDLE oapiRegisterReentryTexture(const char* name);
//! The name a texture was registered or loaded under; empty for other surfaces.
const char* oapiTextureName(SURFHANDLE tex);

// ---- virtual cockpit (areas of the vessel whose cockpit position is being loaded or shown) ----
//! An area that takes mouse events (no surface).
void oapiVCRegisterArea(int id, int draw_event, int mouse_event);
//! An area on a rectangle (pixels) of a texture; redraws get a surface of the rectangle's size.
void oapiVCRegisterArea(int id, const RECT& tgtrect, int draw_event, int mouse_event, int bkmode,
                        SURFHANDLE tgt);
//! Click area by its corners (vessel frame): upper left, upper right, lower left, lower right.
void oapiVCSetAreaClickmode_Quadrilateral(int id, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3,
                                          const VECTOR3& p4);
void oapiVCSetAreaClickmode_Spherical(int id, const VECTOR3& cnt, double rad);
//! Queues a clbkVCRedrawEvent of the area (vc_id -1 = the current position); harmless for an area
//! that is not registered.
void oapiVCTriggerRedrawArea(int vc_id, int area_id);
void oapiVCRegisterHUD(const VCHUDSPEC* spec);
//! Neighbouring cockpit positions (-1 none).
void oapiVCSetNeighbours(int left, int right, int top, int bottom);

// ---- MFDs ----
void oapiRegisterMFD(int mfd, const EXTMFDSPEC* spec);
//! Mode of an MFD; MFD_NONE when it is off or not registered.
int oapiGetMFDMode(int mfd);
//! Label of button bt of the MFD's current mode and page; null past the last one.
const char* oapiMFDButtonLabel(int mfd, int bt);
//! Key 1 switches the MFD on or off, 59 selects the next mode, 60 the next page; false when ignored.
bool oapiSendMFDKey(int mfd, DWORD key);
bool oapiProcessMFDButton(int mfd, int bt, int event);
void oapiDisableMFDMode(int mode);
void oapiOpenMFD(int mode, int mfd);
//! Adds a mode after those offered (or replaces the one of that name) and returns its id; 0 for a spec
//! without a name or a paint function, or without a cockpit.
int oapiRegisterMFDMode(const MFDMODESPEC& spec);

// ---- annotations ----
NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col);
bool oapiDelAnnotation(NOTEHANDLE hNote);
void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2);
void oapiAnnotationSetText(NOTEHANDLE hNote, const char* note);

// ---- camera ----
//! True while the camera is in the focus vessel's cockpit.
bool oapiCameraInternal();
//! Turns the cockpit view; (0, 0) is the default direction.
void oapiCameraSetCockpitDir(double polar, double azimuth, bool transition = true);
