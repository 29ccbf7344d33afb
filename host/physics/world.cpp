#include "physics/world.h"

#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"

namespace orvex::host::physics {

World::World(Host& host)
    : host_(host),
      sun_(std::make_unique<CelestialBody>("Sun", OBJTP_STAR, earth::kSunMass, earth::kSunRadius)),
      earth_(std::make_unique<CelestialBody>("Earth", OBJTP_PLANET, earth::kMass, earth::kRadius)) {
    bodies_ = {sun_.get(), earth_.get()};
}

// The bodies stay in the host's object list: the host destroys its world only on its own way out.
World::~World() = default;

void World::ensureBodies() {
    if (registered_) return;
    registered_ = true;
    for (CelestialBody* b : bodies_) host_.registerObject(b);
}

const std::vector<CelestialBody*>& World::bodies() {
    ensureBodies();
    return bodies_;
}

CelestialBody* World::body(OBJHANDLE h) {
    for (CelestialBody* b : bodies_)
        if (static_cast<OrvexObject*>(b) == h) return b;
    return nullptr;
}

const World::PlanetRotation& World::planetRotation() const {
    // Where the planet stood when the vessels' states were computed: a pre-step that turns a vessel's
    // position into a surface place must not see the next frame's rotation.
    const double simT = host_.stateT(), start = host_.startMJD();
    if (!planet_.valid || !sameBits(planet_.simT, simT) || !sameBits(planet_.startMJD, start)) {
        planet_.valid = true;
        planet_.simT = simT;
        planet_.startMJD = start;
        planet_.angle = earth::rotationAngle(start) + earth::kRotationRate * simT;
        planet_.matrix = earth::planetMatrix(planet_.angle);
    }
    return planet_;
}

double World::planetAngle() const {
    return planetRotation().angle;
}

const MATRIX3& World::planetMatrix() const {
    return planetRotation().matrix;
}

VECTOR3 World::sunPosition() const {
    return earth::sunPosition(host_.mjd());
}

bool World::nonsphericalGravity() const {
    return host_.settings.nonsphericalGravity;
}

void World::attachVessel(HostVessel& vessel) {
    ensureBodies();
    registerScriptMethods();
    delete vessel.physics;
    vessel.physics = new VesselPhysics(*this, vessel);
    vessel.physics->setLanded(0, 0, 0);
}

void World::detachVessel(HostVessel& vessel) {
    VesselPhysics* p = vessel.physics;
    if (!p) return;
    // Free every child and leave the parent, so no point of another vessel refers to this one.
    for (auto& a : p->attachments) {
        if (!a->peer) continue;
        if (a->toparent) {
            if (VesselPhysics* par = p->parent()) detach(*par, a->peer, 0.0);
        } else {
            detach(*p, a.get(), 0.0);
        }
    }
    delete p;
    vessel.physics = nullptr;
}

void World::afterScenarioLoaded() {
    for (HostVessel* hv : host_.vessels()) {
        VesselPhysics* p = hv->physics;
        if (!p) continue;
        for (const auto& link : p->pendingLinks) {
            HostVessel* par = host_.vesselByName(link.parent);
            OrvexAttachment* own = nullptr;
            OrvexAttachment* theirs = nullptr;
            if (par && par->physics) {
                int k = 0;
                for (auto& a : p->attachments)
                    if (a->toparent && k++ == link.ownIndex) own = a.get();
                k = 0;
                for (auto& a : par->physics->attachments)
                    if (!a->toparent && k++ == link.parentIndex) theirs = a.get();
            }
            if (!par || !par->physics || !own || !theirs || !attach(*par->physics, theirs, *p, own)) {
                host_.log("(Host) " + hv->name + ": cannot restore the attachment to \"" + link.parent +
                          "\" (point " + std::to_string(link.ownIndex) + " to " +
                          std::to_string(link.parentIndex) + ")");
            }
        }
        p->pendingLinks.clear();
    }
    for (HostVessel* hv : host_.vessels())
        if (hv->physics && !hv->physics->parent()) updateChildren(*hv->physics);
}

// ---- attachments ----

namespace {
// Columns dir, rot, dir x rot of an attachment frame, rot made orthogonal to dir.
MATRIX3 pointFrame(const VECTOR3& d0, const VECTOR3& r0) {
    const VECTOR3 d = unit(d0);
    VECTOR3 r = r0 - d * dotp(r0, d);
    if (length(r) < 1e-9) r = std::abs(d.y) < 0.9 ? _V(0, 1, 0) - d * d.y : _V(1, 0, 0) - d * d.x;
    r = unit(r);
    const VECTOR3 c = crossp(d, r);
    return _M(d.x, r.x, c.x, d.y, r.y, c.y, d.z, r.z, c.z);
}
}  // namespace

void World::updateChildren(VesselPhysics& p) {
    for (OrvexAttachment* a : p.carrying) {
        VesselPhysics& c = *a->peer->owner;
        const OrvexAttachment& cp = *a->peer;
        OrvexAttachment::Carried& k = a->carried;
        if (!k.valid) {
            // The child's point sits on the parent's, its direction opposed and its rotation aligned.
            const MATRIX3 Fp = pointFrame(a->dir, a->rot);
            const MATRIX3 Fc = pointFrame(-cp.dir, cp.rot);
            k = {true, mul(Fp, transp(Fc)), {}};
            k.offset = a->pos - mul(k.R, cp.pos);
        }
        const MATRIX3& Rrel = k.R;
        const VECTOR3& offP = k.offset;
        c.R = mul(p.R, Rrel);
        c.pos = p.pos + mul(p.R, offP);
        c.vel = p.vel + mul(p.R, crossp(p.wStd, offP));
        c.wStd = tmul(Rrel, p.wStd);
        c.mode =
            p.mode == VesselPhysics::Mode::Landed ? VesselPhysics::Mode::Landed : VesselPhysics::Mode::Free;
        c.groundContact = false;
        updateChildren(c);
    }
}

bool World::attach(VesselPhysics& parent, OrvexAttachment* point, VesselPhysics& child,
                   OrvexAttachment* childPoint) {
    if (!point || !childPoint || point->toparent || !childPoint->toparent) return false;
    if (point->owner != &parent || childPoint->owner != &child || &parent == &child) return false;
    if (point->peer || childPoint->peer || child.parentLink) return false;
    for (VesselPhysics* a = &parent; a; a = a->parent())
        if (a == &child) return false;  // would close a loop
    point->peer = childPoint;
    childPoint->peer = point;
    child.parentLink = childPoint;
    point->carried.valid = false;
    parent.carrying.push_back(point);
    child.userForces.clear();
    child.arotMemo.valid = child.vrotMemo.valid = child.surfMemo.valid = false;
    updateChildren(parent);
    return true;
}

bool World::detach(VesselPhysics& parent, OrvexAttachment* point, double v) {
    if (!point || point->owner != &parent || point->toparent || !point->peer) return false;
    VesselPhysics& child = *point->peer->owner;
    updateChildren(parent);
    const VECTOR3 sep = mul(parent.R, unit(point->dir)) * v;
    child.parentLink = nullptr;
    std::erase(parent.carrying, point);
    point->peer->peer = nullptr;
    point->peer = nullptr;
    child.setFree(child.pos, child.vel + sep, child.R, child.wStd);
    return true;
}

// ---- state records ----

namespace {
//! What in a state record is non-finite, or outside the limits where the record's status uses it.
std::string recordFault(const VESSELSTATUS2& st) {
    const double sum = st.rpos.x + st.rpos.y + st.rpos.z + st.rvel.x + st.rvel.y + st.rvel.z + st.arot.x +
                       st.arot.y + st.arot.z + st.vrot.x + st.vrot.y + st.vrot.z + st.surf_lng + st.surf_lat +
                       st.surf_hdg;
    if (!std::isfinite(sum)) return "a non-finite value";
    auto within = [](const VECTOR3& a, NumberRange r) {
        return r.Contains(a.x) && r.Contains(a.y) && r.Contains(a.z);
    };
    if (st.status == 1) {
        if (!limits::kAngle_deg.Contains(st.surf_lng * DEG) ||
            !limits::kLatitude_deg.Contains(st.surf_lat * DEG) ||
            !limits::kAngle_deg.Contains(st.surf_hdg * DEG))
            return "surface place " +
                   FormatScenarioNumbers({st.surf_lng * DEG, st.surf_lat * DEG, st.surf_hdg * DEG}) +
                   " deg outside the limits";
    } else if (!within(st.rpos, limits::kPosition_m) || !within(st.rvel, limits::kVelocity_ms) ||
               !within(st.vrot * DEG, limits::kRate_degs)) {
        return "position, velocity or rotation rate outside the limits";
    }
    return {};
}
}  // namespace

void World::setState(VesselPhysics& p, const VESSELSTATUS2& st) {
    if (const std::string fault = recordFault(st); !fault.empty()) {
        // The module that hands over such a record has lost the vessel's state: the run cannot go on.
        if (!p.stateLost)
            host_.failRun("(Host) Vessel \"" + p.vessel.name + "\": state record with " + fault +
                          " refused; the run stops");
        p.stateLost = true;
        return;
    }
    if (st.status == 1) {
        p.setLanded(st.surf_lng, st.surf_lat, st.surf_hdg);
    } else {
        // Positions relative to the Sun are taken as given; everything else is relative to Earth.
        VECTOR3 origin;
        if (body(st.rbody) == sun_.get()) origin = sunPosition();
        p.setFree(origin + st.rpos, st.rvel, eulerMatrix(st.arot), -st.vrot);
    }
    if (st.flag & VS_FUELRESET)
        for (auto& r : p.propellants) r->setMass(0);
    if ((st.flag & VS_FUELLIST) && st.fuel) {
        for (DWORD i = 0; i < st.nfuel; ++i) {
            if (st.fuel[i].idx >= p.propellants.size()) continue;
            auto& r = p.propellants[st.fuel[i].idx];
            r->setMass(std::clamp(st.fuel[i].level, 0.0, 1.0) * r->maxMass());
        }
    }
    if (st.flag & VS_THRUSTRESET)
        for (auto& t : p.thrusters) t->setLevel(0);
    if ((st.flag & VS_THRUSTLIST) && st.thruster) {
        for (DWORD i = 0; i < st.nthruster; ++i)
            if (st.thruster[i].idx < p.thrusters.size())
                p.thrusters[st.thruster[i].idx]->setLevel(std::clamp(st.thruster[i].level, 0.0, 1.0));
    }
    p.arotMemo.valid = p.vrotMemo.valid = p.surfMemo.valid = false;
    if (p.parent()) {
        updateChildren(*p.root());
    } else {
        updateChildren(p);
    }
}

void World::getState(const VesselPhysics& p, VESSELSTATUS2& st) const {
    st.version = 2;
    st.flag = 0;
    st.rbody = earth_.get();
    st.base = nullptr;
    st.port = 0;
    st.status = p.landed() ? 1 : 0;
    st.rpos = p.pos;
    st.rvel = p.vel;
    st.vrot = -p.wStd;
    st.arot = eulerAngles(p.R);
    if (p.mode == VesselPhysics::Mode::Landed && !p.parent()) {
        st.surf_lng = p.lng;
        st.surf_lat = p.lat;
        st.surf_hdg = p.hdg;
    } else {
        p.surfacePose(st.surf_lng, st.surf_lat, st.surf_hdg);
    }
    st.xpdr = 0;
}

// ---- integration ----

void World::integrate(double, double dt) {
    ensureBodies();
    if (!(dt > 0)) return;
    lastIntegrated_ = 0;
    // A copy, as a callback of the frame may make a vessel; it takes the kept buffer.
    std::vector<HostVessel*> list = std::move(frameVessels_);
    list.assign(host_.vessels().begin(), host_.vessels().end());
    for (HostVessel* hv : list) {
        VesselPhysics* p = hv->physics;
        if (!p) continue;
        // The vessel has had its post-creation and first pre-step to make the thrusters its scenario
        // gave levels for; a level kept longer would go to whatever thruster it makes later.
        for (const auto& [idx, level] : p->pendingThrusterLevels)
            host_.log("(Host) " + hv->name + ": THLEVEL names thruster " + std::to_string(idx) +
                      ", which the vessel does not have");
        p->pendingThrusterLevels.clear();
        // Control surfaces move toward their targets at full travel (2) per delay, the longest
        // delay of the type's surfaces (one pass over them for every type, made once a type moves).
        double delay[AIRCTRL_COUNT];
        bool delaysFound = false;
        bool settled = true;
        for (int t = 0; !p->ctrlSettled && t < AIRCTRL_COUNT; ++t) {
            const double d = p->ctrlTarget[t] - p->ctrlLevel[t];
            // At the target the clamp gives d itself (a zero of either sign) whatever the step.
            if (d == 0) {
                const double before = p->ctrlLevel[t];
                p->ctrlLevel[t] += d;
                settled = settled && sameBits(before, p->ctrlLevel[t]);
                continue;
            }
            settled = false;
            if (!delaysFound) {
                std::fill(std::begin(delay), std::end(delay), 0.0);
                for (auto& cs : p->ctrlSurfaces)
                    if (cs->type >= 0 && cs->type < AIRCTRL_COUNT)
                        delay[cs->type] = std::max(delay[cs->type], cs->delay);
                delaysFound = true;
            }
            const double step = delay[t] > 0 ? 2.0 * dt / delay[t] : 2.0;
            p->ctrlLevel[t] += std::clamp(d, -step, step);
        }
        // A pass that left every level as it was leaves it so again until a target moves.
        p->ctrlSettled = settled;
        if (onControlSurfaceAnimation) {
            for (auto& cs : p->ctrlSurfaces)
                if (cs->anim != static_cast<UINT>(-1))
                    onControlSurfaceAnimation(*hv, cs->anim, 0.5 * (p->ctrlLevel[cs->type] + 1.0));
        }
    }
    // Every landed vessel of the frame stands at the same planet rotation.
    const MATRIX3 P = planetMatrix();
    for (HostVessel* hv : list) {
        VesselPhysics* p = hv->physics;
        if (!p || hv->deletePending) continue;
        auto& good = p->lastGood;
        good.mode = p->mode;
        good.pos = p->pos;
        good.vel = p->vel;
        good.wStd = p->wStd;
        good.R = p->R;
        good.lng = p->lng;
        good.lat = p->lat;
        good.hdg = p->hdg;
        if (p->stateLost) continue;
        if (p->parent()) {
            // A carried vessel burns propellant and reports its forces, but its parent moves it.
            VECTOR3 F, T;
            gatherForces(*p, dt, F, T);
        } else if (p->mode == VesselPhysics::Mode::Landed) {
            integrateLanded(*p, dt, P);
        } else {
            VECTOR3 F, T;
            const VECTOR3 g = gatherForces(*p, dt, F, T);
            integrateFree(*p, dt, F, T, g);
        }
        ++lastIntegrated_;
    }
    for (HostVessel* hv : list) {
        VesselPhysics* p = hv->physics;
        if (!p) continue;
        if (!p->parent()) updateChildren(*p);
    }
    for (HostVessel* hv : list)
        if (hv->physics) hv->physics->userForces.clear();
    for (HostVessel* hv : list) {
        VesselPhysics* p = hv->physics;
        // A carried vessel's state is its root's.
        if (!p || hv->deletePending || p->stateLost || p->parent()) continue;
        if (const std::string fault = stateFault(*hv); !fault.empty()) {
            p->stateLost = true;
            const VesselPhysics::Motion& m = p->lastGood;
            p->mode = m.mode;
            p->pos = m.pos;
            p->vel = m.vel;
            p->wStd = m.wStd;
            p->R = m.R;
            p->lng = m.lng;
            p->lat = m.lat;
            p->hdg = m.hdg;
            updateChildren(*p);
            host_.failRun("(Host) Vessel \"" + hv->name + "\": " + fault + " at " +
                          FormatScenarioNumber(host_.simT()) + " s; the run stops");
        }
    }
    list.clear();
    frameVessels_ = std::move(list);
}

}  // namespace orvex::host::physics
