// VESSEL members and oapi functions of the visual and cockpit services.
#include <orvex/host.h>

#include <algorithm>
#include <cstring>

#include "cockpit/cockpit_host.h"
#include "cockpit/gdi_objects.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"

using orvex::host::HostVessel;
using orvex::host::cockpit::CockpitHost;
using orvex::host::cockpit::VesselCockpit;

namespace {

// Gives null when the vessel, its host record or its cockpit is absent. The members below test for
// that and return a neutral value instead of failing.
VesselCockpit* vc(const VESSEL* v) {
    HostVessel* hv = v ? v->hostVessel() : nullptr;
    return hv ? hv->cockpit : nullptr;
}

void logLine(const std::string& line) {
    // With no current host the line is dropped, so callers may log at any time.
    if (auto* h = orvex::host::Host::current()) h->log(line);
}

std::string who(const VESSEL* v) {
    HostVessel* hv = v ? v->hostVessel() : nullptr;
    return hv ? hv->name : std::string("?");
}

//! The cockpit of the vessel whose VC is being loaded or shown.
VesselCockpit* cockpitVC() {
    // Yields null unless a host is running and has a cockpit vessel. The oapiVC functions then do
    // nothing, apart from a log line in some.
    CockpitHost* c = CockpitHost::current();
    HostVessel* v = c ? c->cockpitVessel() : nullptr;
    return v ? v->cockpit : nullptr;
}

}  // namespace

// ---- meshes ----

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || hMesh == nullptr) {
        logLine("(" + who(this) + ") AddMesh: no mesh");
        return static_cast<UINT>(-1);
    }
    // The index handed out is the position in this list. Deleting a mesh leaves a hole, so the
    // index stays good until ClearMeshes.
    c->meshes.push_back({hMesh, ofs ? *ofs : VECTOR3{}, MESHVIS_EXTERNAL});
    // With a visual present the device mesh is made at once. It gets its own copy of the
    // materials, so oapiSetMaterial on it leaves the template unchanged.
    if (c->visual) {
        auto dm = std::make_unique<OrvexDevMesh>();
        dm->tmpl = hMesh;
        dm->materials = hMesh->materials;
        // Brings the visual's list to one short of the mesh list, so the push lands on the same
        // index: with 3 vessel meshes it is sized to 2 and the new one becomes index 2. Gaps are
        // filled with null.
        c->visual->meshes.resize(c->meshes.size() - 1);
        c->visual->meshes.push_back(std::move(dm));
    }
    return static_cast<UINT>(c->meshes.size() - 1);
}

UINT VESSEL::AddMesh(const char* meshname, const VECTOR3* ofs) {
    CockpitHost* h = CockpitHost::current();
    // A null name or missing host goes on as a null handle, so the other overload logs it and
    // returns -1.
    return AddMesh(h && meshname ? h->loadMesh(meshname) : nullptr, ofs);
}

UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3* ofs) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || hMesh == nullptr) return static_cast<UINT>(-1);
    // Nothing is moved up: an existing entry at idx is replaced. An index past the end grows the
    // list, so idx 5 on a list of 2 makes 6 entries, with 2 to 4 as holes.
    if (idx >= c->meshes.size()) {
        c->meshes.resize(idx + 1, orvex::host::cockpit::MeshEntry{});
    }
    c->meshes[idx] = {hMesh, ofs ? *ofs : VECTOR3{}, MESHVIS_EXTERNAL};
    if (c->visual) {
        // The visual's list may be shorter than the mesh list, so it is grown before the slot is
        // written. Assigning the slot frees the device mesh that was there.
        if (c->visual->meshes.size() <= idx) c->visual->meshes.resize(idx + 1);
        auto dm = std::make_unique<OrvexDevMesh>();
        dm->tmpl = hMesh;
        dm->materials = hMesh->materials;
        c->visual->meshes[idx] = std::move(dm);
    }
    return idx;
}

UINT VESSEL::InsertMesh(const char* meshname, UINT idx, const VECTOR3* ofs) {
    CockpitHost* h = CockpitHost::current();
    return InsertMesh(h && meshname ? h->loadMesh(meshname) : nullptr, idx, ofs);
}

bool VESSEL::DelMesh(UINT idx, bool) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || c->mesh(idx) == nullptr) return false;
    // The entry is blanked, not erased, because erasing would renumber the meshes after it and
    // break indices that modules hold.
    c->meshes[idx] = orvex::host::cockpit::MeshEntry{};
    // This frees the device mesh, so a handle from GetDevMesh for this index must not be used
    // afterwards.
    if (c->visual && idx < c->visual->meshes.size()) c->visual->meshes[idx].reset();
    return true;
}

void VESSEL::ClearMeshes(bool) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return;
    // Unlike DelMesh this drops the holes too, so numbering starts again and the next AddMesh
    // returns 0.
    c->meshes.clear();
    if (c->visual) c->visual->meshes.clear();
}

UINT VESSEL::GetMeshCount() const {
    VesselCockpit* c = vc(this);
    // Holes are counted: after adding two meshes and deleting index 0 the result is still 2. Use
    // it as a loop bound and expect missing meshes inside it.
    return c ? static_cast<UINT>(c->meshes.size()) : 0;
}

bool VESSEL::SetMeshVisibilityMode(UINT idx, WORD mode) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || c->mesh(idx) == nullptr) return false;
    c->meshes[idx].visibility = mode;
    return true;
}

WORD VESSEL::GetMeshVisibilityMode(UINT idx) const {
    VesselCockpit* c = vc(this);
    // A missing mesh reports MESHVIS_NEVER, so the answer alone does not tell it from a hidden
    // one.
    return c && c->mesh(idx) ? c->meshes[idx].visibility : static_cast<WORD>(MESHVIS_NEVER);
}

bool VESSEL::GetMeshOffset(UINT idx, VECTOR3& ofs) const {
    VesselCockpit* c = vc(this);
    if (c == nullptr || c->mesh(idx) == nullptr) return false;
    ofs = c->meshes[idx].offset;
    return true;
}

bool VESSEL::ShiftMesh(UINT idx, const VECTOR3& ofs) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || c->mesh(idx) == nullptr) return false;
    // The shift is added to the offset, so repeated calls build up: two shifts of 0.5 along an
    // axis move the mesh by 1.
    c->meshes[idx].offset += ofs;
    return true;
}

MESHHANDLE VESSEL::GetMeshTemplate(UINT idx) const {
    VesselCockpit* c = vc(this);
    return c && c->mesh(idx) ? c->meshes[idx].tmpl : nullptr;
}

DEVMESHHANDLE VESSEL::GetDevMesh(VISHANDLE vis, UINT idx) const {
    VesselCockpit* c = vc(this);
    // The handle must be this vessel's present visual; another vessel's or an outdated one gives
    // null. It is compared by address and not read.
    if (c == nullptr || !c->visual || c->visual.get() != vis || idx >= c->visual->meshes.size())
        return nullptr;
    // Still null for a hole, so callers have to test the result even for an index below the mesh
    // count.
    return c->visual->meshes[idx].get();
}

// ---- animations ----

UINT VESSEL::CreateAnimation(double initial_state) {
    VesselCockpit* c = vc(this);
    return c ? c->animations.create(initial_state) : static_cast<UINT>(-1);
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return nullptr;
    // Starts as an empty text, so the log line can be built even if no reason is filled in.
    const char* error = "";
    ANIMATIONCOMPONENT_HANDLE h = c->animations.addComponent(anim, state0, state1, trans, parent, error);
    if (h == nullptr)
        logLine("(" + who(this) + ") AddAnimationComponent(" + std::to_string(anim) + "): " + error);
    return h;
}

bool VESSEL::DelAnimationComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE hAC) {
    VesselCockpit* c = vc(this);
    return c && c->animations.removeComponent(anim, hAC);
}

bool VESSEL::SetAnimation(UINT anim, double state) {
    VesselCockpit* c = vc(this);
    return c && c->animations.set(anim, state);
}

double VESSEL::GetAnimation(UINT anim) const {
    VesselCockpit* c = vc(this);
    // -1 marks a vessel without a cockpit.
    return c ? c->animations.get(anim) : -1.0;
}

bool VESSEL::DelAnimation(UINT anim) {
    VesselCockpit* c = vc(this);
    return c && c->animations.remove(anim);
}

unsigned long long VESSEL::GetAnimationChanges() const {
    VesselCockpit* c = vc(this);
    return c ? c->animations.changes() : 0;
}

// ---- lights ----

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) {
    VesselCockpit* c = vc(this);
    if (c == nullptr || bs == nullptr) return;
    // The list keeps the caller's pointer, not a copy, so the spec must stay alive while it is
    // listed and later changes to it are visible here. A spec is listed once, so one DelBeacon is
    // enough to remove it.
    if (std::find(c->beacons.begin(), c->beacons.end(), bs) == c->beacons.end()) c->beacons.push_back(bs);
}

bool VESSEL::DelBeacon(BEACONLIGHTSPEC* bs) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return false;
    auto it = std::find(c->beacons.begin(), c->beacons.end(), bs);
    if (it == c->beacons.end()) return false;
    // Removes the pointer from the list; the spec itself belongs to the caller and is not freed.
    c->beacons.erase(it);
    return true;
}

void VESSEL::ClearBeacons() {
    if (VesselCockpit* c = vc(this)) c->beacons.clear();
}

namespace {
//! Adds a light with the fields every kind has.
LightEmitter* addLight(VesselCockpit* c, std::unique_ptr<LightEmitter> l, const VECTOR3& pos, double range,
                       double att0, double att1, double att2, const COLOUR4& diffuse, const COLOUR4& specular,
                       const COLOUR4& ambient) {
    // On this early return the unique_ptr parameter frees the light, so nothing leaks when the
    // vessel has no cockpit.
    if (c == nullptr) return nullptr;
    l->SetPosition(pos);
    l->range = range;
    l->att0 = att0;
    l->att1 = att1;
    l->att2 = att2;
    l->diffuse = diffuse;
    l->specular = specular;
    l->ambient = ambient;
    c->lights.push_back(std::move(l));
    // The list holds owning pointers, so its growth moves those and not the lights; the returned
    // pointer stays valid until the light is deleted or the list cleared.
    return c->lights.back().get();
}
}  // namespace

LightEmitter* VESSEL::AddSpotLight(const VECTOR3& pos, const VECTOR3& dir, double range, double att0,
                                   double att1, double att2, double umbra, double penumbra,
                                   const COLOUR4& diffuse, const COLOUR4& specular, const COLOUR4& ambient) {
    auto l = std::make_unique<SpotLight>();
    // The cone and direction are set here, while the pointer still has the SpotLight type;
    // addLight takes it as a plain LightEmitter.
    l->SetDirection(dir);
    l->umbra = umbra;
    l->penumbra = penumbra;
    return addLight(vc(this), std::move(l), pos, range, att0, att1, att2, diffuse, specular, ambient);
}

LightEmitter* VESSEL::AddPointLight(const VECTOR3& pos, double range, double att0, double att1, double att2,
                                    const COLOUR4& diffuse, const COLOUR4& specular, const COLOUR4& ambient) {
    return addLight(vc(this), std::make_unique<PointLight>(), pos, range, att0, att1, att2, diffuse, specular,
                    ambient);
}

bool VESSEL::DelLightEmitter(LightEmitter* le) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return false;
    // Matches by address without reading le, so null or a light of another vessel just gives
    // false.
    auto it = std::find_if(c->lights.begin(), c->lights.end(), [le](const auto& p) { return p.get() == le; });
    if (it == c->lights.end()) return false;
    // Erasing the owner destroys the light, and the caller's pointer is dead from here on.
    c->lights.erase(it);
    return true;
}

void VESSEL::ClearLightEmitters() {
    if (VesselCockpit* c = vc(this)) c->lights.clear();
}

DWORD VESSEL::LightEmitterCount() const {
    VesselCockpit* c = vc(this);
    return c ? static_cast<DWORD>(c->lights.size()) : 0;
}

// ---- exhausts and streams ----

UINT VESSEL::AddExhaust(EXHAUSTSPEC* spec) {
    VesselCockpit* c = vc(this);
    // An exhaust needs a source for its level, either a thruster or a level variable. A null spec
    // and a vessel without a cockpit end here too, with the same log line.
    if (c == nullptr || spec == nullptr || (spec->th == nullptr && spec->level == nullptr)) {
        logLine("(" + who(this) + ") AddExhaust: neither a thruster nor a level");
        return static_cast<UINT>(-1);
    }
    orvex::host::cockpit::Exhaust e;
    // Ids come from a counter, not from the position: after ids 0, 1 and 2, deleting 1 leaves the
    // others as they are and the next exhaust gets 3.
    e.id = c->nextExhaustId++;
    e.spec = *spec;
    // The vectors are copied because the spec only points to them, and the caller's may be locals,
    // as in the overload that takes pos and dir.
    if (spec->lpos) {
        e.pos = *spec->lpos;
        e.hasPos = true;
    }
    if (spec->ldir) {
        e.dir = *spec->ldir;
        e.hasDir = true;
    }
    // The stored spec must not keep pointers into the caller's memory; hasPos and hasDir tell
    // whether a vector was given. The level pointer is kept, so that variable has to outlive the
    // exhaust.
    e.spec.lpos = nullptr;
    e.spec.ldir = nullptr;
    // Only the stored copy learns its id; the caller's spec is unchanged and gets the id through
    // the return value.
    e.spec.id = e.id;
    c->exhausts.push_back(e);
    return e.id;
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, SURFHANDLE tex) {
    // The short forms fill a spec and pass it on, so the source check, the copying and the
    // numbering happen in one place.
    EXHAUSTSPEC s;
    s.th = th;
    s.lsize = lscale;
    s.wsize = wscale;
    s.tex = tex;
    return AddExhaust(&s);
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, double lofs, SURFHANDLE tex) {
    EXHAUSTSPEC s;
    s.th = th;
    s.lsize = lscale;
    s.wsize = wscale;
    s.lofs = lofs;
    s.tex = tex;
    return AddExhaust(&s);
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                        const VECTOR3& dir, SURFHANDLE tex) {
    EXHAUSTSPEC s;
    // The spec needs addresses, and these copies live until AddExhaust has returned, by which time
    // it has taken the values.
    VECTOR3 p = pos, d = dir;
    s.th = th;
    s.lsize = lscale;
    s.wsize = wscale;
    s.lpos = &p;
    s.ldir = &d;
    s.tex = tex;
    return AddExhaust(&s);
}

bool VESSEL::DelExhaust(UINT idx) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return false;
    // The argument is compared with the id, not the position. Once exhaust 0 is gone, exhaust 1
    // sits at position 0 but is still deleted with 1.
    auto it =
        std::find_if(c->exhausts.begin(), c->exhausts.end(), [idx](const auto& e) { return e.id == idx; });
    if (it == c->exhausts.end()) return false;
    c->exhausts.erase(it);
    return true;
}

void VESSEL::ClearExhaustRefs() {
    // The id counter is not reset, so ids from before the clear do not come to mean new exhausts.
    if (VesselCockpit* c = vc(this)) c->exhausts.clear();
}

DWORD VESSEL::GetExhaustCount() const {
    VesselCockpit* c = vc(this);
    return c ? static_cast<DWORD>(c->exhausts.size()) : 0;
}

namespace {
OrvexParticleStream* addStream(const VESSEL* v, OrvexParticleStream::Kind kind, PARTICLESTREAMSPEC* pss,
                               THRUSTER_HANDLE th, const VECTOR3* pos, const VECTOR3* dir, double* lvl) {
    VesselCockpit* c = vc(v);
    if (c == nullptr) return nullptr;
    auto s = std::make_unique<OrvexParticleStream>();
    s->kind = kind;
    // The spec is copied, so the caller may discard it; with a null one the stream keeps a
    // default-constructed spec.
    if (pss) s->spec = *pss;
    s->thruster = th;
    // Kept as a pointer because the level is read live; the variable must exist for as long as the
    // stream does.
    s->levelRef = lvl;
    // A null position or direction leaves the optional empty, which differs from a given zero
    // vector.
    if (pos) s->pos = *pos;
    if (dir) s->dir = *dir;
    c->streams.push_back(std::move(s));
    return c->streams.back().get();
}
}  // namespace

PSTREAM_HANDLE VESSEL::AddExhaustStream(THRUSTER_HANDLE th, PARTICLESTREAMSPEC* pss) {
    // An exhaust stream takes its level from the thruster, and no level variable is passed along,
    // so it cannot do without one.
    if (th == nullptr) return nullptr;
    return addStream(this, OrvexParticleStream::Kind::Exhaust, pss, th, nullptr, nullptr, nullptr);
}

PSTREAM_HANDLE VESSEL::AddExhaustStream(THRUSTER_HANDLE th, const VECTOR3& pos, PARTICLESTREAMSPEC* pss) {
    if (th == nullptr) return nullptr;
    return addStream(this, OrvexParticleStream::Kind::Exhaust, pss, th, &pos, nullptr, nullptr);
}

PSTREAM_HANDLE VESSEL::AddParticleStream(PARTICLESTREAMSPEC* pss, const VECTOR3& pos, const VECTOR3& dir,
                                         double* lvl) {
    // There is no thruster here to supply a level, so the variable is required.
    if (lvl == nullptr) return nullptr;
    return addStream(this, OrvexParticleStream::Kind::Particle, pss, nullptr, &pos, &dir, lvl);
}

PSTREAM_HANDLE VESSEL::AddReentryStream(PARTICLESTREAMSPEC* pss) {
    // Has neither thruster nor level variable, position nor direction, so there is nothing to
    // refuse beyond a missing cockpit.
    return addStream(this, OrvexParticleStream::Kind::Reentry, pss, nullptr, nullptr, nullptr, nullptr);
}

bool VESSEL::DelExhaustStream(PSTREAM_HANDLE ch) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return false;
    auto it =
        std::find_if(c->streams.begin(), c->streams.end(), [ch](const auto& p) { return p.get() == ch; });
    if (it == c->streams.end()) return false;
    // Frees the stream, after which the handle matches nothing and a second delete returns false.
    c->streams.erase(it);
    return true;
}

// ---- camera and docking ----

void VESSEL::SetCameraOffset(const VECTOR3& co) {
    if (VesselCockpit* c = vc(this)) c->camera.offset = co;
}

void VESSEL::GetCameraOffset(VECTOR3& co) const {
    VesselCockpit* c = vc(this);
    co = c ? c->camera.offset : VECTOR3{};
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3& cd) {
    // The short form also sets the tilt back to 0, whatever an earlier call gave.
    SetCameraDefaultDirection(cd, 0.0);
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3& cd, double tilt) {
    VesselCockpit* c = vc(this);
    // A zero vector has no direction and cannot be normalised, so the call is dropped and the
    // earlier direction and tilt stay.
    if (c == nullptr || length(cd) == 0.0) return;
    // Stored at unit length, so {0, 0, 2} reads back as {0, 0, 1}.
    c->camera.direction = unit(cd);
    c->camera.tilt = tilt;
}

void VESSEL::GetCameraDefaultDirection(VECTOR3& cd) const {
    VesselCockpit* c = vc(this);
    cd = c ? c->camera.direction : VECTOR3{0, 0, 1};
}

void VESSEL::SetCameraRotationRange(double left, double right, double up, double down) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return;
    // The limits are kept as given, in radians, with no check of sign or order.
    c->camera.rotLeft = left;
    c->camera.rotRight = right;
    c->camera.rotUp = up;
    c->camera.rotDown = down;
}

void VESSEL::SetCameraMovement(const VECTOR3& fwdpos, double fwdphi, double fwdtht, const VECTOR3& lpos,
                               double lphi, double ltht, const VECTOR3& rpos, double rphi, double rtht) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return;
    auto& k = c->camera;
    k.leanForward = fwdpos;
    k.leanForwardPhi = fwdphi;
    k.leanForwardTht = fwdtht;
    k.leanLeft = lpos;
    k.leanLeftPhi = lphi;
    k.leanLeftTht = ltht;
    k.leanRight = rpos;
    k.leanRightPhi = rphi;
    k.leanRightTht = rtht;
}

void VESSEL::SetCameraShiftRange(const VECTOR3& fwd, const VECTOR3& left, const VECTOR3& right) {
    // Passes zero for the six lean angles, which wipes any set before through SetCameraMovement.
    SetCameraMovement(fwd, 0, 0, left, 0, 0, right, 0, 0);
}

void VESSEL::SetClipRadius(double rad) {
    if (VesselCockpit* c = vc(this)) c->camera.clipRadius = rad;
}

void VESSEL::SetDockParams(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    VesselCockpit* c = vc(this);
    if (c == nullptr) return;
    // The final true marks the parameters as given, so a dock at the origin can be told from none.
    c->dock = {pos, dir, rot, true};
}

// ---- oapi: meshes and textures ----

MESHHANDLE oapiLoadMeshGlobal(const char* fname) {
    CockpitHost* c = CockpitHost::current();
    return c && fname ? c->loadMesh(fname) : nullptr;
}

const char* oapiMeshName(MESHHANDLE hMesh) {
    // The text belongs to the mesh, so the pointer must not be freed or kept longer than the mesh.
    return hMesh ? hMesh->name.c_str() : "";
}
DWORD oapiMeshGroupCount(MESHHANDLE) {
    // Meshes here carry no groups, so the count is 0 for whatever handle comes in.
    return 0;
}
DWORD oapiMeshMaterialCount(MESHHANDLE hMesh) {
    return hMesh ? static_cast<DWORD>(hMesh->materials.size()) : 0;
}

MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx) {
    // Points into the template itself: a write changes what later device meshes copy, while those
    // already made keep their own materials.
    return hMesh && idx < hMesh->materials.size() ? &hMesh->materials[idx] : nullptr;
}

bool oapiSetMaterial(DEVMESHHANDLE hMesh, DWORD idx, const MATERIAL* mat) {
    if (hMesh == nullptr || mat == nullptr || idx >= hMesh->materials.size()) return false;
    // Changes this one device mesh; the template and other visuals made from it keep theirs.
    hMesh->materials[idx] = *mat;
    return true;
}

bool oapiSetMeshProperty(MESHHANDLE hMesh, DWORD property, DWORD value) {
    if (hMesh == nullptr) return false;
    hMesh->properties[property] = value;
    return true;
}

bool oapiSetMeshProperty(DEVMESHHANDLE hMesh, DWORD property, DWORD value) {
    if (hMesh == nullptr) return false;
    // Device meshes have their own property map. AddMesh and InsertMesh copy materials but not
    // properties, so a value set on the template does not appear here.
    hMesh->properties[property] = value;
    return true;
}

SURFHANDLE oapiGetTextureHandle(MESHHANDLE hMesh, DWORD texidx) {
    CockpitHost* c = CockpitHost::current();
    return c ? c->meshTexture(hMesh, texidx) : nullptr;
}

SURFHANDLE oapiLoadTexture(const char* fname, bool) {
    CockpitHost* c = CockpitHost::current();
    return c && fname && *fname ? c->texture(fname, "texture") : nullptr;
}

void oapiReleaseTexture(SURFHANDLE) {}  // textures live as long as the host

bool oapiSetTexture(DEVMESHHANDLE hMesh, int texidx, SURFHANDLE tex) {
    // The handle is checked against the live set before it is stored. The mesh just refers to the
    // texture and does not own it.
    if (hMesh == nullptr || tex == nullptr || texidx < 0 || !orvex::host::cockpit::isSurface(tex))
        return false;
    hMesh->textures[texidx] = tex;
    return true;
}

SURFHANDLE oapiRegisterExhaustTexture(const char* name) {
    CockpitHost* c = CockpitHost::current();
    return c && name && *name ? c->texture(name, "exhaust") : nullptr;
}

SURFHANDLE oapiRegisterParticleTexture(const char* name) {
    CockpitHost* c = CockpitHost::current();
    return c && name && *name ? c->texture(name, "particle") : nullptr;
}

SURFHANDLE oapiRegisterReentryTexture(const char* name) {
    CockpitHost* c = CockpitHost::current();
    return c && name && *name ? c->texture(name, "reentry") : nullptr;
}

const char* oapiTextureName(SURFHANDLE tex) {
    // Empty for null, for a handle that is no live surface, and for a surface that has no texture
    // name. The pointer belongs to the surface.
    return tex && orvex::host::cockpit::isSurface(tex) ? tex->textureName.c_str() : "";
}

// ---- oapi: virtual cockpit ----

namespace {
orvex::host::cockpit::VcArea& newArea(VesselCockpit& c, int id) {
    auto& a = c.areas[id];
    // Registering an id again starts from a blank area. The old surface is freed through
    // SurfaceDeleter, so its handle goes dead, and a click mode set before is lost.
    a = orvex::host::cockpit::VcArea{};
    // The cached list of areas redrawn each time depends on the redraw modes, so any registration
    // must make it stale.
    c.alwaysAreasStale = true;
    a.id = id;
    return a;
}
}  // namespace

void oapiVCRegisterArea(int id, int draw_event, int mouse_event) {
    VesselCockpit* c = cockpitVC();
    if (c == nullptr) return;
    // This form has no texture rectangle, so the area keeps null for both surface and background.
    auto& a = newArea(*c, id);
    a.redrawMode = draw_event;
    a.mouseMode = mouse_event;
}

void oapiVCRegisterArea(int id, const RECT& tgtrect, int draw_event, int mouse_event, int bkmode,
                        SURFHANDLE tgt) {
    VesselCockpit* c = cockpitVC();
    if (c == nullptr) return;
    auto& a = newArea(*c, id);
    a.redrawMode = draw_event;
    a.mouseMode = mouse_event;
    a.mapMode = bkmode;
    a.texture = tgt;
    a.rect = tgtrect;
    // The size is the difference of the edges: {32, 16, 160, 80} gives a surface of 128 by 64.
    const int w = tgtrect.right - tgtrect.left, h = tgtrect.bottom - tgtrect.top;
    // The area itself stays registered with its redraw and mouse modes; code that uses it must
    // allow for a null surface.
    if (w <= 0 || h <= 0) {
        logLine("(Host) oapiVCRegisterArea(" + std::to_string(id) +
                "): empty rectangle; the area gets no surface");
        return;
    }
    a.surface.reset(new OrvexSurface);
    // Set before the handle enters the live set, so oapiDestroySurface leaves this surface to the
    // area that owns it.
    a.surface->hostOwned = true;
    a.surface->width = w;
    a.surface->height = h;
    // The area starts with the texture's pixels there (black for a texture nobody drew on).
    auto& px = a.surface->pixels();
    // Reads the canvas directly rather than through pixels(), which would allocate one for a
    // texture that has none. The rectangle's corner in the texture lands at 0, 0 of the area.
    if (tgt && orvex::host::cockpit::isSurface(tgt) && tgt->canvas)
        px.copyFrom(*tgt->canvas, tgtrect.left, tgtrect.top, w, h, 0, 0);
    // A separate copy taken now, so drawing on the area's surface does not alter it. It is made
    // whatever bkmode says.
    a.background = std::make_shared<orvex::host::cockpit::Canvas>(w, h);
    a.background->copyFrom(px, 0, 0, w, h, 0, 0);
    orvex::host::cockpit::trackSurface(a.surface.get());
}

void oapiVCSetAreaClickmode_Quadrilateral(int id, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3,
                                          const VECTOR3& p4) {
    VesselCockpit* c = cockpitVC();
    // Register the area first: the click shape is kept in its record, and registering the id again
    // clears it.
    auto* a = c ? c->area(id) : nullptr;
    if (a == nullptr) {
        logLine("(Host) oapiVCSetAreaClickmode_Quadrilateral: area " + std::to_string(id) +
                " is not registered");
        return;
    }
    // An area has one click shape, so choosing this one turns the spherical one off and the last
    // call wins.
    a->quadrilateral = true;
    a->spherical = false;
    a->corners[0] = p1;
    a->corners[1] = p2;
    a->corners[2] = p3;
    a->corners[3] = p4;
}

void oapiVCSetAreaClickmode_Spherical(int id, const VECTOR3& cnt, double rad) {
    VesselCockpit* c = cockpitVC();
    auto* a = c ? c->area(id) : nullptr;
    // An unknown area is ignored without the log line that the quadrilateral form writes.
    if (a == nullptr) return;
    a->spherical = true;
    a->quadrilateral = false;
    a->centre = cnt;
    a->radius = rad;
}

void oapiVCTriggerRedrawArea(int, int area_id) {
    VesselCockpit* c = cockpitVC();
    if (c == nullptr || c->area(area_id) == nullptr) return;
    // An id waits in the queue at most once, so several triggers before the queue is served count
    // as one, and areas keep the order of their first request.
    if (std::find(c->redrawQueue.begin(), c->redrawQueue.end(), area_id) == c->redrawQueue.end())
        c->redrawQueue.push_back(area_id);
}

void oapiVCRegisterHUD(const VCHUDSPEC* spec) {
    VesselCockpit* c = cockpitVC();
    // The spec is copied, so the caller's may go; a null one leaves the present HUD as it is.
    if (c && spec) c->hud = *spec;
}

void oapiVCSetNeighbours(int left, int right, int top, int bottom) {
    VesselCockpit* c = cockpitVC();
    if (c == nullptr) return;
    // The slots are fixed as left, right, top, bottom, and -1 is the starting value of each.
    c->neighbours[0] = left;
    c->neighbours[1] = right;
    c->neighbours[2] = top;
    c->neighbours[3] = bottom;
}

// ---- oapi: MFDs ----

void oapiRegisterMFD(int mfd, const EXTMFDSPEC* spec) {
    CockpitHost* c = CockpitHost::current();
    auto* m = c ? c->mfd(mfd) : nullptr;
    // A null spec ends here as well and is logged with the same text as an unknown MFD.
    if (m == nullptr || spec == nullptr) {
        logLine("(Host) oapiRegisterMFD: no MFD " + std::to_string(mfd));
        return;
    }
    // Read before the flag is set, as it tells a first registration from a repeat. A repeat just
    // replaces the spec and keeps the mode on display.
    const bool wasRegistered = m->registered;
    m->registered = true;
    m->spec = *spec;
    // A lastMode of 0 means no mode has been recorded yet. With every mode disabled the loop finds
    // nothing and sets none.
    if (!wasRegistered && m->lastMode == 0) {
        // A new MFD comes up in the first mode that is not disabled.
        for (const auto& mode : c->mfdModes())
            if (!c->disabledMfdModes().count(mode.id)) {
                c->setMfdMode(mfd, mode.id);
                break;
            }
    }
}

int oapiGetMFDMode(int mfd) {
    CockpitHost* c = CockpitHost::current();
    auto* m = c ? c->mfd(mfd) : nullptr;
    // MFD_NONE covers both an MFD that is switched off and one that is not registered.
    return m && m->registered ? m->mode : MFD_NONE;
}

const char* oapiMFDButtonLabel(int mfd, int bt) {
    CockpitHost* c = CockpitHost::current();
    auto* m = c ? c->mfd(mfd) : nullptr;
    if (m == nullptr || !m->registered || m->mode == MFD_NONE || bt < 0) return nullptr;
    const auto* spec = c->mfdMode(m->mode);
    // The empty check also protects the remainder below from a division by zero.
    if (spec == nullptr || spec->pages.empty()) return nullptr;
    // The stored page number is wrapped into the mode's range, so page 3 of a mode with two pages
    // reads page 1.
    const auto& page = spec->pages[static_cast<std::size_t>(m->page) % spec->pages.size()];
    // Null means there is no such button. A button with an empty label gives an empty text
    // instead, and oapiProcessMFDButton relies on that difference.
    return static_cast<std::size_t>(bt) < page.size() ? page[bt].c_str() : nullptr;
}

bool oapiSendMFDKey(int mfd, DWORD key) {
    CockpitHost* c = CockpitHost::current();
    auto* m = c ? c->mfd(mfd) : nullptr;
    if (m == nullptr || !m->registered) return false;
    constexpr DWORD kEscape = 1, kF1 = 59, kF2 = 60;
    if (key == kEscape) {
        // Escape works as a switch: from any mode it turns the MFD off, and from off it goes on to
        // pick a mode below.
        if (m->mode != MFD_NONE) return c->setMfdMode(mfd, MFD_NONE);
        int next = m->lastMode;
        // The last mode is taken up again unless there was none or it has been disabled since;
        // then the first enabled one is taken.
        if (next == 0 || c->disabledMfdModes().count(next))
            for (const auto& mode : c->mfdModes())
                if (!c->disabledMfdModes().count(mode.id)) {
                    next = mode.id;
                    break;
                }
        return next != 0 && c->setMfdMode(mfd, next);
    }
    // While the MFD is off it responds to escape and to nothing else.
    if (m->mode == MFD_NONE) return false;
    if (key == kF1) {
        // Mode selection: the next mode that is not disabled.
        const auto& modes = c->mfdModes();
        auto it = std::find_if(modes.begin(), modes.end(), [&](const auto& s) { return s.id == m->mode; });
        // Steps run from 1 to the number of modes, so the search wraps and tries the current mode
        // last. With three modes and the second on display, it tries the third, the first, then
        // the second.
        for (std::size_t k = 1; k <= modes.size(); ++k) {
            const auto& cand = modes[(static_cast<std::size_t>(it - modes.begin()) + k) % modes.size()];
            if (!c->disabledMfdModes().count(cand.id)) return c->setMfdMode(mfd, cand.id);
        }
        return false;
    }
    if (key == kF2) {
        const auto* spec = c->mfdMode(m->mode);
        // With fewer than two pages there is nothing to turn, and the key counts as not handled.
        if (spec == nullptr || spec->pages.size() < 2) return false;
        // Wraps after the last page: with three pages the number goes 0, 1, 2 and back to 0.
        m->page = (m->page + 1) % static_cast<int>(spec->pages.size());
        return true;
    }
    return false;
}

bool oapiProcessMFDButton(int mfd, int bt, int event) {
    CockpitHost* c = CockpitHost::current();
    auto* m = c ? c->mfd(mfd) : nullptr;
    // The label lookup does the checking: it is null for an MFD that is unregistered or off and
    // for a button outside the page.
    if (m == nullptr || oapiMFDButtonLabel(mfd, bt) == nullptr) return false;
    // Each press is recorded as button and event, so button 3 with event 1 becomes "3:1".
    m->buttonPresses.push_back(std::to_string(bt) + ":" + std::to_string(event));
    return true;
}

void oapiDisableMFDMode(int mode) {
    // Just marks the mode; an MFD that shows it at the moment is not switched here.
    if (CockpitHost* c = CockpitHost::current()) c->disabledMfdModes().insert(mode);
}

void oapiOpenMFD(int mode, int mfd) {
    // The two interfaces order their arguments differently: setMfdMode takes the MFD first, then
    // the mode.
    if (CockpitHost* c = CockpitHost::current()) c->setMfdMode(mfd, mode);
}

int oapiRegisterMFDMode(const MFDMODESPEC& spec) {
    CockpitHost* c = CockpitHost::current();
    // 0 is the failure result. A mode needs a name that is not empty and a paint function; labels
    // are optional.
    if (c == nullptr || spec.name == nullptr || spec.name[0] == '\0' || spec.paint == nullptr) return 0;
    orvex::host::cockpit::MfdModeSpec mode;
    mode.name = spec.name;
    // A name already offered keeps its id; a new one comes after every id in use.
    int last = 0;
    // One pass finds both the highest id and a mode of the same name. With ids 1, 2 and 5 in use a
    // new name gets 6, so gaps are not filled.
    for (const auto& m : c->mfdModes()) {
        last = std::max(last, m.id);
        if (m.name == mode.name) mode.id = m.id;
    }
    if (mode.id == 0) mode.id = last + 1;
    if (spec.buttons > 0 && spec.labels) {
        std::vector<std::string> page;
        // A null label becomes an empty text, so the labels after it keep their button numbers.
        // All of them go on a single page.
        for (int i = 0; i < spec.buttons; ++i) page.emplace_back(spec.labels[i] ? spec.labels[i] : "");
        mode.pages.push_back(std::move(page));
    }
    // The function and context are copied out because the spec may be gone when the mode paints.
    // What context points to is not copied and must last as long as the mode can be painted.
    auto* paint = spec.paint;
    void* context = spec.context;
    mode.paint = [paint, context](HDC dc, int w, int h, int mfd) {
        // Host and focus are looked up at every paint, so the mode follows a change of focus.
        // Without a focus vessel the paint function gets a null handle and must cope with it.
        CockpitHost* host = CockpitHost::current();
        HostVessel* focus = host ? host->host().focus() : nullptr;
        paint(dc, w, h, mfd, focus ? focus->handle() : nullptr, context);
    };
    c->registerMfdMode(mode);
    return mode.id;
}

// ---- oapi: annotations ----

NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr) return nullptr;
    auto n = std::make_unique<OrvexAnnotation>();
    n->exclusive = exclusive;
    n->size = size;
    n->colour = col;
    c->annotations().push_back(std::move(n));
    // The list owns the annotation through a pointer, so the handle stays good when others are
    // added or removed.
    return c->annotations().back().get();
}

namespace {
OrvexAnnotation* liveNote(NOTEHANDLE h) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || h == nullptr) return nullptr;
    // Compares addresses and reads nothing through the handle, so a deleted annotation is refused
    // by the functions that use this.
    for (auto& n : c->annotations())
        if (n.get() == h) return n.get();
    return nullptr;
}
}  // namespace

bool oapiDelAnnotation(NOTEHANDLE hNote) {
    CockpitHost* c = CockpitHost::current();
    if (c == nullptr || liveNote(hNote) == nullptr) return false;
    auto& list = c->annotations();
    // Dropping the owning pointer frees the annotation, and a second call with the same handle
    // returns false.
    list.erase(std::remove_if(list.begin(), list.end(), [hNote](const auto& n) { return n.get() == hNote; }),
               list.end());
    return true;
}

void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2) {
    if (OrvexAnnotation* n = liveNote(hNote)) {
        // The corners are stored as given, without ordering or range checks.
        n->x1 = x1;
        n->y1 = y1;
        n->x2 = x2;
        n->y2 = y2;
    }
}

void oapiAnnotationSetText(NOTEHANDLE hNote, const char* note) {
    // A null text clears the annotation, as an empty one does.
    if (OrvexAnnotation* n = liveNote(hNote)) n->text = note ? note : "";
}

// ---- oapi: camera ----

bool oapiCameraInternal() {
    CockpitHost* c = CockpitHost::current();
    return c && c->settings.cameraInternal;
}

void oapiCameraSetCockpitDir(double polar, double azimuth, bool) {
    CockpitHost* c = CockpitHost::current();
    // This acts on the vessel in focus, whereas the oapiVC functions use the host's cockpit
    // vessel.
    HostVessel* f = c ? c->host().focus() : nullptr;
    if (f == nullptr || f->cockpit == nullptr) return;
    // The angles replace the current turn from the default direction instead of adding to it, and
    // they are not held to the rotation range here.
    f->cockpit->camera.polar = polar;
    f->cockpit->camera.azimuth = azimuth;
}
