/*
 * Keeps a cockpit for the attached vessels and drives it from frame to frame: visuals, virtual
 * cockpit areas with their mouse events and redraws, the HUD, the MFDs and the surfaces they draw
 * on. After each step afterPostStep settles the visuals, loads the focus vessel's cockpit if
 * needed, sends held mouse events and then delivers queued redraws. Script functions and snapshots
 * enter through the same methods as the frame loop. Vessel callbacks can load another position or
 * detach the vessel, so areas are looked up by id again after them. The host owns cockpits, meshes
 * and textures, and hands out plain pointers to them.
 */
#include "cockpit/cockpit_host.h"

#include <orvex/host.h>
#include <orvex/sketchpad.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "cockpit/gdi_objects.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/world.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace orvex::host::cockpit {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 may give.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

//! Mesh and texture names use either separator and may double them ("Orvex//X").
std::string normaliseName(const std::string& name) {
    // The backslash is turned first, so a mixed pair collapses as well: "Orvex\/X" and "Orvex//X"
    // both give "Orvex/X". A single leading slash is kept. Case is left alone here; callers that
    // need a lookup key lower it themselves.
    std::string out;
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

void paintModeName(HDC dc, int w, int h, const std::string& name) {
    RECT r{0, 0, w, h};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &r, black);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 1, 1, w - 1, h - 1);
    SetTextColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOut(dc, w / 2, 4, name.c_str(), static_cast<int>(name.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace

VesselCockpit::~VesselCockpit() = default;

// Null both for an index past the end and for a slot without a template. Empty slots stay in the
// list, so the indices of later meshes do not move.
const MeshEntry* VesselCockpit::mesh(UINT idx) const {
    if (idx >= meshes.size() || meshes[idx].tmpl == nullptr) return nullptr;
    return &meshes[idx];
}

// Moves what is defined in the vessel's frame by d: meshes, camera, lights, exhausts and areas.
// Exhausts without a position of their own are passed over. An area's centre has to move with its
// corners, because mouseEvent hands the centre to the vessel for spherical areas.
void VesselCockpit::shiftDefinitions(const VECTOR3& d) {
    for (auto& m : meshes) m.offset += d;
    camera.offset += d;
    for (auto& l : lights) l->SetPosition(l->GetPosition() + d);
    for (auto& e : exhausts)
        if (e.hasPos) e.pos += d;
    for (auto& [id, a] : areas) {
        for (auto& c : a.corners) c += d;
        a.centre += d;
    }
}

const Exhaust* VesselCockpit::exhaust(UINT id) const {
    for (const auto& e : exhausts)
        if (e.id == id) return &e;
    return nullptr;
}

// Compares addresses only and never reads through h, so it can be asked about a handle of any
// kind, even one already freed.
bool VesselCockpit::isStream(const void* h) const {
    return std::any_of(streams.begin(), streams.end(), [h](const auto& s) { return s.get() == h; });
}

VcArea* VesselCockpit::area(int id) {
    auto it = areas.find(id);
    return it == areas.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------

namespace {

CockpitHost& cockpitOf() {
    return Host::current()->cockpit();
}

// The vessel named by an optional argument, or the focus vessel when it is left out. Lua counts
// numbers as strings here, so a number is taken as a name too. luaL_error does not return, so
// callers can dereference the result without a check.
HostVessel* scriptVessel(lua_State* L, int arg) {
    HostVessel* v =
        lua_isstring(L, arg) ? Host::current()->vesselByName(lua_tostring(L, arg)) : Host::current()->focus();
    if (v == nullptr) luaL_error(L, "no such vessel");
    return v;
}

// vc_hold(area, u, v, seconds [, vessel]): presses the left button on an area and holds it.
int l_vc_hold(lua_State* L) {
    const int area = static_cast<int>(luaL_checkinteger(L, 1));
    const double u = luaL_checknumber(L, 2), v = luaL_checknumber(L, 3), s = luaL_checknumber(L, 4);
    lua_pushboolean(L, cockpitOf().mouseHold(*scriptVessel(L, 5), area, u, v, s));
    return 1;
}

// vc_load(position [, vessel]): loads a cockpit position; returns what the vessel answered.
int l_vc_load(lua_State* L) {
    const int position = static_cast<int>(luaL_checkinteger(L, 1));
    lua_pushboolean(L, cockpitOf().loadVC(*scriptVessel(L, 2), position));
    return 1;
}

// mfd_mode(mfd, name): selects the mode of that name on a registered MFD, as the crew's mode selection
// does; false for an MFD that is not registered or a mode that is not offered.
int l_mfd_mode(lua_State* L) {
    const int mfd = static_cast<int>(luaL_checkinteger(L, 1));
    const std::string name = luaL_checkstring(L, 2);
    // Names are compared exactly, case included. The loop runs on after a match, so if two modes
    // shared a name both would be tried and the last one would decide the result.
    CockpitHost& c = cockpitOf();
    bool selected = false;
    for (const auto& mode : c.mfdModes())
        if (mode.name == name) selected = c.setMfdMode(mfd, mode.id);
    lua_pushboolean(L, selected);
    return 1;
}

// dialog_press(resource, control): presses a button of the first open dialog made from that resource.
int l_dialog_press(lua_State* L) {
    const int resource = static_cast<int>(luaL_checkinteger(L, 1));
    const int control = static_cast<int>(luaL_checkinteger(L, 2));
    CockpitHost& c = cockpitOf();
    lua_pushboolean(L, c.pressDialogButton(c.findDialog(resource), control));
    return 1;
}

}  // namespace

// A level reference wins over the thruster handle. Without either, or while the vessel has no
// interface to ask, the level is 0.
double VesselCockpit::level(THRUSTER_HANDLE th, const double* ref) const {
    if (ref) return *ref;
    if (th && vessel_.iface) return vessel_.iface->GetThrusterLevel(th);
    return 0.0;
}

double VesselCockpit::level(const Exhaust& e) const {
    return level(e.spec.th, e.spec.level);
}

double VesselCockpit::level(const OrvexParticleStream& s) const {
    return level(s.thruster, s.levelRef);
}

CockpitHost::CockpitHost(Host& host) : host_(host) {
    host_.setLiveCockpit(this);
    // A shift of the centre of gravity moves the cockpit's vessel-frame definitions too.
    host_.world().onShiftCG = [](HostVessel& v, const VECTOR3& shift) {
        // The sign is turned because positions count from the centre of gravity: if that moves by
        // +1 along z, a mesh offset of z = 5 becomes 4 and the mesh stays where it was on the
        // vessel.
        if (v.cockpit) v.cockpit->shiftDefinitions(-shift);
    };
    // The host's own MFD modes: a name, button labels page by page, and a plain picture.
    const std::vector<MfdModeSpec> builtIn = {
        {1, "Orbit", {{"REF", "TGT", "DST", "PRJ", "FRM"}, {"HYP", "DSP"}}, nullptr},
        {2, "Surface", {{"ALT", "VSI", "SPD"}}, nullptr},
        {3, "Map", {{"REF", "TGT", "ZM-", "ZM+"}}, nullptr},
        {4, "HSI", {{"NAV", "OBS-", "OBS+"}}, nullptr},
        {5, "Landing", {{"NAV"}}, nullptr},
        {6, "Docking", {{"NAV", "XPD"}}, nullptr},
    };
    // Goes through the public registration, so a later spec with one of these ids replaces the
    // built-in mode.
    for (const auto& m : builtIn) registerMfdMode(m);
}

CockpitHost::~CockpitHost() {
    // A host being torn down has no cockpit any more.
    host_.setLiveCockpit(nullptr);
    for (auto& t : textures_) {
        // A DC still open on a texture goes before the surface under it; the surfaces themselves
        // are freed with textures_ after this body.
        if (t->dc) destroySurfaceDC(t->dc);
        untrackSurface(t.get());
    }
}

// Null when there is no host, or when the host has no cockpit because it is being torn down.
CockpitHost* CockpitHost::current() {
    Host* host = Host::current();
    return host ? host->liveCockpit() : nullptr;
}

VesselCockpit* CockpitHost::of(HostVessel* vessel) {
    return vessel ? vessel->cockpit : nullptr;
}

VesselCockpit* CockpitHost::of(OBJHANDLE vessel) {
    return of(HostVessel::fromHandle(vessel));
}

void CockpitHost::attachVessel(HostVessel& vessel) {
    if (!scriptFunctionsRegistered_) {
        // The interpreter exists once the host is built, which is before any vessel.
        host_.registerScriptFunction("vc_hold", l_vc_hold);
        host_.registerScriptFunction("vc_load", l_vc_load);
        host_.registerScriptFunction("dialog_press", l_dialog_press);
        host_.registerScriptFunction("mfd_mode", l_mfd_mode);
        scriptFunctionsRegistered_ = true;
    }
    vessels_.push_back(std::make_unique<VesselCockpit>(vessel));
    // The vessel gets a plain pointer while vessels_ owns the object. It stays valid as the vector
    // grows, since only the unique_ptr moves and not the cockpit.
    vessel.cockpit = vessels_.back().get();
}

// Drops each reference to the vessel kept here before its cockpit is freed. Sound entries stay in
// place and only lose their vessel. The erase finds the cockpit through vessel.cockpit, so that
// pointer may be cleared only afterwards; deliverRedraws and mouseEvent rely on the null to notice
// that a callback removed the vessel.
void CockpitHost::detachVessel(HostVessel& vessel) {
    if (cockpitVessel_ == &vessel) cockpitVessel_ = nullptr;
    if (loading_ == &vessel) loading_ = nullptr;
    for (auto& [id, c] : sound_)
        if (c.vessel == &vessel) c.vessel = nullptr;
    vessels_.erase(std::remove_if(vessels_.begin(), vessels_.end(),
                                  [&](const auto& p) { return p.get() == vessel.cockpit; }),
                   vessels_.end());
    vessel.cockpit = nullptr;
}

void CockpitHost::afterPostStep(double simt) {
    // A vessel deleted during this frame loses its visual before the core destroys it.
    for (HostVessel* v : host_.vessels())
        if (v->deletePending && v->cockpit && v->cockpit->visual) destroyVisual(*v);
    if (settings.createVisuals)
        for (HostVessel* v : host_.vessels())
            if (v->cockpit && !v->cockpit->visual && v->iface && !v->deletePending) createVisual(*v);
    // Every vessel with a visual brings its animations up to date before the frame is shown.
    for (HostVessel* v : host_.vessels())
        if (v->cockpit && v->cockpit->visual && v->clbk && !v->deletePending) v->clbk->clbkAnimate(simt);
    // A negative vcPosition means that no position was loaded yet. loadVC sets it even when the
    // vessel refuses, so a vessel without a virtual cockpit is not asked again every frame.
    HostVessel* focus = host_.focus();
    if (settings.autoLoadVC && focus && focus->cockpit && focus->clbk && !focus->deletePending &&
        (cockpitVessel_ != focus || focus->cockpit->vcPosition < 0))
        loadVC(*focus, 0);
    // Held events come before the redraws, so an area that asks for a redraw on mouse events is
    // painted in the same frame.
    deliverHeldEvents(simt);
    deliverRedraws();
}

// ---- cockpit positions ----

HostVessel* CockpitHost::cockpitVessel() {
    // A vessel in the middle of loadVC comes first, so that calls made from its load callback
    // reach its own cockpit. Next comes the vessel whose cockpit was loaded last, and the focus
    // vessel only if there is none.
    if (loading_) return loading_;
    if (cockpitVessel_) return cockpitVessel_;
    return host_.focus();
}

// Empties the old position before the callback, which then defines areas, neighbours and HUD anew;
// clearing afterwards would lose them. The result is what clbkLoadVC answered, even if the generic
// cockpit was loaded in its place.
bool CockpitHost::loadVC(HostVessel& vessel, int position) {
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr || vessel.clbk == nullptr) return false;
    vc->areas.clear();
    vc->alwaysAreasStale = true;
    vc->redrawQueue.clear();
    vc->hold.reset();
    vc->hud.reset();
    for (auto& n : vc->neighbours) n = -1;
    cockpitVessel_ = &vessel;
    // The previous value is put back at the end rather than null, so a load started from inside
    // another vessel's load callback leaves the outer one in force.
    HostVessel* outer = loading_;
    loading_ = &vessel;
    const bool ok = vessel.clbk->clbkLoadVC(position);
    // Recorded on failure too; vcLoaded tells whether the vessel accepted the position.
    vc->vcPosition = position;
    vc->vcLoaded = ok;
    vc->genericCockpit = false;
    // Only position 0 falls back to the generic cockpit; a refused further position is left as it
    // is.
    if (!ok && position == 0) vc->genericCockpit = vessel.clbk->clbkLoadGenericCockpit();
    loading_ = outer;
    // Areas that want an initial or a constant redraw are queued now, so the next delivery paints
    // them for the first time.
    for (auto& [id, a] : vc->areas)
        if (a.redrawMode & (PANEL_REDRAW_INIT | PANEL_REDRAW_ALWAYS)) vc->redrawQueue.push_back(id);
    return ok;
}

// The direction indexes the four neighbours set while the position was loaded, where -1 stands for
// no neighbour. The range check has to come before the lookup.
bool CockpitHost::switchVC(HostVessel& vessel, int direction) {
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr || direction < 0 || direction > 3 || vc->neighbours[direction] < 0) return false;
    return loadVC(vessel, vc->neighbours[direction]);
}

// Draws the queued areas of the cockpit vessel and returns how many redraw callbacks returned with
// the vessel still there.
int CockpitHost::deliverRedraws() {
    HostVessel* v = cockpitVessel_;
    if (v == nullptr || v->cockpit == nullptr || v->clbk == nullptr) return 0;
    VesselCockpit& vc = *v->cockpit;
    // The list of constantly redrawn areas is kept between frames and rebuilt only when marked
    // stale, which saves a walk over all areas each time.
    if (vc.alwaysAreasStale) {
        vc.alwaysAreas.clear();
        for (const auto& [id, a] : vc.areas)
            if (a.redrawMode & PANEL_REDRAW_ALWAYS) vc.alwaysAreas.push_back(id);
        vc.alwaysAreasStale = false;
    }
    for (int id : vc.alwaysAreas)
        if (std::find(vc.redrawQueue.begin(), vc.redrawQueue.end(), id) == vc.redrawQueue.end())
            vc.redrawQueue.push_back(id);
    int delivered = 0;
    // A redraw may queue further redraws; each queued area is drawn once per delivery. The batch
    // takes the kept buffer (a delivery from inside a redraw gets one of its own).
    std::vector<int> queue = std::move(redrawBatch_);
    queue.clear();
    // The swap leaves the vessel with an empty queue, so a redraw asked for by a callback waits
    // for the next delivery. Otherwise an area that queues itself would keep this loop running for
    // ever.
    queue.swap(vc.redrawQueue);
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const int id = queue[next];
        // Looked up by id for each entry, as an earlier callback in this batch may have removed
        // the area or changed its mode.
        VcArea* a = vc.area(id);
        if (a == nullptr || a->redrawMode == PANEL_REDRAW_NEVER) continue;
        // The background is restored before the callback, so the vessel draws on a fresh picture
        // and not over its last one.
        if (a->surface && a->mapMode == PANEL_MAP_BACKGROUND && a->background)
            a->surface->pixels().copyFrom(*a->background, 0, 0, a->background->width(),
                                          a->background->height(), 0, 0);
        // A mode with the user flag is reported as that flag alone; without it the whole mode
        // value is passed on, combined flags included.
        const int event = (a->redrawMode & PANEL_REDRAW_USER) ? PANEL_REDRAW_USER : a->redrawMode;
        v->clbk->clbkVCRedrawEvent(id, event, a->surface.get());
        if (v->cockpit == nullptr) break;  // the vessel went away inside its callback
        // The callback may have loaded another position, which clears the areas and leaves the old
        // pointer dangling; hence the second lookup before counting.
        if (VcArea* again = vc.area(id)) ++again->redraws;
        ++delivered;
    }
    // Emptied but with its capacity kept, so the next delivery need not allocate.
    queue.clear();
    redrawBatch_ = std::move(queue);
    return delivered;
}

// Sends one mouse event to an area and returns whether the vessel took it. False also covers a
// vessel whose cockpit is not the active one, an unknown area, an event the area did not ask for
// and a position outside 0 to 1.
bool CockpitHost::mouseEvent(HostVessel& vessel, int areaId, int event, double u, double v) {
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr || vessel.clbk == nullptr) return false;
    // The focus vessel's cockpit is loaded on demand, as the first frame would.
    if (&vessel == host_.focus() && (cockpitVessel_ != &vessel || vc->vcPosition < 0)) loadVC(vessel, 0);
    if (cockpitVessel_ != &vessel) return false;
    VcArea* a = vc->area(areaId);
    if (a == nullptr || (a->mouseMode & event) == 0) return false;
    // Written as a negated range test so that NaN is refused too: each comparison with NaN is
    // false.
    if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) return false;
    VECTOR3 p{u, v, 0.0};
    // A spherical area reports its centre in place of u and v, though these must still have passed
    // the range check.
    if (a->spherical) p = a->centre;
    const bool taken = vessel.clbk->clbkVCMouseEvent(areaId, event, p);
    // The cockpit and the area are fetched again, since the callback may have removed either. The
    // redraw is only queued here, whether or not the event was taken.
    if (vessel.cockpit && (a = vessel.cockpit->area(areaId)) && (a->redrawMode & PANEL_REDRAW_MOUSE))
        vessel.cockpit->redrawQueue.push_back(areaId);
    return taken;
}

// A press the vessel does not take still starts a hold, provided that the area exists; false means
// there was nothing to hold.
bool CockpitHost::mouseHold(HostVessel& vessel, int areaId, double u, double v, double seconds) {
    if (!mouseEvent(vessel, areaId, PANEL_MOUSE_LBDOWN, u, v)) {
        VesselCockpit* vc = vessel.cockpit;
        if (vc == nullptr || vc->area(areaId) == nullptr) return false;
    }
    // Set after the press, because mouseEvent may load the cockpit and loadVC clears the hold. At
    // time 100 a hold of 2 seconds ends at 102; zero or fewer seconds give -1, which holds until
    // mouseRelease is called.
    vessel.cockpit->hold = VesselCockpit::Hold{areaId, u, v, seconds > 0 ? host_.simT() + seconds : -1.0};
    return true;
}

bool CockpitHost::mouseRelease(HostVessel& vessel) {
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr || !vc->hold) return false;
    // Copied and cleared before the event goes out, so that the callback sees no hold and a new
    // one it starts is not wiped.
    const auto h = *vc->hold;
    vc->hold.reset();
    return mouseEvent(vessel, h.area, PANEL_MOUSE_LBUP, h.u, h.v);
}

// Sends one event per call: the button-up in the first frame at or past the release time,
// otherwise another "pressed". The hold is copied because the callback may change it.
void CockpitHost::deliverHeldEvents(double simt) {
    HostVessel* v = cockpitVessel_;
    if (v == nullptr || v->cockpit == nullptr || !v->cockpit->hold) return;
    const auto h = *v->cockpit->hold;
    if (h.releaseAt >= 0 && simt >= h.releaseAt) {
        mouseRelease(*v);
        return;
    }
    mouseEvent(*v, h.area, PANEL_MOUSE_LBPRESSED, h.u, h.v);
}

// ---- visuals ----

VISHANDLE CockpitHost::createVisual(HostVessel& vessel) {
    // Calling this again returns the existing visual without telling the vessel a second time.
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr) return nullptr;
    if (vc->visual) return vc->visual.get();
    auto vis = std::make_unique<OrvexVisual>();
    vis->vessel = &vessel;
    for (const auto& m : vc->meshes) {
        // A null entry holds the place of an empty slot, so mesh indices in the visual match those
        // of the vessel.
        if (m.tmpl == nullptr) {
            vis->meshes.push_back(nullptr);
            continue;
        }
        auto dm = std::make_unique<OrvexDevMesh>();
        dm->tmpl = m.tmpl;
        dm->materials = m.tmpl->materials;
        dm->properties = m.tmpl->properties;
        vis->meshes.push_back(std::move(dm));
    }
    // Stored before the callback, so the vessel already finds its visual when it is told about it.
    vc->visual = std::move(vis);
    VISHANDLE h = vc->visual.get();
    if (vessel.clbk) vessel.clbk->clbkVisualCreated(h, 1);
    return h;
}

void CockpitHost::destroyVisual(HostVessel& vessel) {
    VesselCockpit* vc = vessel.cockpit;
    if (vc == nullptr || !vc->visual) return;
    // The vessel is told first, while the handle it receives still points to a living visual.
    if (vessel.clbk) vessel.clbk->clbkVisualDestroyed(vc->visual.get(), 0);
    vc->visual.reset();
}

// ---- HUD and MFDs ----

std::shared_ptr<Canvas> CockpitHost::drawHUD(int mode) {
    // Null without a focus vessel or when that vessel lacks the clbk3 interface, which carries the
    // HUD callback.
    HostVessel* focus = host_.focus();
    if (focus == nullptr || focus->clbk3 == nullptr) return nullptr;
    auto canvas = std::make_shared<Canvas>(settings.hudWidth, settings.hudHeight);
    HUDPAINTSPEC hps;
    hps.W = settings.hudWidth;
    hps.H = settings.hudHeight;
    hps.CX = hps.W / 2;
    hps.CY = hps.H / 2;
    hps.Scale = settings.hudScale_px_deg;
    // The inner block ends the sketchpad before its DC is destroyed; its destructor would
    // otherwise run on a DC that is gone.
    HDC dc = createSurfaceDC(canvas);
    {
        oapi::Sketchpad skp(dc);
        focus->clbk3->clbkDrawHUD(mode, &hps, &skp);
    }
    destroySurfaceDC(dc);
    return canvas;
}

// A known id is overwritten in place, so the mode keeps its position in the list and mfdMode finds
// one entry per id.
void CockpitHost::registerMfdMode(const MfdModeSpec& spec) {
    for (auto& m : mfdModes_)
        if (m.id == spec.id) {
            m = spec;
            return;
        }
    mfdModes_.push_back(spec);
}

const MfdModeSpec* CockpitHost::mfdMode(int id) const {
    for (const auto& m : mfdModes_)
        if (m.id == id) return &m;
    return nullptr;
}

// Checks the index only. The slot may be unregistered, which callers have to test themselves.
MfdState* CockpitHost::mfd(int index) {
    if (index < 0 || index >= MAXMFD) return nullptr;
    return &mfds_[index];
}

// MFD_NONE, which turns the display off, needs no spec. Choosing the current mode again succeeds
// without going back to page 0 or calling the vessel. lastMode keeps the mode from before
// switching off.
bool CockpitHost::setMfdMode(int index, int mode) {
    MfdState* m = mfd(index);
    if (m == nullptr || !m->registered) return false;
    if (mode != MFD_NONE && (mfdMode(mode) == nullptr || disabledModes_.count(mode))) return false;
    if (m->mode == mode) return true;
    m->mode = mode;
    m->page = 0;
    if (mode != MFD_NONE) m->lastMode = mode;
    HostVessel* focus = host_.focus();
    if (focus && focus->clbk) focus->clbk->clbkMFDMode(index, mode);
    return true;
}

std::shared_ptr<Canvas> CockpitHost::paintMFD(int index) {
    MfdState* m = mfd(index);
    if (m == nullptr || !m->registered) return nullptr;
    const int n = settings.mfdSize;
    if (!m->screen) m->screen = std::make_shared<Canvas>(n, n);
    // Cleared on each paint, so a display whose mode has no spec comes out black rather than
    // showing the previous mode.
    m->screen->fill(0, 0, n, n, 0);
    const MfdModeSpec* spec = mfdMode(m->mode);
    if (spec) {
        HDC dc = createSurfaceDC(m->screen);
        if (spec->paint)
            spec->paint(dc, n, n, index);
        else
            paintModeName(dc, n, n, spec->name);
        destroySurfaceDC(dc);
    }
    return m->screen;
}

// ---- meshes and textures ----

MESHHANDLE CockpitHost::loadMesh(const std::string& name) {
    const std::string key = lower(normaliseName(name));
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second.get();
    auto mesh = std::make_unique<OrvexMesh>();
    mesh->name = normaliseName(name);
    // Mesh files are not part of this project; a file that is present is still only named.
    const bool present = host_.resolveRead("Meshes/" + mesh->name + ".msh").has_value();
    mesh->placeholder = true;
    if (!present)
        host_.log("(Host) Mesh \"" + mesh->name + "\" not found; using a placeholder without geometry");
    // Taken before the move, which empties the local pointer but leaves the mesh at its address.
    MESHHANDLE h = mesh.get();
    meshes_[key] = std::move(mesh);
    return h;
}

SURFHANDLE CockpitHost::texture(const std::string& name, const char* kind) {
    const std::string n = normaliseName(name);
    // Logged ahead of the lookup, so repeated requests for one texture are recorded as well.
    textureLog_.emplace_back(kind, n);
    // The kind is part of the key: one name asked for under two kinds gives two separate surfaces.
    const std::string key = std::string(kind) + ":" + lower(n);
    auto it = texturesByName_.find(key);
    if (it != texturesByName_.end()) return it->second;
    auto t = std::make_unique<OrvexSurface>();
    t->textureName = n;
    t->hostOwned = true;
    t->width = t->height = 256;
    trackSurface(t.get());
    SURFHANDLE h = t.get();
    textures_.push_back(std::move(t));
    texturesByName_[key] = h;
    return h;
}

// Index 0 means no texture. Other indices get a surface on first request, named for instance
// "Orvex/X#2", and the same handle from then on. The mesh keeps just the handle; textures_ owns
// the surface.
SURFHANDLE CockpitHost::meshTexture(MESHHANDLE mesh, DWORD index) {
    if (mesh == nullptr || index == 0) return nullptr;
    auto it = mesh->textures.find(index);
    if (it != mesh->textures.end()) return it->second;
    auto t = std::make_unique<OrvexSurface>();
    t->textureName = mesh->name + "#" + std::to_string(index);
    t->hostOwned = true;
    // Cockpit textures are drawn on at pixel positions up to about 2000; the pixels are made on first use.
    t->width = t->height = 2048;
    trackSurface(t.get());
    SURFHANDLE h = t.get();
    textures_.push_back(std::move(t));
    mesh->textures[index] = h;
    return h;
}

// ---- snapshots ----

bool CockpitHost::snapshot(const std::string& what, const std::string& pngFile) {
    // Stays null if the request is unknown or has nothing to show, and one check below covers all
    // these cases. Requests read "hud", "mfd:1" or "vc:12"; atoi turns a number it cannot read
    // into 0.
    std::shared_ptr<Canvas> canvas;
    if (what == "hud") {
        canvas = drawHUD();
    } else if (what.rfind("mfd:", 0) == 0) {
        canvas = paintMFD(std::atoi(what.c_str() + 4));
    } else if (what.rfind("vc:", 0) == 0) {
        HostVessel* v = cockpitVessel();
        if (v && v->cockpit && v->cockpit->vcPosition < 0 && v == host_.focus()) loadVC(*v, 0);
        // Delivers pending redraws first, so the picture shows the area's current state; the area
        // is looked up only afterwards, since the callbacks may change the areas.
        deliverRedraws();
        VcArea* a = v && v->cockpit ? v->cockpit->area(std::atoi(what.c_str() + 3)) : nullptr;
        if (a && a->surface) {
            // Called for its effect alone: surfaces get their pixels on first use, and the canvas
            // is read directly on the next line.
            a->surface->pixels();
            canvas = a->surface->canvas;
        }
    }
    if (!canvas) {
        host_.log("(Host) Snapshot \"" + what + "\": nothing to draw");
        return false;
    }
    if (!canvas->writePng(pngFile)) {
        host_.log("(Host) Snapshot \"" + what + "\": cannot write " + pngFile);
        return false;
    }
    return true;
}

}  // namespace orvex::host::cockpit
