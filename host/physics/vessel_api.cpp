// The physics services of the vessel interface.
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "physics/world.h"

using orvex::host::HostVessel;
using orvex::host::physics::AirState;
using orvex::host::physics::sameBits;
using orvex::host::physics::VesselPhysics;
using orvex::host::physics::World;
namespace earth = orvex::host::physics::earth;

namespace {

// Null when the vessel has no host side or no physics. Almost every method below starts here and
// answers null with a neutral value, or does nothing.
VesselPhysics* P(const VESSEL* v) {
    HostVessel* hv = v->hostVessel();
    return hv ? hv->physics : nullptr;
}

// Without physics this gives a default AirState, so callers can read its fields without a null
// check.
AirState air(const VesselPhysics* p) {
    return p ? orvex::host::physics::airState(*p) : AirState{};
}
//! The atmosphere part of air(), for the queries that need no more.
ATMPARAM atm(const VesselPhysics* p) {
    return p ? orvex::host::physics::atmosphereAt(*p) : AirState{}.atm;
}

// Horizon axes (columns east, up, north) at the vessel, global frame.
MATRIX3 horizonGlobal(const VesselPhysics& p) {
    // Several attitude queries in one step ask for the same axes, so the last result is kept with
    // the two inputs it depends on: the planet angle and the vessel's position. A change of either
    // causes a new computation, which is why invalidateMemo need not clear this memo.
    VesselPhysics::HorizonMemo& memo = p.horizonMemo;
    const double angle = p.world.planetAngle();
    if (memo.valid && sameBits(memo.planetAngle, angle) && sameBits(memo.pos, p.pos)) return memo.axes;
    const MATRIX3 P = p.world.planetMatrix();
    double lng, lat, rad;
    // tmul takes the global position into the planet frame, where longitude and latitude are
    // defined. The radius comes out as well but is not needed for the axes.
    earth::localToEqu(tmul(P, p.pos), lng, lat, rad);
    memo.valid = true;
    memo.pos = p.pos;
    memo.planetAngle = angle;
    // The local axes are columns in the planet frame; multiplying by P from the left turns each of
    // them into the global frame.
    memo.axes = mul(P, earth::horizonAxesLocal(lng, lat));
    return memo.axes;
}

// One function serves position and velocity, so both treat the reference alike. Another vessel is
// tried first, then the Sun, and whatever remains is measured from the global origin.
VECTOR3 relativeTo(const VesselPhysics& p, OBJHANDLE h, bool velocity) {
    if (HostVessel* other = p.world.host().vesselByHandle(h); other && other->physics)
        return velocity ? p.vel - other->physics->vel : p.pos - other->physics->pos;
    // The Sun counts as at rest, so only the position changes relative to it.
    if (p.world.body(h) == &p.world.sun()) return velocity ? p.vel : p.pos - p.world.sunPosition();
    return velocity ? p.vel : p.pos;  // Earth (or none): the global origin
}

// Has to follow each direct write to the rotation, the angular velocity or the position; otherwise
// the values remembered from the old state could be returned for the new one.
void invalidateMemo(VesselPhysics& p) {
    p.arotMemo.valid = p.vrotMemo.valid = p.surfMemo.valid = false;
}

}  // namespace

// ---- state ----

// Altitude and airspeed alone, as airState has them, without the atmosphere it also works out.
double VESSEL::GetAltitude() const {
    // Height above the mean radius, which is the level of the flat terrain, measured from the
    // vessel's origin and not from its touchdown points.
    const VesselPhysics* p = P(this);
    return p ? length(p->pos) - earth::kRadius : 0.0;
}
double VESSEL::GetAirspeed() const {
    const VesselPhysics* p = P(this);
    return p ? length(orvex::host::physics::airVelocity(*p)) : 0.0;
}

// The same value as GetAirspeed: both are the length of airVelocity, with its vertical part
// included.
double VESSEL::GetGroundspeed() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    return length(orvex::host::physics::airVelocity(*p));
}

bool VESSEL::GetHorizonAirspeedVector(VECTOR3& v) const {
    const VesselPhysics* p = P(this);
    if (!p) return false;
    // The columns of the horizon matrix are east, up and north, so the transposed product yields
    // the components in that order: v.y is the climb rate.
    v = tmul(horizonGlobal(*p), air(p).airVelGlobal);
    return true;
}

bool VESSEL::GetShipAirspeedVector(VECTOR3& v) const {
    const VesselPhysics* p = P(this);
    if (!p) return false;
    v = air(p).airVelVessel;
    return true;
}

// Ground and air velocity are one and the same here, as in GetGroundspeed.
bool VESSEL::GetGroundspeedVector(VECTOR3& v) const {
    return GetHorizonAirspeedVector(v);
}

double VESSEL::GetMachNumber() const {
    return air(P(this)).mach;
}
double VESSEL::GetAtmPressure() const {
    return atm(P(this)).p;
}
double VESSEL::GetAtmDensity() const {
    return atm(P(this)).rho;
}
double VESSEL::GetAtmTemperature() const {
    return atm(P(this)).T;
}
double VESSEL::GetDynPressure() const {
    // As airState has it, without the speed of sound and the vessel-axis airflow.
    const VesselPhysics* p = P(this);
    // The default AirState supplies the value for a vessel without physics, so this agrees with a
    // query through air().
    if (!p) return AirState{}.q;
    const double v = length(orvex::host::physics::airVelocity(*p));
    return 0.5 * atm(p).rho * v * v;
}

// The angle in the vessel's y-z plane, positive when the air velocity points below the nose. With
// y = -10 and z = 100 it is atan2(10, 100), about 0.1 rad or 5.7 degrees. The test for zero keeps
// a vessel at rest in the air at 0, because atan2 can give pi for signed zeros.
double VESSEL::GetAOA() const {
    const VECTOR3 va = air(P(this)).airVelVessel;
    return va.y == 0 && va.z == 0 ? 0.0 : std::atan2(-va.y, va.z);
}

// The counterpart of GetAOA in the x-z plane, positive when the air velocity has a component
// toward +x. With no flow in that plane the angle is 0.
double VESSEL::GetSlipAngle() const {
    const VECTOR3 va = air(P(this)).airVelVessel;
    return va.x == 0 && va.z == 0 ? 0.0 : std::atan2(va.x, va.z);
}

double VESSEL::GetPitch() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    // The vessel's z axis is its nose. It is turned to the global frame by R and then into the
    // horizon frame, where y is up, so the height of this unit vector is the sine of the pitch.
    const VECTOR3 nose = tmul(horizonGlobal(*p), mul(p->R, _V(0, 0, 1)));
    // Rounding can push the component just past 1, where asin would return NaN.
    return std::asin(std::clamp(nose.y, -1.0, 1.0));
}

double VESSEL::GetBank() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    // Angle of the vessel's y axis from the vertical plane through the nose, about the nose;
    // positive with the starboard wing down.
    const MATRIX3 H = horizonGlobal(*p);
    const VECTOR3 xh = tmul(H, mul(p->R, _V(1, 0, 0)));
    const VECTOR3 yh = tmul(H, mul(p->R, _V(0, 1, 0)));
    // Only the heights of the two axes matter. With the x axis dipping to -0.5 and the y axis at
    // 0.866, atan2(0.5, 0.866) gives a bank of 30 degrees; level flight gives atan2(0, 1) = 0.
    return std::atan2(-xh.y, yh.y);
}

double VESSEL::GetYaw() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    const VECTOR3 nose = tmul(horizonGlobal(*p), mul(p->R, _V(0, 0, 1)));
    // Measured from north (z) toward east (x). A nose due west has x = -1 and z = 0, which gives
    // -pi/2, and the next line turns that into 3 pi/2, so that headings do not come out negative.
    double h = std::atan2(nose.x, nose.z);
    if (h < 0) h += PI2;
    return h;
}

// wStd holds the rotation with the opposite sign to the one the interface uses, so it is negated
// here and again in SetAngularVel.
void VESSEL::GetAngularVel(VECTOR3& avel) const {
    const VesselPhysics* p = P(this);
    avel = p ? -p->wStd : VECTOR3{};
}

void VESSEL::SetAngularVel(const VECTOR3& avel) {
    // Only a free vessel without a parent takes the new rate. For a landed or attached vessel the
    // request is dropped without notice.
    if (VesselPhysics* p = P(this); p && p->mode == VesselPhysics::Mode::Free && !p->parent()) {
        p->wStd = -avel;
        invalidateMemo(*p);
    }
}

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
    const VesselPhysics* p = P(this);
    pos = p ? p->pos : VECTOR3{};
}

void VESSEL::GetGlobalVel(VECTOR3& vel) const {
    const VesselPhysics* p = P(this);
    vel = p ? p->vel : VECTOR3{};
}

// The reference is resolved by relativeTo, so a null or unknown handle gives the position relative
// to Earth.
void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const {
    const VesselPhysics* p = P(this);
    pos = p ? relativeTo(*p, hRef, false) : VECTOR3{};
}

void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const {
    const VesselPhysics* p = P(this);
    vel = p ? relativeTo(*p, hRef, true) : VECTOR3{};
}

void VESSEL::GetRotationMatrix(MATRIX3& R) const {
    const VesselPhysics* p = P(this);
    R = p ? p->R : identity();
}

// R has to be a pure rotation, because Global2Local and others use its transpose as its inverse.
// As with SetAngularVel, a landed or attached vessel ignores the call.
void VESSEL::SetRotationMatrix(const MATRIX3& R) {
    if (VesselPhysics* p = P(this); p && p->mode == VesselPhysics::Mode::Free && !p->parent()) {
        p->R = R;
        invalidateMemo(*p);
        // Attached vessels are placed from this vessel's position and attitude, so they are moved
        // once the new matrix is in place.
        p->world.updateChildren(*p);
    }
}

void VESSEL::GetGlobalOrientation(VECTOR3& arot) const {
    VESSELSTATUS2 st;
    GetStatusEx(&st);
    arot = st.arot;
}

// The whole state is read, only the orientation is replaced, and the result goes back through
// setState, so that position and velocity are passed on as they were.
void VESSEL::SetGlobalOrientation(const VECTOR3& arot) {
    VesselPhysics* p = P(this);
    if (!p || p->mode != VesselPhysics::Mode::Free || p->parent()) return;
    VESSELSTATUS2 st;
    GetStatusEx(&st);
    // Status 0 is the free state, the only one that gets past the test above.
    st.status = 0;
    st.arot = arot;
    p->world.setState(*p, st);
}

void VESSEL::Local2Global(const VECTOR3& local, VECTOR3& global) const {
    const VesselPhysics* p = P(this);
    // The rotation comes first and the offset second. Without physics the point is passed through
    // unchanged, as it is in the other transformations below.
    global = p ? p->pos + mul(p->R, local) : local;
}

void VESSEL::Global2Local(const VECTOR3& global, VECTOR3& local) const {
    const VesselPhysics* p = P(this);
    // The inverse of Local2Global: the offset is removed first, then the transpose undoes the
    // rotation.
    local = p ? tmul(p->R, global - p->pos) : global;
}

// For directions only: no position is added, unlike in Local2Global.
void VESSEL::GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const {
    const VesselPhysics* p = P(this);
    rglob = p ? mul(p->R, rloc) : rloc;
}

void VESSEL::HorizonRot(const VECTOR3& rloc, VECTOR3& rhorizon) const {
    const VesselPhysics* p = P(this);
    // From vessel axes to global with R, then to east, up, north with the transposed horizon
    // matrix. HorizonInvRot takes the same two steps backwards.
    rhorizon = p ? tmul(horizonGlobal(*p), mul(p->R, rloc)) : rloc;
}

void VESSEL::HorizonInvRot(const VECTOR3& rhorizon, VECTOR3& rloc) const {
    const VesselPhysics* p = P(this);
    rloc = p ? tmul(p->R, mul(horizonGlobal(*p), rhorizon)) : rhorizon;
}

// Without physics the result is null and the three outputs are left as they were. Otherwise the
// handle is Earth, the body to which the coordinates refer.
OBJHANDLE VESSEL::GetEquPos(double& longitude, double& latitude, double& radius) const {
    const VesselPhysics* p = P(this);
    if (!p) return nullptr;
    // All three values are computed from the global position first. For a landed vessel the radius
    // from here stays, and only longitude and latitude are replaced below.
    earth::localToEqu(tmul(p->world.planetMatrix(), p->pos), longitude, latitude, radius);
    if (p->mode == VesselPhysics::Mode::Landed && !p->parent()) {
        // A landed vessel's place is its planet-fixed record; its global position is only
        // brought up to date at integration, a frame of Earth's rotation behind in a pre-step.
        longitude = p->lng;
        latitude = p->lat;
    }
    return &p->world.earth();
}

OBJHANDLE VESSEL::GetSurfaceRef() const {
    const VesselPhysics* p = P(this);
    return p ? &p->world.earth() : nullptr;
}

// Earth is the only body that pulls, so it is both the surface and the gravity reference.
OBJHANDLE VESSEL::GetGravityRef() const {
    return GetSurfaceRef();
}

bool VESSEL::NonsphericalGravityEnabled() const {
    const VesselPhysics* p = P(this);
    return p && p->world.nonsphericalGravity();
}

// Lift, drag, total force and torque are read from the record in last, so a change made since that
// record was written does not show in them. The return value comes from hasLift and not from the
// vector's length.
bool VESSEL::GetLiftVector(VECTOR3& L) const {
    const VesselPhysics* p = P(this);
    L = p ? p->last.lift : VECTOR3{};
    return p && p->last.hasLift;
}

bool VESSEL::GetDragVector(VECTOR3& D) const {
    const VesselPhysics* p = P(this);
    D = p ? p->last.drag : VECTOR3{};
    // There is no flag for drag as there is for lift; a zero vector means none.
    return length(D) > 0;
}

bool VESSEL::GetWeightVector(VECTOR3& G) const {
    const VesselPhysics* p = P(this);
    if (!p) {
        G = {};
        return false;
    }
    // gravity gives a global acceleration. tmul turns it into vessel axes, and the mass makes it a
    // force. It uses the present position and mass, not the last record.
    G = tmul(p->R, earth::gravity(p->pos, p->world.nonsphericalGravity())) * p->mass();
    return true;
}

bool VESSEL::GetForceVector(VECTOR3& F) const {
    const VesselPhysics* p = P(this);
    F = p ? p->last.total : VECTOR3{};
    // True whenever there is physics, even when the force is zero; GetTorqueVector does the same.
    return p != nullptr;
}

bool VESSEL::GetThrustVector(VECTOR3& T) const {
    const VesselPhysics* p = P(this);
    T = {};
    if (!p) return false;
    // Current levels at the current pressure, so a level set in this step shows at once.
    const double pa = atm(p).p;
    for (const auto& th : p->thrusters) {
        const double lev = th->effectiveLevel();
        // A thruster counts only with a positive level and a propellant resource that still has
        // mass.
        if (lev <= 0 || !th->resource || th->resource->mass() <= 0) continue;
        // Each thruster adds its level times its maximum at this pressure: level 0.5 and a maximum
        // of 1000 N along z add 500 N on that axis.
        T += unit(th->dir) * (lev * orvex::host::physics::thrusterMax(*th, pa));
    }
    // Thrusters that cancel each other exactly therefore give false as well.
    return length(T) > 0;
}

bool VESSEL::GetTorqueVector(VECTOR3& M) const {
    const VesselPhysics* p = P(this);
    M = p ? p->last.torque : VECTOR3{};
    return p != nullptr;
}

double VESSEL::GetLift() const {
    const VesselPhysics* p = P(this);
    return p ? length(p->last.lift) : 0.0;
}

double VESSEL::GetDrag() const {
    const VesselPhysics* p = P(this);
    return p ? length(p->last.drag) : 0.0;
}

DWORD VESSEL::GetFlightStatus() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    // Two independent bits: a vessel can touch the ground without being landed, and be landed
    // without the contact flag.
    return (p->landed() ? FLIGHTSTATUS_LANDED : 0) | (p->groundContact ? FLIGHTSTATUS_GROUNDCONTACT : 0);
}

// Wider than the contact bit of GetFlightStatus: a landed vessel that has touchdown points and no
// parent counts as touching even while groundContact is not set.
bool VESSEL::GroundContact() const {
    const VesselPhysics* p = P(this);
    return p && (p->groundContact || (p->landed() && !p->parent() && !p->touchdown.empty()));
}

// The pointer is taken to be a VESSELSTATUS2 without any check, so the caller must pass that type.
// Without physics the structure is not written.
void VESSEL::GetStatusEx(void* status) const {
    const VesselPhysics* p = P(this);
    if (!p || !status) return;
    auto* st = static_cast<VESSELSTATUS2*>(status);
    p->world.getState(*p, *st);
}

void VESSEL::DefSetStateEx(const void* status) {
    VesselPhysics* p = P(this);
    if (!p || !status) return;
    p->world.setState(*p, *static_cast<const VESSELSTATUS2*>(status));
}

// Fills the older structure from the newer one, so both come from the same getState call. The
// surface longitude, latitude and heading go into vdata[0], where DefSetState reads them back.
void VESSEL::GetStatus(VESSELSTATUS& status) const {
    VESSELSTATUS2 st;
    GetStatusEx(&st);
    status.rpos = st.rpos;
    status.rvel = st.rvel;
    status.vrot = st.vrot;
    status.arot = st.arot;
    status.rbody = st.rbody;
    status.base = nullptr;
    status.port = 0;
    status.status = st.status;
    const VesselPhysics* p = P(this);
    // The fuel level is the filled fraction of the first propellant resource only. The test on the
    // maximum mass avoids dividing by zero for an empty tank definition.
    status.fuel = p && !p->propellants.empty() && p->propellants[0]->maxMass() > 0
                      ? p->propellants[0]->mass() / p->propellants[0]->maxMass()
                      : 0.0;
    status.vdata[0] = _V(st.surf_lng, st.surf_lat, st.surf_hdg);
}

// Takes over the motion and surface values only; the fuel, base and port fields of the structure
// are not applied.
void VESSEL::DefSetState(const VESSELSTATUS* status) {
    VesselPhysics* p = P(this);
    if (!p || !status) return;
    VESSELSTATUS2 st;
    st.rbody = status->rbody;
    // Only 1 means landed; any other status value is treated as free.
    st.status = status->status == 1 ? 1 : 0;
    st.rpos = status->rpos;
    st.rvel = status->rvel;
    st.vrot = status->vrot;
    st.arot = status->arot;
    st.surf_lng = status->vdata[0].x;
    st.surf_lat = status->vdata[0].y;
    st.surf_hdg = status->vdata[0].z;
    p->world.setState(*p, st);
}

// ---- mass and shape ----

double VESSEL::GetMass() const {
    const VesselPhysics* p = P(this);
    return p ? p->mass() : 0.0;
}

double VESSEL::GetEmptyMass() const {
    const VesselPhysics* p = P(this);
    return p ? p->emptyMass : 0.0;
}

void VESSEL::SetEmptyMass(double m) {
    // A non-finite mass is ignored and a negative one becomes 0. emptyMassSet records that a value
    // was given explicitly.
    if (VesselPhysics* p = P(this); p && std::isfinite(m)) {
        p->emptyMass = std::max(m, 0.0);
        p->emptyMassSet = true;
    }
}

double VESSEL::GetSize() const {
    const VesselPhysics* p = P(this);
    return p ? p->size : 0.0;
}

void VESSEL::SetSize(double size) {
    // The comparison also rejects NaN, for which it is false, so the size stays positive once a
    // positive one is set.
    if (VesselPhysics* p = P(this); p && size > 0) p->size = size;
}

void VESSEL::GetPMI(VECTOR3& pmi) const {
    const VesselPhysics* p = P(this);
    pmi = p ? p->pmi : VECTOR3{};
}

void VESSEL::SetPMI(const VECTOR3& pmi) {
    // One test covers all three components, because an infinity or a NaN in any of them makes the
    // sum non-finite.
    if (VesselPhysics* p = P(this); p && std::isfinite(pmi.x + pmi.y + pmi.z)) p->pmi = pmi;
}

void VESSEL::GetCrossSections(VECTOR3& cs) const {
    const VesselPhysics* p = P(this);
    cs = p ? p->crossSections : VECTOR3{};
}

void VESSEL::SetCrossSections(const VECTOR3& cs) {
    if (VesselPhysics* p = P(this)) p->crossSections = cs;
}

// The array order is +z, -z, x, y, and SetCW has to write it in the same order.
void VESSEL::GetCW(double& zp, double& zn, double& x, double& y) const {
    const VesselPhysics* p = P(this);
    zp = p ? p->cw[0] : 0;
    zn = p ? p->cw[1] : 0;
    x = p ? p->cw[2] : 0;
    y = p ? p->cw[3] : 0;
}

void VESSEL::SetCW(double zp, double zn, double x, double y) {
    if (VesselPhysics* p = P(this)) {
        p->cw[0] = zp;
        p->cw[1] = zn;
        p->cw[2] = x;
        p->cw[3] = y;
    }
}

void VESSEL::GetRotDrag(VECTOR3& rd) const {
    const VesselPhysics* p = P(this);
    rd = p ? p->rotDrag : VECTOR3{};
}

void VESSEL::SetRotDrag(const VECTOR3& rd) {
    if (VesselPhysics* p = P(this)) p->rotDrag = rd;
}

double VESSEL::GetPitchMomentScale() const {
    const VesselPhysics* p = P(this);
    return p ? p->pitchMomentScale : 0.0;
}
void VESSEL::SetPitchMomentScale(double s) {
    if (VesselPhysics* p = P(this)) p->pitchMomentScale = s;
}
double VESSEL::GetYawMomentScale() const {
    const VesselPhysics* p = P(this);
    return p ? p->yawMomentScale : 0.0;
}
void VESSEL::SetYawMomentScale(double s) {
    if (VesselPhysics* p = P(this)) p->yawMomentScale = s;
}
double VESSEL::GetBankMomentScale() const {
    const VesselPhysics* p = P(this);
    return p ? p->bankMomentScale : 0.0;
}
void VESSEL::SetBankMomentScale(double s) {
    if (VesselPhysics* p = P(this)) p->bankMomentScale = s;
}
double VESSEL::GetTrimScale() const {
    const VesselPhysics* p = P(this);
    return p ? p->trimScale : 0.0;
}
void VESSEL::SetTrimScale(double s) {
    if (VesselPhysics* p = P(this)) p->trimScale = s;
}
void VESSEL::SetGravityGradientDamping(double d) {
    if (VesselPhysics* p = P(this)) p->gravityGradientDamping = d;
}
double VESSEL::GetGravityGradientDamping() const {
    const VesselPhysics* p = P(this);
    return p ? p->gravityGradientDamping : 0.0;
}
void VESSEL::SetLiftCoeffFunc(AirfoilCoeffFunc lcf) {
    if (VesselPhysics* p = P(this)) p->liftFunc = lcf;
}
double VESSEL::GetCOG_elev() const {
    const VesselPhysics* p = P(this);
    return p ? p->cogElev : 0.0;
}
void VESSEL::SetCOG_elev(double h) {
    if (VesselPhysics* p = P(this)) p->cogElev = h;
}

// The vessel's origin is its centre of mass, so moving the centre by shift moves all stored points
// the other way. With a shift of (0, 0, 1), a thruster at z = -5 ends up at z = -6. The vessel's
// own position is left alone; ShiftCG adds that part.
void VESSEL::ShiftCentreOfMass(const VECTOR3& shift) {
    VesselPhysics* p = P(this);
    if (!p) return;
    for (auto& th : p->thrusters) th->pos -= shift;
    for (auto& af : p->airfoils) af->ref -= shift;
    for (auto& cs : p->ctrlSurfaces) cs->ref -= shift;
    for (auto& d : p->dragElements) d.ref -= shift;
    for (auto& t : p->touchdown) t.pos -= shift;
    for (auto& a : p->attachments) {
        a->pos -= shift;
        // Tells the attachment that its geometry changed, as SetAttachmentParams does after it
        // edits one.
        a->moved();
    }
    // The hook is optional, and it is called only after all points have been moved.
    if (p->world.onShiftCG) p->world.onShiftCG(p->vessel, shift);
}

// Shifts the reference points and then the vessel, so that the hull stays where it was in space
// while the origin moves within it.
void VESSEL::ShiftCG(const VECTOR3& shift) {
    VesselPhysics* p = P(this);
    if (!p) return;
    ShiftCentreOfMass(shift);
    if (p->parent()) return;  // the parent places it
    if (p->mode == VesselPhysics::Mode::Landed) {
        // A landed vessel is placed from its surface record and touchdown points, which have just
        // moved, so its position is worked out again and not shifted.
        p->placeLanded();
    } else {
        // The points lost shift in vessel axes, so the position gains the same shift turned to the
        // global frame: pos + R shift + R (x - shift) equals pos + R x.
        p->pos += mul(p->R, shift);
        invalidateMemo(*p);
    }
    p->world.updateChildren(*p);
}

void VESSEL::AddForce(const VECTOR3& F, const VECTOR3& r) {
    // A single non-finite component of either vector would spoil the sum of forces, so the whole
    // entry is dropped. Entries add up: each call appends one and replaces none.
    if (VesselPhysics* p = P(this); p && std::isfinite(F.x + F.y + F.z + r.x + r.y + r.z))
        p->userForces.push_back({F, r});
}

// ---- propellant ----

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass, double efficiency) {
    VesselPhysics* p = P(this);
    if (!p) return nullptr;
    auto r = std::make_unique<OrvexPropellant>();
    r->owner = p;
    // The maximum has to be set before the mass, because the next line reads it back as the limit.
    r->setMaxMass(std::max(maxmass, 0.0));
    // A negative mass asks for a full tank. With a maximum of 500, a mass of -1 gives 500, 600 is
    // cut to 500, and 200 stays 200.
    r->setMass(mass < 0 ? r->maxMass() : std::min(mass, r->maxMass()));
    r->efficiency = efficiency > 0 ? efficiency : 1.0;
    // The vector owns the object through a unique_ptr, so this address, which serves as the
    // handle, stays valid when the vector grows.
    OrvexPropellant* h = r.get();
    p->propellants.push_back(std::move(r));
    // Called after each change of the resource list, here and in the two deletion methods.
    p->propellantsChanged();
    // The first resource created becomes the default, until SetDefaultPropellantResource or a
    // deletion changes it.
    if (!p->defaultPropellant) p->defaultPropellant = h;
    return h;
}

void VESSEL::DelPropellantResource(PROPELLANT_HANDLE& ph) {
    VesselPhysics* p = P(this);
    OrvexPropellant* r = p ? p->propellant(ph) : nullptr;
    if (!r) return;
    // Thrusters hold plain pointers to the resource, so they are cut loose before it is destroyed.
    // They stay defined but give no thrust until they get another resource.
    for (auto& th : p->thrusters)
        if (th->resource == r) th->resource = nullptr;
    if (p->defaultPropellant == r) p->defaultPropellant = nullptr;
    std::erase_if(p->propellants, [r](const auto& x) { return x.get() == r; });
    p->propellantsChanged();
    // If the deleted resource was the default, the first one left takes its place.
    if (!p->defaultPropellant && !p->propellants.empty()) p->defaultPropellant = p->propellants[0].get();
    // The handle is cleared for the caller, since the object it named is gone. Copies of the
    // handle held elsewhere are not.
    ph = nullptr;
}

void VESSEL::ClearPropellantResources() {
    VesselPhysics* p = P(this);
    if (!p) return;
    // As in DelPropellantResource, the thrusters let go of their resources before these are
    // destroyed.
    for (auto& th : p->thrusters) th->resource = nullptr;
    p->propellants.clear();
    p->propellantsChanged();
    p->defaultPropellant = nullptr;
}

DWORD VESSEL::GetPropellantCount() const {
    const VesselPhysics* p = P(this);
    return p ? static_cast<DWORD>(p->propellants.size()) : 0;
}

// Indices follow the order of creation and move down when an earlier resource is deleted, so a
// handle is the steadier way to refer to one.
PROPELLANT_HANDLE VESSEL::GetPropellantHandleByIndex(DWORD idx) const {
    const VesselPhysics* p = P(this);
    return p && idx < p->propellants.size() ? p->propellants[idx].get() : nullptr;
}

double VESSEL::GetPropellantMaxMass(PROPELLANT_HANDLE ph) const {
    const VesselPhysics* p = P(this);
    const OrvexPropellant* r = p ? p->propellant(ph) : nullptr;
    return r ? r->maxMass() : 0.0;
}

void VESSEL::SetPropellantMaxMass(PROPELLANT_HANDLE ph, double maxmass) {
    VesselPhysics* p = P(this);
    if (OrvexPropellant* r = p ? p->propellant(ph) : nullptr) {
        r->setMaxMass(std::max(maxmass, 0.0));
        // Lowering the maximum below the present content discards the excess: 300 in a tank cut to
        // 200 leaves 200. Raising it adds nothing.
        r->setMass(std::min(r->mass(), r->maxMass()));
    }
}

double VESSEL::GetPropellantMass(PROPELLANT_HANDLE ph) const {
    const VesselPhysics* p = P(this);
    const OrvexPropellant* r = p ? p->propellant(ph) : nullptr;
    return r ? r->mass() : 0.0;
}

void VESSEL::SetPropellantMass(PROPELLANT_HANDLE ph, double mass) {
    VesselPhysics* p = P(this);
    if (OrvexPropellant* r = p ? p->propellant(ph) : nullptr; r && std::isfinite(mass))
        r->setMass(std::clamp(mass, 0.0, r->maxMass()));
}

double VESSEL::GetPropellantEfficiency(PROPELLANT_HANDLE ph) const {
    const VesselPhysics* p = P(this);
    const OrvexPropellant* r = p ? p->propellant(ph) : nullptr;
    return r ? r->efficiency : 0.0;
}

void VESSEL::SetPropellantEfficiency(PROPELLANT_HANDLE ph, double efficiency) {
    VesselPhysics* p = P(this);
    // An efficiency of zero or less is ignored and the old one stays, whereas
    // CreatePropellantResource replaces such a value with 1.
    if (OrvexPropellant* r = p ? p->propellant(ph) : nullptr; r && efficiency > 0) r->efficiency = efficiency;
}

double VESSEL::GetPropellantFlowrate(PROPELLANT_HANDLE ph) const {
    const VesselPhysics* p = P(this);
    const OrvexPropellant* r = p ? p->propellant(ph) : nullptr;
    return r ? r->flow : 0.0;
}

double VESSEL::GetTotalPropellantMass() const {
    const VesselPhysics* p = P(this);
    return p ? p->propellantMass() : 0.0;
}

double VESSEL::GetTotalPropellantFlowrate() const {
    const VesselPhysics* p = P(this);
    double f = 0;
    if (p)
        for (const auto& r : p->propellants) f += r->flow;
    return f;
}

void VESSEL::SetDefaultPropellantResource(PROPELLANT_HANDLE ph) {
    VesselPhysics* p = P(this);
    // An unknown handle leaves the present default in place and does not clear it.
    if (OrvexPropellant* r = p ? p->propellant(ph) : nullptr) p->defaultPropellant = r;
}

PROPELLANT_HANDLE VESSEL::GetDefaultPropellantResource() const {
    const VesselPhysics* p = P(this);
    return p ? p->defaultPropellant : nullptr;
}

// ---- thrusters ----

namespace {
// Looks a handle up in this vessel's own list. The result can be null, and the callers below then
// return zero or do nothing.
OrvexThruster* TH(const VESSEL* v, THRUSTER_HANDLE h) {
    const VesselPhysics* p = P(v);
    return p ? p->thruster(h) : nullptr;
}
double ambientPressure(const VESSEL* v) {
    return atm(P(v)).p;
}
}  // namespace

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref, double p_ref) {
    VesselPhysics* p = P(this);
    if (!p) return nullptr;
    auto th = std::make_unique<OrvexThruster>();
    th->owner = p;
    th->pos = pos;
    // The direction is stored with unit length, so that multiplying by a force gives that force. A
    // zero vector has no direction, and +z is used in its place.
    th->dir = length(dir) > 0 ? unit(dir) : _V(0, 0, 1);
    th->max0 = std::max(maxth0, 0.0);
    th->resource = p->propellant(hp);
    th->isp0 = isp0;
    th->ispRef = isp_ref;
    th->pRef = p_ref;
    OrvexThruster* h = th.get();
    p->thrusters.push_back(std::move(th));
    // Has to follow the push_back, as it refers to the new thruster by its index, which is the
    // last one in the list.
    p->takePendingThrusterLevel(p->thrusters.size() - 1);
    return h;
}

bool VESSEL::DelThruster(THRUSTER_HANDLE& th) {
    VesselPhysics* p = P(this);
    OrvexThruster* t = TH(this, th);
    if (!t) return false;
    p->deleteThruster(t);
    th = nullptr;
    return true;
}

void VESSEL::ClearThrusterDefinitions() {
    VesselPhysics* p = P(this);
    if (!p) return;
    // Groups point to thrusters, so they go first. The standard slots point to groups and are
    // emptied next, which leaves no pointer to a destroyed object.
    p->groups.clear();
    for (auto& g : p->standardGroup) g = nullptr;
    p->thrusters.clear();
}

DWORD VESSEL::GetThrusterCount() const {
    const VesselPhysics* p = P(this);
    return p ? static_cast<DWORD>(p->thrusters.size()) : 0;
}

THRUSTER_HANDLE VESSEL::GetThrusterHandleByIndex(DWORD idx) const {
    const VesselPhysics* p = P(this);
    return p && idx < p->thrusters.size() ? p->thrusters[idx].get() : nullptr;
}

void VESSEL::GetThrusterRef(THRUSTER_HANDLE th, VECTOR3& pos) const {
    const OrvexThruster* t = TH(this, th);
    pos = t ? t->pos : VECTOR3{};
}
void VESSEL::SetThrusterRef(THRUSTER_HANDLE th, const VECTOR3& pos) {
    if (OrvexThruster* t = TH(this, th)) t->pos = pos;
}
void VESSEL::GetThrusterDir(THRUSTER_HANDLE th, VECTOR3& dir) const {
    const OrvexThruster* t = TH(this, th);
    dir = t ? t->dir : VECTOR3{};
}
void VESSEL::SetThrusterDir(THRUSTER_HANDLE th, const VECTOR3& dir) {
    // A zero vector is ignored and the old direction kept, since it cannot be scaled to unit
    // length.
    if (OrvexThruster* t = TH(this, th); t && length(dir) > 0) t->dir = unit(dir);
}
double VESSEL::GetThrusterMax0(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? t->max0 : 0.0;
}
void VESSEL::SetThrusterMax0(THRUSTER_HANDLE th, double maxth0) {
    if (OrvexThruster* t = TH(this, th)) t->max0 = std::max(maxth0, 0.0);
}
// This overload uses the pressure at the vessel's present position; the next one takes any
// pressure, so a caller can ask for the vacuum value with 0. The two GetThrusterIsp overloads
// differ in the same way.
double VESSEL::GetThrusterMax(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? orvex::host::physics::thrusterMax(*t, ambientPressure(this)) : 0.0;
}
double VESSEL::GetThrusterMax(THRUSTER_HANDLE th, double p_ref) const {
    const OrvexThruster* t = TH(this, th);
    return t ? orvex::host::physics::thrusterMax(*t, p_ref) : 0.0;
}
double VESSEL::GetThrusterIsp0(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? t->isp0 : 0.0;
}
double VESSEL::GetThrusterIsp(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? orvex::host::physics::thrusterIsp(*t, ambientPressure(this)) : 0.0;
}
double VESSEL::GetThrusterIsp(THRUSTER_HANDLE th, double p_ref) const {
    const OrvexThruster* t = TH(this, th);
    return t ? orvex::host::physics::thrusterIsp(*t, p_ref) : 0.0;
}
void VESSEL::SetThrusterIsp(THRUSTER_HANDLE th, double isp) {
    if (OrvexThruster* t = TH(this, th)) {
        t->isp0 = isp;
        // Clears the reference value, so that one left by the three-value overload does not stay
        // beside the new isp0.
        t->ispRef = 0;
    }
}
void VESSEL::SetThrusterIsp(THRUSTER_HANDLE th, double isp0, double isp_ref, double p_ref) {
    if (OrvexThruster* t = TH(this, th)) {
        t->isp0 = isp0;
        t->ispRef = isp_ref;
        t->pRef = p_ref;
    }
}
PROPELLANT_HANDLE VESSEL::GetThrusterResource(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? t->resource : nullptr;
}
void VESSEL::SetThrusterResource(THRUSTER_HANDLE th, PROPELLANT_HANDLE ph) {
    // TH found a thruster, so P(this) cannot be null here.
    if (OrvexThruster* t = TH(this, th)) t->resource = P(this)->propellant(ph);
}
double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
    const OrvexThruster* t = TH(this, th);
    return t ? t->effectiveLevel() : 0.0;
}
void VESSEL::SetThrusterLevel(THRUSTER_HANDLE th, double level) {
    // The clamp alone would let a NaN through, so non-finite levels are turned away first.
    if (OrvexThruster* t = TH(this, th); t && std::isfinite(level)) t->setLevel(std::clamp(level, 0.0, 1.0));
}
// The step is added to the level that was set, level(), and not to effectiveLevel(), which the
// getters report.
void VESSEL::IncThrusterLevel(THRUSTER_HANDLE th, double dlevel) {
    if (OrvexThruster* t = TH(this, th); t && std::isfinite(dlevel))
        t->setLevel(std::clamp(t->level() + dlevel, 0.0, 1.0));
}

void VESSEL::GetThrusterMoment(THRUSTER_HANDLE th, VECTOR3& F, VECTOR3& T) const {
    const OrvexThruster* t = TH(this, th);
    // Both outputs are zeroed first, so an unknown thruster or an empty tank reports no force and
    // no torque.
    F = T = VECTOR3{};
    if (!t || !t->resource || t->resource->mass() <= 0) return;
    F = t->dir * (t->effectiveLevel() * orvex::host::physics::thrusterMax(*t, ambientPressure(this)));
    // Torque is position cross force: a force of 100 N along y at z = -5 gives 500 Nm about x.
    T = crossp(t->pos, F);
}

// Reaches the thrusters of the standard groups from main to the last attitude group, so the loop
// depends on the order of the enum values. Thrusters that are only in user groups keep their
// values. One that is in several groups is simply written more than once.
void VESSEL::SetISP(double isp) {
    VesselPhysics* p = P(this);
    if (!p) return;
    for (int g = THGROUP_MAIN; g <= THGROUP_ATT_BACK; ++g)
        if (p->standardGroup[g])
            for (OrvexThruster* t : p->standardGroup[g]->thrusters) {
                t->isp0 = isp;
                t->ispRef = 0;
            }
}

// The value is the maximum of each thruster, not a total shared out over the group: two main
// thrusters set to 1000 N give 2000 N together.
void VESSEL::SetMaxThrust(ENGINETYPE eng, double th) {
    VesselPhysics* p = P(this);
    if (!p) return;
    auto setGroup = [&](int g) {
        if (p->standardGroup[g])
            for (OrvexThruster* t : p->standardGroup[g]->thrusters) t->max0 = std::max(th, 0.0);
    };
    switch (eng) {
        case ENGINE_MAIN:
            setGroup(THGROUP_MAIN);
            break;
        case ENGINE_RETRO:
            setGroup(THGROUP_RETRO);
            break;
        case ENGINE_HOVER:
            setGroup(THGROUP_HOVER);
            break;
        case ENGINE_ATTITUDE:
            // Attitude control is spread over a run of adjacent groups, all of which get the same
            // maximum.
            for (int g = THGROUP_ATT_PITCHUP; g <= THGROUP_ATT_BACK; ++g) setGroup(g);
            break;
    }
}

// ---- thruster groups ----

namespace {
// The range test keeps THGROUP_USER and other values outside the standard range from being used as
// an index into standardGroup.
OrvexThrusterGroup* GR(const VESSEL* v, THGROUP_TYPE t) {
    const VesselPhysics* p = P(v);
    return p && t >= 0 && t < THGROUP_STANDARD_COUNT ? p->standardGroup[t] : nullptr;
}
OrvexThrusterGroup* GR(const VESSEL* v, THGROUP_HANDLE h) {
    const VesselPhysics* p = P(v);
    return p ? p->group(h) : nullptr;
}
// The mean of the effective levels: one thruster at 1 and one at 0.5 report 0.75. An empty group
// reports 0, which also avoids dividing by zero.
double groupLevel(const OrvexThrusterGroup* g) {
    if (!g || g->thrusters.empty()) return 0.0;
    double s = 0;
    for (const OrvexThruster* t : g->thrusters) s += t->effectiveLevel();
    return s / static_cast<double>(g->thrusters.size());
}
void setGroupLevel(OrvexThrusterGroup* g, double level) {
    if (!g || !std::isfinite(level)) return;
    const double clamped = std::clamp(level, 0.0, 1.0);
    // Giving the same level again, as a caller that holds a level does each step, ends here
    // without a pass over the thrusters. The comparison uses the clamped value, so 1.5 after 1.0
    // counts as a repeat.
    if (g->given.valid && sameBits(g->given.level, clamped)) return;
    for (OrvexThruster* t : g->thrusters) t->setLevel(clamped);
    // Written after the loop, so that the record left behind is the level just given.
    g->given = {true, clamped};
}
// Each thruster moves from its own level, so differences within the group remain until the clamp
// is reached: 0.2 and 0.9 raised by 0.3 become 0.5 and 1.0.
void incGroupLevel(OrvexThrusterGroup* g, double d) {
    if (!g || !std::isfinite(d)) return;
    for (OrvexThruster* t : g->thrusters) t->setLevel(std::clamp(t->level() + d, 0.0, 1.0));
}
}  // namespace

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) {
    VesselPhysics* p = P(this);
    if (!p) return nullptr;
    auto g = std::make_unique<OrvexThrusterGroup>();
    g->type = thgt;
    // Handles unknown to this vessel are skipped, so the group can end up smaller than nth. A null
    // array gives an empty group.
    for (int i = 0; th && i < nth; ++i)
        if (OrvexThruster* t = p->thruster(th[i])) g->thrusters.push_back(t);
    OrvexThrusterGroup* h = g.get();
    // Each thruster also keeps a list of the groups it is in, so the link has to be made from both
    // sides.
    for (OrvexThruster* t : h->thrusters) t->groups.push_back(h);
    if (thgt >= 0 && thgt < THGROUP_STANDARD_COUNT) {
        // A new standard group of a type replaces the old one.
        if (OrvexThrusterGroup* old = p->standardGroup[thgt]) p->deleteGroup(old, false);
        // The slot is overwritten only now, because the lines above still had to read the old
        // group from it. Passing false to deleteGroup keeps the old group's thrusters, some of
        // which may also be in the new one.
        p->standardGroup[thgt] = h;
    } else {
        // Any type outside the standard range is stored as a user group, so that the user group
        // queries below find it.
        g->type = THGROUP_USER;
    }
    p->groups.push_back(std::move(g));
    // The groups have changed, so the control inputs are brought up to date, as they are after
    // SetManualControlLevel.
    p->refreshInputs();
    return h;
}

// delth chooses whether the thrusters of the group are deleted along with it. The caller's handle
// is cleared on success; the overload by type has none to clear.
bool VESSEL::DelThrusterGroup(THGROUP_HANDLE& thg, bool delth) {
    VesselPhysics* p = P(this);
    OrvexThrusterGroup* g = GR(this, thg);
    if (!g) return false;
    p->deleteGroup(g, delth);
    thg = nullptr;
    return true;
}

bool VESSEL::DelThrusterGroup(THGROUP_TYPE thgt, bool delth) {
    OrvexThrusterGroup* g = GR(this, thgt);
    if (!g) return false;
    P(this)->deleteGroup(g, delth);
    return true;
}

THGROUP_HANDLE VESSEL::GetThrusterGroupHandle(THGROUP_TYPE thgt) const {
    return GR(this, thgt);
}

THGROUP_HANDLE VESSEL::GetUserThrusterGroupHandleByIndex(DWORD idx) const {
    const VesselPhysics* p = P(this);
    if (!p) return nullptr;
    // k counts user groups only, because k++ runs only when the type matches. With groups main,
    // user, hover, user, index 1 finds the last one.
    DWORD k = 0;
    for (const auto& g : p->groups)
        if (g->type == THGROUP_USER && k++ == idx) return g.get();
    return nullptr;
}

DWORD VESSEL::GetUserThrusterGroupCount() const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    return static_cast<DWORD>(std::count_if(p->groups.begin(), p->groups.end(),
                                            [](const auto& g) { return g->type == THGROUP_USER; }));
}

DWORD VESSEL::GetGroupThrusterCount(THGROUP_HANDLE thg) const {
    const OrvexThrusterGroup* g = GR(this, thg);
    return g ? static_cast<DWORD>(g->thrusters.size()) : 0;
}
DWORD VESSEL::GetGroupThrusterCount(THGROUP_TYPE thgt) const {
    const OrvexThrusterGroup* g = GR(this, thgt);
    return g ? static_cast<DWORD>(g->thrusters.size()) : 0;
}
THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_HANDLE thg, DWORD idx) const {
    const OrvexThrusterGroup* g = GR(this, thg);
    return g && idx < g->thrusters.size() ? g->thrusters[idx] : nullptr;
}
THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_TYPE thgt, DWORD idx) const {
    const OrvexThrusterGroup* g = GR(this, thgt);
    return g && idx < g->thrusters.size() ? g->thrusters[idx] : nullptr;
}
void VESSEL::SetThrusterGroupLevel(THGROUP_HANDLE thg, double level) {
    setGroupLevel(GR(this, thg), level);
}
void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) {
    setGroupLevel(GR(this, thgt), level);
}
void VESSEL::IncThrusterGroupLevel(THGROUP_HANDLE thg, double d) {
    incGroupLevel(GR(this, thg), d);
}
void VESSEL::IncThrusterGroupLevel(THGROUP_TYPE thgt, double d) {
    incGroupLevel(GR(this, thgt), d);
}
double VESSEL::GetThrusterGroupLevel(THGROUP_HANDLE thg) const {
    return groupLevel(GR(this, thg));
}
double VESSEL::GetThrusterGroupLevel(THGROUP_TYPE thgt) const {
    return groupLevel(GR(this, thgt));
}

// Keeps the input of the keyboard or joystick apart from the levels set directly on thrusters. The
// value stays until it is changed, and refreshInputs is called to take it up.
void VESSEL::SetManualControlLevel(THGROUP_TYPE thgt, double level) {
    VesselPhysics* p = P(this);
    if (!p || thgt < 0 || thgt >= THGROUP_STANDARD_COUNT || !std::isfinite(level)) return;
    p->manualLevel[thgt] = std::clamp(level, 0.0, 1.0);
    p->refreshInputs();
}

double VESSEL::GetManualControlLevel(THGROUP_TYPE thgt) const {
    const VesselPhysics* p = P(this);
    return p && thgt >= 0 && thgt < THGROUP_STANDARD_COUNT ? p->manualLevel[thgt] : 0.0;
}

int VESSEL::GetAttitudeMode() const {
    const VesselPhysics* p = P(this);
    return p ? p->attitudeMode : RCS_NONE;
}

bool VESSEL::SetAttitudeMode(int mode) {
    VesselPhysics* p = P(this);
    // The test depends on RCS_NONE being the lowest mode value and RCS_LIN the highest.
    if (!p || mode < RCS_NONE || mode > RCS_LIN) return false;
    p->attitudeMode = mode;
    return true;
}

int VESSEL::ToggleAttitudeMode() {
    VesselPhysics* p = P(this);
    if (!p) return RCS_NONE;
    // From any mode other than rotation, RCS_NONE included, the first toggle leads to rotation.
    p->attitudeMode = p->attitudeMode == RCS_ROT ? RCS_LIN : RCS_ROT;
    return p->attitudeMode;
}

// ---- aerodynamics ----

bool VESSEL::CreateAirfoil(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf, double c,
                           double S, double A) {
    return CreateAirfoil2(align, ref, cf, c, S, A) != nullptr;
}

AIRFOILHANDLE VESSEL::CreateAirfoil2(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf,
                                     double c, double S, double A) {
    // Built through CreateAirfoil3 with no extended function, after which the plain one is filled
    // in. An airfoil thus carries one kind of coefficient function at a time.
    AIRFOILHANDLE h = CreateAirfoil3(align, ref, nullptr, nullptr, c, S, A);
    if (h) P(this)->airfoil(h)->plain = cf;
    return h;
}

AIRFOILHANDLE VESSEL::CreateAirfoil3(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFuncEx cf,
                                     void* context, double c, double S, double A) {
    VesselPhysics* p = P(this);
    if (!p) return nullptr;
    auto af = std::make_unique<OrvexAirfoil>();
    af->align = align;
    af->ref = ref;
    af->ex = cf;
    af->context = context;
    af->chord = c;
    af->area = S;
    af->aspect = A;
    OrvexAirfoil* h = af.get();
    p->airfoils.push_back(std::move(af));
    return h;
}

bool VESSEL::GetAirfoilParam(AIRFOILHANDLE hAirfoil, VECTOR3* ref, AirfoilCoeffFuncEx* cf, void** context,
                             double* c, double* S, double* A) const {
    const VesselPhysics* p = P(this);
    const OrvexAirfoil* af = p ? p->airfoil(hAirfoil) : nullptr;
    if (!af) return false;
    if (ref) *ref = af->ref;
    // Only the extended function is reported, so an airfoil made by CreateAirfoil2 gives null
    // here.
    if (cf) *cf = af->ex;
    if (context) *context = af->context;
    if (c) *c = af->chord;
    if (S) *S = af->area;
    if (A) *A = af->aspect;
    return true;
}

// Each bit of flag selects one value to replace: 1 the reference point, 2 the function, 4 the
// chord, 8 the area, 16 the aspect ratio. A flag of 12 changes chord and area and leaves the rest.
void VESSEL::EditAirfoil(AIRFOILHANDLE hAirfoil, DWORD flag, const VECTOR3& ref, AirfoilCoeffFuncEx cf,
                         double c, double S, double A) {
    VesselPhysics* p = P(this);
    OrvexAirfoil* af = p ? p->airfoil(hAirfoil) : nullptr;
    if (!af) return;
    if (flag & 1) af->ref = ref;
    if (flag & 2) {
        af->ex = cf;
        // The plain function is dropped, so that the airfoil does not keep the old one beside the
        // new.
        af->plain = nullptr;
    }
    if (flag & 4) af->chord = c;
    if (flag & 8) af->area = S;
    if (flag & 16) af->aspect = A;
}

void VESSEL::SetAirfoilRef(AIRFOILHANDLE hAirfoil, const VECTOR3& ref) {
    VesselPhysics* p = P(this);
    if (OrvexAirfoil* af = p ? p->airfoil(hAirfoil) : nullptr) af->ref = ref;
}

bool VESSEL::DelAirfoil(AIRFOILHANDLE hAirfoil) {
    VesselPhysics* p = P(this);
    OrvexAirfoil* af = p ? p->airfoil(hAirfoil) : nullptr;
    if (!af) return false;
    std::erase_if(p->airfoils, [af](const auto& x) { return x.get() == af; });
    return true;
}

void VESSEL::ClearAirfoilDefinitions() {
    if (VesselPhysics* p = P(this)) p->airfoils.clear();
}

DWORD VESSEL::GetAirfoilCount() const {
    const VesselPhysics* p = P(this);
    return p ? static_cast<DWORD>(p->airfoils.size()) : 0;
}

void VESSEL::CreateControlSurface(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref, int axis,
                                  UINT anim) {
    CreateControlSurface3(type, area, dCl, ref, axis, 0.0, anim);
}

CTRLSURFHANDLE VESSEL::CreateControlSurface2(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                             int axis, UINT anim) {
    return CreateControlSurface3(type, area, dCl, ref, axis, 0.0, anim);
}

CTRLSURFHANDLE VESSEL::CreateControlSurface3(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                             int axis, double delay, UINT anim) {
    VesselPhysics* p = P(this);
    // The type is used as an index into ctrlTarget and ctrlLevel, so values out of range are
    // refused here.
    if (!p || type < 0 || type >= AIRCTRL_COUNT) return nullptr;
    auto cs = std::make_unique<OrvexControlSurface>();
    cs->type = type;
    cs->area = area;
    cs->dCl = dCl;
    cs->ref = ref;
    cs->axis = axis;
    cs->delay = std::max(delay, 0.0);
    cs->anim = anim;
    OrvexControlSurface* h = cs.get();
    p->ctrlSurfaces.push_back(std::move(cs));
    return h;
}

bool VESSEL::DelControlSurface(CTRLSURFHANDLE hCtrlSurf) {
    VesselPhysics* p = P(this);
    if (!p || !hCtrlSurf) return false;
    // The size before and after the erase tells whether the handle belonged to this vessel.
    const auto before = p->ctrlSurfaces.size();
    std::erase_if(p->ctrlSurfaces, [hCtrlSurf](const auto& x) { return x.get() == hCtrlSurf; });
    return p->ctrlSurfaces.size() != before;
}

void VESSEL::ClearControlSurfaceDefinitions() {
    if (VesselPhysics* p = P(this)) p->ctrlSurfaces.clear();
}

// Sets the target of all surfaces of one type. Without a delay the level follows at once; with
// one, only the target changes here.
void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) {
    VesselPhysics* p = P(this);
    if (!p || type < 0 || type >= AIRCTRL_COUNT || !std::isfinite(level)) return;
    p->ctrlTarget[type] = std::clamp(level, -1.0, 1.0);
    // Marks the surfaces as no longer at rest, since level and target may now differ.
    p->ctrlSettled = false;
    bool delayed = false;
    // One delayed surface is enough to delay the whole type, as the level is stored per type and
    // not per surface.
    for (const auto& cs : p->ctrlSurfaces)
        if (cs->type == type && cs->delay > 0) delayed = true;
    if (!delayed) p->ctrlLevel[type] = p->ctrlTarget[type];
}

double VESSEL::GetControlSurfaceLevel(AIRCTRL_TYPE type) const {
    const VesselPhysics* p = P(this);
    // The present level, which can lag behind the level last set when the type has a delay.
    return p && type >= 0 && type < AIRCTRL_COUNT ? p->ctrlLevel[type] : 0.0;
}

void VESSEL::CreateVariableDragElement(const double* drag, double factor, const VECTOR3& ref) {
    // The pointer is stored, not the number behind it, so the caller can vary the drag by changing
    // its variable. That variable has to live until the elements are cleared.
    if (VesselPhysics* p = P(this); p && drag) p->dragElements.push_back({drag, factor, ref});
}

void VESSEL::ClearVariableDragElements() {
    if (VesselPhysics* p = P(this)) p->dragElements.clear();
}

// ---- surface contact ----

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) {
    // Points given by position alone get zeros for the remaining contact values.
    const TOUCHDOWNVTX v[3] = {{pt1, 0, 0, 0, 0}, {pt2, 0, 0, 0, 0}, {pt3, 0, 0, 0, 0}};
    SetTouchdownPoints(v, 3);
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) {
    VesselPhysics* p = P(this);
    if (!p || !tdvtx) return;
    // The points are copied, replacing the earlier set, so the caller's array is no longer needed
    // after the call.
    p->touchdown.assign(tdvtx, tdvtx + ntdvtx);
    // A landed vessel keeps its place; its height and attitude follow the new points.
    if (p->mode == VesselPhysics::Mode::Landed && !p->parent()) {
        p->placeLanded();
        p->world.updateChildren(*p);
    }
}

void VESSEL::GetTouchdownPoints(VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3) const {
    const VesselPhysics* p = P(this);
    VECTOR3* out[3] = {&pt1, &pt2, &pt3};
    // Points that are not defined come back as zero vectors, so all three outputs are written even
    // for a vessel with fewer points.
    for (int i = 0; i < 3; ++i)
        *out[i] = p && static_cast<std::size_t>(i) < p->touchdown.size() ? p->touchdown[i].pos : VECTOR3{};
}

DWORD VESSEL::GetTouchdownPointCount() const {
    const VesselPhysics* p = P(this);
    return p ? static_cast<DWORD>(p->touchdown.size()) : 0;
}

bool VESSEL::GetTouchdownPoint(TOUCHDOWNVTX& tdvtx, DWORD idx) const {
    const VesselPhysics* p = P(this);
    if (!p || idx >= p->touchdown.size()) return false;
    tdvtx = p->touchdown[idx];
    return true;
}

void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) {
    if (VesselPhysics* p = P(this)) {
        p->muLng = std::max(mu_lng, 0.0);
        p->muLat = std::max(mu_lat, 0.0);
    }
}

void VESSEL::SetMaxWheelbrakeForce(double f) {
    if (VesselPhysics* p = P(this)) p->maxWheelbrake = std::max(f, 0.0);
}

// which selects the brake: 1 for the first, 2 for the second, 0 for both. The unnamed last
// argument has no effect.
void VESSEL::SetWheelbrakeLevel(double level, int which, bool) {
    VesselPhysics* p = P(this);
    if (!p || !std::isfinite(level)) return;
    level = std::clamp(level, 0.0, 1.0);
    if (which == 0 || which == 1) p->brakeLevel[0] = level;
    if (which == 0 || which == 2) p->brakeLevel[1] = level;
}

double VESSEL::GetWheelbrakeLevel(int which) const {
    const VesselPhysics* p = P(this);
    if (!p) return 0.0;
    if (which == 1) return p->brakeLevel[0];
    if (which == 2) return p->brakeLevel[1];
    // Any other selector gives the mean of the two: levels 1.0 and 0.5 report 0.75.
    return 0.5 * (p->brakeLevel[0] + p->brakeLevel[1]);
}

// ---- attachments ----

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                          const VECTOR3& rot, const char* id, bool loose) {
    VesselPhysics* p = P(this);
    if (!p) return nullptr;
    auto a = std::make_unique<OrvexAttachment>();
    a->owner = p;
    a->toparent = toparent;
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
    // A null id becomes an empty string, since std::string cannot be built from a null pointer.
    a->id = id ? id : "";
    a->loose = loose;
    OrvexAttachment* h = a.get();
    p->attachments.push_back(std::move(a));
    return h;
}

bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) {
    VesselPhysics* p = P(this);
    OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    if (!a) return false;
    // A live connection has to be undone before the object is destroyed, as the peer still points
    // to it. detach takes the parent's side, so for an attachment that leads to a parent the call
    // goes to the peer's owner and its attachment. The zero velocity parts the vessels without a
    // push.
    if (a->peer) {
        if (a->toparent)
            p->world.detach(*a->peer->owner, a->peer, 0.0);
        else
            p->world.detach(*p, a, 0.0);
    }
    std::erase_if(p->attachments, [a](const auto& x) { return x.get() == a; });
    return true;
}

// Goes through DelAttachment for each one, so that connected vessels are detached first. Clearing
// the list directly would skip that.
void VESSEL::ClearAttachments() {
    VesselPhysics* p = P(this);
    if (!p) return;
    while (!p->attachments.empty()) DelAttachment(p->attachments.back().get());
}

bool VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                                 const VECTOR3& rot) {
    VesselPhysics* p = P(this);
    OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    if (!a) return false;
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
    a->moved();
    // The update starts at the root of the tree, because this vessel may be the child in the
    // connection, and then it is the one that has to move.
    if (a->peer) p->world.updateChildren(*p->root());
    return true;
}

bool VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir,
                                 VECTOR3& rot) const {
    const VesselPhysics* p = P(this);
    const OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    if (!a) return false;
    pos = a->pos;
    dir = a->dir;
    rot = a->rot;
    return true;
}

const char* VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    const VesselPhysics* p = P(this);
    const OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    // The text belongs to the attachment, so the pointer is good only as long as the attachment
    // exists.
    return a ? a->id.c_str() : "";
}

OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE attachment) const {
    const VesselPhysics* p = P(this);
    const OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    // The handle is that of the vessel on the other side, or null when nothing is connected.
    return a && a->peer ? a->peer->owner->vessel.handle() : nullptr;
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
    const VesselPhysics* p = P(this);
    if (!p) return 0;
    return static_cast<DWORD>(std::count_if(p->attachments.begin(), p->attachments.end(),
                                            [toparent](const auto& a) { return a->toparent == toparent; }));
}

// The index counts only attachments of the same direction, to match GetAttachmentHandle. With the
// list child, parent, child, the last one has index 1. An unknown handle gives -1 as a DWORD, the
// largest value.
DWORD VESSEL::GetAttachmentIndex(ATTACHMENTHANDLE attachment) const {
    const VesselPhysics* p = P(this);
    const OrvexAttachment* a = p ? p->attachment(attachment) : nullptr;
    if (!a) return static_cast<DWORD>(-1);
    DWORD k = 0;
    for (const auto& x : p->attachments) {
        if (x.get() == a) return k;
        if (x->toparent == a->toparent) ++k;
    }
    return static_cast<DWORD>(-1);
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    const VesselPhysics* p = P(this);
    if (!p) return nullptr;
    DWORD k = 0;
    // k rises only for attachments of the wanted direction, because && skips the second test for
    // the others.
    for (const auto& a : p->attachments)
        if (a->toparent == toparent && k++ == i) return a.get();
    return nullptr;
}

// This vessel is the parent side. Both handles are looked up in their own vessel's list, and
// attach decides whether the pair can be joined.
bool VESSEL::AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) {
    VesselPhysics* p = P(this);
    HostVessel* c = p ? p->world.host().vesselByHandle(child) : nullptr;
    if (!p || !c || !c->physics) return false;
    return p->world.attach(*p, p->attachment(attachment), *c->physics,
                           c->physics->attachment(child_attachment));
}

bool VESSEL::DetachChild(ATTACHMENTHANDLE attachment, double vel) {
    VesselPhysics* p = P(this);
    // A non-finite separation speed is refused before it can reach the velocity of either vessel.
    if (!p || !std::isfinite(vel)) return false;
    return p->world.detach(*p, p->attachment(attachment), vel);
}

// ---- orbital elements ----

namespace {
double wrap2pi(double a) {
    // fmod keeps the sign of its argument, so a negative angle needs one turn added: -pi/2 becomes
    // 3 pi/2.
    a = std::fmod(a, PI2);
    return a < 0 ? a + PI2 : a;
}
}  // namespace

// Derives the orbit from the present position and velocity about Earth. The angles are built from
// vectors in the orbit plane, with fixed substitutes where an angle has no meaning, as in circular
// or equatorial orbits. prm may be null.
bool VESSEL::GetElements(OBJHANDLE hRef, ELEMENTS& el, ORBITPARAM* prm, double mjd_ref, int frame) const {
    const VesselPhysics* p = P(this);
    if (!p) return false;
    World& w = p->world;
    // A null reference stands for Earth.
    if (hRef && w.body(hRef) != &w.earth()) return false;  // only Earth pulls
    VECTOR3 r = p->pos, v = p->vel;
    if (frame == FRAME_EQU) {
        // The global frame is the ecliptic one, so only the equatorial frame needs this turn.
        const MATRIX3 obl = earth::obliquityMatrix();
        r = tmul(obl, r);
        v = tmul(obl, v);
    }
    // Left-handed (x, y = pole, z) to right-handed (x, z, y) with the pole as the third axis.
    const VECTOR3 R{r.x, r.z, r.y}, V{v.x, v.z, v.y};
    const double mu = earth::kMu;
    const double rl = length(R), v2 = dotp(V, V);
    if (rl <= 0) return false;
    // Angular momentum per unit mass, normal to the orbit plane; its third component over its
    // length is the cosine of the inclination.
    const VECTOR3 H = crossp(R, V);
    const double hl = length(H);
    // The pole crossed with H, which points to the ascending node. It vanishes when the orbit lies
    // in the reference plane.
    const VECTOR3 N{-H.y, H.x, 0};
    const double nl = length(N);
    // The eccentricity vector: it points to periapsis and its length is the eccentricity.
    const VECTOR3 E = (R * (v2 - mu / rl) - V * dotp(R, V)) / mu;
    const double e = length(E);
    const double energy = 0.5 * v2 - mu / rl;
    // From the orbital energy. On a circular orbit v2 equals mu / rl, the energy is -mu / (2 rl),
    // and a comes out as rl. A hyperbola has positive energy and so a negative a. The large
    // constant stands in when the energy is exactly zero.
    const double a = energy != 0 ? -mu / (2 * energy) : 1e30;
    const double inc = hl > 0 ? std::acos(std::clamp(H.z / hl, -1.0, 1.0)) : 0.0;
    // The node is compared with hl so that the test does not depend on the size of the orbit.
    // Without a usable node the angle is 0, and nodeDir becomes the x axis to match.
    const double Omega = nl > 1e-12 * hl ? wrap2pi(std::atan2(N.y, N.x)) : 0.0;
    // Longitude of periapsis and true longitude, measured in the orbit plane from the reference x axis.
    const VECTOR3 nodeDir = nl > 1e-12 * hl ? N / nl : _V(1, 0, 0);
    // At right angles to the node within the plane, on the side toward which the vessel moves, so
    // angles grow along the motion.
    const VECTOR3 inPlane = hl > 0 ? crossp(H / hl, nodeDir) : _V(0, 1, 0);
    auto argFromNode = [&](const VECTOR3& x) {
        return wrap2pi(std::atan2(dotp(x, inPlane), dotp(x, nodeDir)));
    };
    const double u = argFromNode(R);  // argument of latitude
    // A nearly circular orbit has no clear periapsis. Taking 0 puts it at the node, and the true
    // anomaly then equals u.
    const double omega = e > 1e-10 ? argFromNode(E) : 0.0;
    const double nu = wrap2pi(u - omega);
    double EA = 0, M = 0;
    if (e < 1.0) {
        // The half-angle form with atan2 finds the right half of the orbit without a separate
        // case. For e = 0 it reduces to EA = nu.
        EA = 2 * std::atan2(std::sqrt(1 - e) * std::sin(nu / 2), std::sqrt(1 + e) * std::cos(nu / 2));
        M = wrap2pi(EA - e * std::sin(EA));
        EA = wrap2pi(EA);
    } else {
        // The hyperbolic counterpart. For nu above pi the tangent is negative, so F and M are
        // negative on the way in to periapsis, and they are not wrapped.
        const double F = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * std::tan(nu / 2));
        EA = F;
        M = e * std::sinh(F) - F;
    }
    // a is negative for a hyperbola, so the absolute value keeps the root real.
    const double n = std::sqrt(mu / std::abs(a * a * a));
    const double mjd = w.host().mjd();
    // Moves the mean anomaly back from now to the reference date, with days turned into seconds.
    // At n = 0.001 rad/s and 0.01 days after the reference, 864 s pass and 0.864 rad is taken off.
    // A date of zero or less means now.
    const double Mref = mjd_ref > 0 ? M - n * (mjd - mjd_ref) * 86400.0 : M;
    el.a = a;
    el.e = e;
    el.i = inc;
    el.theta = Omega;
    el.omegab = wrap2pi(Omega + omega);
    // The mean longitude is the only element tied to the reference date; the values in prm
    // describe the present moment.
    el.L = wrap2pi(Omega + omega + Mref);
    if (prm) {
        prm->SMi = a * std::sqrt(std::abs(1 - e * e));
        prm->PeD = a * (1 - e);
        prm->ApD = e < 1 ? a * (1 + e) : 0.0;
        prm->MnA = M;
        prm->TrA = nu;
        prm->MnL = wrap2pi(el.omegab + M);
        prm->TrL = wrap2pi(el.omegab + nu);
        prm->EcA = EA;
        prm->Lec = a * e;
        prm->T = e < 1 ? PI2 / n : 0.0;
        // On an ellipse this is the time to the next periapsis, and a full period when the vessel
        // is exactly there. On a hyperbola there is one passage only: the time is positive before
        // it and negative after.
        prm->PeT = e < 1 ? (PI2 - M) / n : -M / n;
        // Wrapping gives the next apoapsis even after the last one has passed: M = 3 pi/2 leaves 3
        // pi/2 to go, three quarters of a period.
        prm->ApT = e < 1 ? wrap2pi(PI - M) / n : 0.0;
        prm->AgP = omega;
    }
    return true;
}

OBJHANDLE VESSEL::GetElements(ELEMENTS& el, double& mjd_ref) const {
    const VesselPhysics* p = P(this);
    if (!p) return nullptr;
    // The reference date is set to now before the call, so no shift is applied and the elements
    // hold for the date handed back to the caller.
    mjd_ref = p->world.host().mjd();
    return GetElements(nullptr, el, nullptr, mjd_ref, FRAME_ECL) ? &p->world.earth() : nullptr;
}
