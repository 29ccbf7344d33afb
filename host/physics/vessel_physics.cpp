/*
 * Turns a vessel's touchdown points and placement into a rigid-body pose, and keeps its thruster,
 * group and propellant records consistent. A landed vessel is held as longitude, latitude and
 * heading: placeLanded derives a planet-frame pose from these, caches it in landedPose, and turns
 * it by the planet matrix into global pos, R, vel and wStd. setFree instead takes the global state
 * as given. surfacePose goes the other way, from the global state back to a placement, and shares
 * touchdownHeight and basis with placeLanded so that the two agree on which way is forward.
 */
#include "physics/vessel_physics.h"

#include <algorithm>
#include <cmath>

#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/world.h"

namespace orvex::host::physics {

VesselPhysics::VesselPhysics(World& w, HostVessel& v) : world(w), vessel(v) {}
VesselPhysics::~VesselPhysics() = default;

// Runs on demand from propellantTotals() once a change has cleared the memo, hence const with a
// mutable result.
void VesselPhysics::sumPropellants() const {
    double m = 0;
    double zero = 0;
    for (const auto& p : propellants) {
        m += p->mass();
        // One infinite or NaN term makes the sum NaN, which fails the comparison with 0 below; a
        // -0 from a negative mass still passes.
        zero += zeroIfFinite(p->mass()) + zeroIfFinite(p->maxMass());
    }
    propellantTotals_ = {true, zero == 0.0, m};
}

void VesselPhysics::deleteThruster(OrvexThruster* th) {
    // Groups hold raw pointers, so they must let go before the list, which owns the thruster,
    // destroys it.
    for (auto& g : groups) std::erase(g->thrusters, th);
    std::erase_if(thrusters, [th](const auto& t) { return t.get() == th; });
}

void VesselPhysics::deleteGroup(OrvexThrusterGroup* g, bool withThrusters) {
    if (withThrusters) {
        // A copy, because deleteThruster erases from g->thrusters while this loop runs.
        const std::vector<OrvexThruster*> members = g->thrusters;
        for (OrvexThruster* th : members) deleteThruster(th);
    }
    for (OrvexThruster* th : g->thrusters) std::erase(th->groups, g);
    for (auto& s : standardGroup)
        if (s == g) s = nullptr;
    std::erase_if(groups, [g](const auto& x) { return x.get() == g; });
    // Surviving thrusters may still carry input from the deleted group, so the inputs are summed
    // afresh.
    refreshInputs();
}

void VesselPhysics::takePendingThrusterLevel(std::size_t index) {
    // With no thruster at this index yet, the entry stays pending for a later call.
    if (index >= thrusters.size()) return;
    // An index named twice: the last level counts, as for every other key.
    std::erase_if(pendingThrusterLevels, [&](const std::pair<DWORD, double>& e) {
        if (e.first != index) return false;
        thrusters[index]->setLevel(e.second);
        return true;
    });
}

void VesselPhysics::refreshInputs() {
    // Inputs accumulate below, so they start from zero. A thruster in two groups at 0.6 and 0.7
    // gets 1.3, which effectiveLevel() clamps to 1.
    for (auto& th : thrusters) th->input = 0;
    for (int i = 0; i < THGROUP_STANDARD_COUNT; ++i) {
        if (!standardGroup[i] || manualLevel[i] == 0) continue;
        for (OrvexThruster* th : standardGroup[i]->thrusters) th->input += manualLevel[i];
    }
}

VesselPhysics* VesselPhysics::root() {
    VesselPhysics* p = this;
    // The guard ends the walk even if the parent links form a loop.
    for (int guard = 0; p->parent() && guard < 1000; ++guard) p = p->parent();
    return p;
}

// The root's mode decides; a carried child's own mode is ignored.
bool VesselPhysics::landed() const {
    const VesselPhysics* p = this;
    for (int guard = 0; p->parent() && guard < 1000; ++guard) p = p->parent();
    return p->mode == Mode::Landed;
}

double VesselPhysics::touchdownHeight(VECTOR3& up) const {
    if (touchdown.size() < 3) {
        up = _V(0, 1, 0);
        return touchdown.empty() ? 0.0 : -touchdown[0].pos.y;
    }
    const VECTOR3& a = touchdown[0].pos;
    VECTOR3 n = crossp(touchdown[1].pos - a, touchdown[2].pos - a);
    // Coincident or collinear points span no plane, and unit() would divide by a length near zero.
    if (length(n) < 1e-12) {
        up = _V(0, 1, 0);
        return -a.y;
    }
    // The points come nose, left rear, right rear: their winding gives "up", wherever the origin
    // lies (a crawler's origin sits below its own ground plane).
    up = -unit(n);
    // For points (0,-2,5), (-3,-2,-4), (3,-2,-4), n is (0,-54,0), so up is (0,1,0) and the height
    // is 2.
    return -dotp(up, a);  // height of the origin above the plane
}

namespace {
// Orthonormal basis (columns side, up, fwd) from an up vector and a forward hint.
MATRIX3 basis(const VECTOR3& up, const VECTOR3& fwdHint, const VECTOR3& altHint) {
    VECTOR3 f = fwdHint - up * dotp(fwdHint, up);
    // With unit vectors, a length below 0.1 means the hint lies within about 6 degrees of up, too
    // close to give a steady direction.
    if (length(f) < 0.1) f = altHint - up * dotp(altHint, up);
    f = unit(f);
    const VECTOR3 s = crossp(up, f);
    return _M(s.x, up.x, f.x, s.y, up.y, f.y, s.z, up.z, f.z);
}
}  // namespace

void VesselPhysics::placeLanded() {
    placeLanded(world.planetMatrix());
}

void VesselPhysics::placeLanded(const MATRIX3& P) {
    LandedPose& lp = landedPose;
    const std::size_t points = std::min<std::size_t>(touchdown.size(), 3);
    bool same = lp.valid && lp.points == points && sameBits(lp.lng, lng) && sameBits(lp.lat, lat) &&
                sameBits(lp.hdg, hdg);
    for (std::size_t i = 0; same && i < points; ++i) same = sameBits(lp.point[i], touchdown[i].pos);
    if (!same) {
        VECTOR3 upV;
        const double h = touchdownHeight(upV);
        // Vessel-frame basis: up = the touchdown plane's normal, forward = the nose (or, for a vessel
        // standing on its tail, the top side) projected into the plane.
        const MATRIX3 V = basis(upV, _V(0, 0, 1), _V(0, 1, 0));
        // The same basis on the ground: up, and forward along the heading.
        const MATRIX3 H = earth::horizonAxesLocal(lng, lat);  // columns east, up, north (planet frame)
        const VECTOR3 east{H.m11, H.m21, H.m31}, up{H.m12, H.m22, H.m32}, north{H.m13, H.m23, H.m33};
        // Heading 0 points north, a quarter turn points east.
        const VECTOR3 fwd = north * std::cos(hdg) + east * std::sin(hdg);
        const VECTOR3 side = crossp(up, fwd);
        const MATRIX3 G = _M(side.x, up.x, fwd.x, side.y, up.y, fwd.y, side.z, up.z, fwd.z);
        lp.valid = true;
        lp.lng = lng;
        lp.lat = lat;
        lp.hdg = hdg;
        lp.points = points;
        for (std::size_t i = 0; i < points; ++i) lp.point[i] = touchdown[i].pos;
        // transp(V) takes vessel axes to the touchdown basis and G takes that basis to the planet
        // frame, so the nose lands on the heading.
        lp.R = mul(G, transp(V));
        lp.pos = earth::equToLocal(lng, lat, earth::kRadius + h);
    }
    R = mul(P, lp.R);
    pos = mul(P, lp.pos);
    const VECTOR3 w = earth::rotationVector();
    // The velocity of a point fixed to the turning planet, which makes airVelocity() zero for a
    // standing vessel.
    vel = crossp(w, pos);
    wStd = tmul(R, w);
    groundContact = !touchdown.empty();
}

void VesselPhysics::setLanded(double lngIn, double latIn, double hdgIn) {
    mode = Mode::Landed;
    lng = lngIn;
    lat = latIn;
    hdg = hdgIn;
    restTime = 0;
    // Comes last, as it reads the placement set above.
    placeLanded();
}

void VesselPhysics::setFree(const VECTOR3& p, const VECTOR3& v, const MATRIX3& rot, const VECTOR3& w) {
    mode = Mode::Free;
    pos = p;
    vel = v;
    R = rot;
    wStd = w;
    restTime = 0;
}

VECTOR3 eulerAngles(const MATRIX3& R) {
    // In Rx Ry Rz, m13 is sin(b), while m23, m33 and m12, m11 share the factor cos(b), which
    // cancels in atan2. Rounding can push m13 just past 1, where asin would give NaN, hence the
    // clamp.
    return _V(std::atan2(-R.m23, R.m33), std::asin(std::clamp(R.m13, -1.0, 1.0)), std::atan2(-R.m12, R.m11));
}

MATRIX3 eulerMatrix(const VECTOR3& a) {
    const double c1 = std::cos(a.x), s1 = std::sin(a.x);
    const double c2 = std::cos(a.y), s2 = std::sin(a.y);
    const double c3 = std::cos(a.z), s3 = std::sin(a.z);
    const MATRIX3 Rx = _M(1, 0, 0, 0, c1, -s1, 0, s1, c1);
    const MATRIX3 Ry = _M(c2, 0, s2, 0, 1, 0, -s2, 0, c2);
    const MATRIX3 Rz = _M(c3, -s3, 0, s3, c3, 0, 0, 0, 1);
    return mul(Rx, mul(Ry, Rz));
}

void VesselPhysics::surfacePose(double& lngOut, double& latOut, double& hdgOut) const {
    const MATRIX3 P = world.planetMatrix();
    const VECTOR3 local = tmul(P, pos);
    double rad = 0;
    earth::localToEqu(local, lngOut, latOut, rad);
    const MATRIX3 H = earth::horizonAxesLocal(lngOut, latOut);
    VECTOR3 upV;
    touchdownHeight(upV);
    const MATRIX3 V = basis(upV, _V(0, 0, 1), _V(0, 1, 0));
    const VECTOR3 fwdV{V.m13, V.m23, V.m33};
    const VECTOR3 fwdL = tmul(P, mul(R, fwdV));  // planet frame
    const VECTOR3 h = tmul(H, fwdL);             // horizon: x east, y up, z north
    hdgOut = std::atan2(h.x, h.z);
    // Brings atan2's range to 0..2 pi: due west comes out as -pi/2 and becomes 3 pi/2.
    if (hdgOut < 0) hdgOut += PI2;
}

}  // namespace orvex::host::physics
