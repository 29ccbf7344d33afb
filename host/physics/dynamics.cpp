// Forces on a vessel and the integration of its motion.
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "physics/world.h"

namespace orvex::host::physics {

const ATMPARAM& atmosphereAtNewAltitude(const VesselPhysics& p, double altitude) {
    VesselPhysics::AtmosphereMemo& memo = p.atmosphereMemo;
    memo.valid = true;
    memo.altitude_m = altitude;
    memo.atm = earth::atmosphere(altitude);
    return memo.atm;
}

AirState airState(const VesselPhysics& p) {
    AirState a;
    a.atm = atmosphereAt(p);
    a.altitude = p.atmosphereMemo.altitude_m;
    a.soundSpeed = earth::speedOfSound(a.atm.T);
    a.airVelGlobal = airVelocity(p);
    a.airVelVessel = tmul(p.R, a.airVelGlobal);
    a.airspeed = length(a.airVelGlobal);
    a.mach = a.airspeed / a.soundSpeed;
    a.q = 0.5 * a.atm.rho * a.airspeed * a.airspeed;
    return a;
}

namespace {

// Dynamic viscosity of air (Sutherland) [Pa s].
double viscosity(double T) {
    return 1.458e-6 * std::pow(std::max(T, 1.0), 1.5) / (T + 110.4);
}

MATRIX3 skew(const VECTOR3& a) {
    return _M(0, -a.z, a.y, a.z, 0, -a.x, -a.y, a.x, 0);
}

// The Rodrigues factors of a turn by phi: sin(phi) / phi and (1 - cos(phi)) / phi^2. Inline in each
// turn of the rotation step, which makes a few dozen a frame.
[[gnu::always_inline]] inline void rodrigues(double phi, double& s, double& c) {
    if (phi < 1e-6) {
        s = 1.0 - phi * phi / 6.0;
        c = 0.5 - phi * phi / 24.0;
    } else {
        s = std::sin(phi) / phi;
        c = (1.0 - std::cos(phi)) / (phi * phi);
    }
}

// exp of the skew matrix of theta (Rodrigues): identity() + skew(th) * s + skew(th)^2 * c.
//
// For a finite angle each entry is worked out from the nonzero products of that sum alone, in its
// order: the products with a zero of skew() add a signed zero to an entry, which changes nothing
// (identity's +0 comes first, so a zero entry stays +0), so the entries are those of the matrix
// sum bit for bit. A non-finite theta (a zero times an infinity) takes the matrix sum itself.
MATRIX3 rotation(const VECTOR3& th) {
    const double phi = length(th);
    double s, c;
    rodrigues(phi, s, c);
    if (!std::isfinite(phi)) {
        const MATRIX3 K = skew(th);
        return identity() + K * s + mul(K, K) * c;
    }
    const double x = th.x, y = th.y, z = th.z;
    return _M(1.0 + ((-z) * z + y * (-y)) * c, (0.0 + (-z) * s) + (y * x) * c, (0.0 + y * s) + (z * x) * c,
              (0.0 + z * s) + (x * y) * c, 1.0 + (z * (-z) + (-x) * x) * c, (0.0 + (-x) * s) + (z * y) * c,
              (0.0 + (-y) * s) + (x * z) * c, (0.0 + x * s) + (y * z) * c, 1.0 + ((-y) * y + x * (-x)) * c);
}

//! [rad] Turns about one body axis built entry by entry: within these bounds every product stays a
//! normal number, so each entry is the one rotation() gives, bit for bit.
constexpr double kAxisTurnMin = 1e-100, kAxisTurnMax = 1e100;

// rotation() of angle a about body axis Axis (0 x, 1 y, 2 z) without its general matrix products:
// the axis entry is 1, the other entries of its row and column +0 (identity's +0 plus signed
// zeros), the two diagonal entries 1 - a^2 c and the two others +-a s.
template <int Axis>
MATRIX3 axisRotation(double a) {
    const double mag = std::abs(a);
    if (!(mag > kAxisTurnMin && mag < kAxisTurnMax)) {
        VECTOR3 th{};
        (Axis == 0 ? th.x : Axis == 1 ? th.y : th.z) = a;
        return rotation(th);
    }
    double s, c;
    rodrigues(std::sqrt(a * a), s, c);
    const double d = 1.0 + -(a * a) * c, x = a * s;
    if constexpr (Axis == 0)
        return _M(1, 0, 0, 0, d, -x, 0, x, d);
    else if constexpr (Axis == 1)
        return _M(d, 0, x, 0, 1, 0, -x, 0, d);
    else
        return _M(d, -x, 0, x, d, 0, 0, 0, 1);
}

//! The turns about the body axes of one turn() call: each turns the attitude R and turns the
//! momentum L (body axes) back by the same angle. A symmetric step turns about its last axis twice
//! with the same angle (the turns between leave that component of L as it is), so the second one
//! reuses the first's matrix.
struct AxisTurns {
    MATRIX3& R;
    VECTOR3& L;
    VECTOR3 extra;  //!< what each axis's moment adds to the middle one's inverse
    double lastAngle[3] = {0, 0, 0};
    MATRIX3 lastTurn[3];
    bool haveTurn[3] = {false, false, false};

    // Turn about body axis Axis for a time tau at the rate its extra part gives. The momentum
    // turns back by the transpose: rotation(-th) is exactly transp(rotation(th)), bit for bit
    // (skew(-th) is -skew(th), its square the same symmetric matrix).
    template <int Axis>
    void about(double tau) {
        const double c = Axis == 0 ? extra.x : Axis == 1 ? extra.y : extra.z;
        if (c == 0) return;
        const double Li = Axis == 0 ? L.x : Axis == 1 ? L.y : L.z;
        const double angle = Li * c * tau;
        if (!haveTurn[Axis] || !sameBits(lastAngle[Axis], angle)) {
            lastTurn[Axis] = axisRotation<Axis>(angle);
            lastAngle[Axis] = angle;
            haveTurn[Axis] = true;
        }
        R = mul(R, lastTurn[Axis]);
        L = tmul(lastTurn[Axis], L);
    }
};

void orthonormalise(MATRIX3& R) {
    VECTOR3 x{R.m11, R.m21, R.m31}, y{R.m12, R.m22, R.m32};
    x = unit(x);
    y = unit(y - x * dotp(x, y));
    const VECTOR3 z = crossp(x, y);
    R = _M(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

VECTOR3 inertia(const VesselPhysics& p, double m) {
    return _V(std::max(p.pmi.x, 1e-6) * m, std::max(p.pmi.y, 1e-6) * m, std::max(p.pmi.z, 1e-6) * m);
}

VECTOR3 times(const VECTOR3& a, const VECTOR3& b) {
    return _V(a.x * b.x, a.y * b.y, a.z * b.z);
}
VECTOR3 over(const VECTOR3& a, const VECTOR3& b) {
    return _V(a.x / b.x, a.y / b.y, a.z / b.z);
}

//! [m/s] airspeed up to which the air gives no aerodynamic force.
constexpr double kStillAir_ms = 1e-3;

//! Largest turn [rad] of one rotation sub-step, and the most sub-steps of one call.
constexpr double kMaxTurnPerStep = 0.05;
constexpr int kMaxTurnSteps = 1000;
//! Turn [rad] below which one second-order step does for a whole call.
constexpr double kSlowTurn = 1e-3;

//! Turns the body (attitude R, rate w in vessel axes, principal moments I) over h under the torque T
//! held in vessel axes.
//!
//! The torque-free motion is split into exact rotations: the turn of a round body of the middle
//! moment about its angular momentum, and a turn about each other principal axis for what that
//! axis's moment adds. Each rotation keeps the angular momentum fixed in space (so in the body it
//! turns back by the same angle), so the momentum is kept exactly and its length changes only by
//! the torque; the rate stays bounded however fast the body tumbles or however long the step, and
//! the symmetric order of the parts keeps the energy without drift. A round body, or one turning
//! about a principal axis, turns exactly. The torque gives half its impulse before and half after
//! each sub-step; the sub-steps follow the rate, for the accuracy of a fast tumble.
void turn(MATRIX3& R, VECTOR3& w, const VECTOR3& I, const VECTOR3& T, double h) {
    VECTOR3 L = times(I, w);
    const double fastest = std::max(length(w), length(over(L + T * h, I)));
    const double wanted = std::ceil(fastest * h / kMaxTurnPerStep);
    const int n = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, double(kMaxTurnSteps)))
                                        : kMaxTurnSteps;
    const double s = h / n;
    const double Iref = std::max(std::min(I.x, I.y), std::min(std::max(I.x, I.y), I.z));  // the middle one
    AxisTurns turns{R, L, _V(1 / I.x - 1 / Iref, 1 / I.y - 1 / Iref, 1 / I.z - 1 / Iref), {0, 0, 0}, {}, {}};
    // One symmetric step of the parts (second order) ...
    auto symmetric = [&](double tau) {
        L += T * (tau / 2);
        turns.about<0>(tau / 2);
        turns.about<1>(tau / 2);
        turns.about<2>(tau / 2);
        R = mul(R, rotation(L * (tau / Iref)));  // about the momentum itself, which it leaves in place
        turns.about<2>(tau / 2);
        turns.about<1>(tau / 2);
        turns.about<0>(tau / 2);
        L += T * (tau / 2);
    };
    // ... three of them to a sub-step, forward, back and forward, for fourth order; a body that
    // hardly turns within the step needs only one.
    if (fastest * h < kSlowTurn) {
        symmetric(h);
        w = over(L, I);
        return;
    }
    const double outer = 1.0 / (2.0 - std::cbrt(2.0)), inner = 1.0 - 2.0 * outer;
    for (int k = 0; k < n; ++k) {
        symmetric(outer * s);
        symmetric(inner * s);
        symmetric(outer * s);
    }
    w = over(L, I);
}

void addAt(VECTOR3& F, VECTOR3& T, const VECTOR3& f, const VECTOR3& r) {
    F += f;
    T += crossp(r, f);
}

}  // namespace

VECTOR3 World::gatherForces(VesselPhysics& p, double dt, VECTOR3& F, VECTOR3& T, bool weigh) {
    F = T = VECTOR3{};
    StepForces& s = p.last;
    if (!p.lastClear) {
        s = StepForces{};
        for (auto& r : p.propellants) r->flow = 0;
        p.lastClear = true;
    }
    // The air acts on a thruster that fires (its Isp) and on a vessel that moves through it; a
    // vessel at rest in the air without thrust (one standing on the ground) needs none of it. Only
    // a vessel at rest looks for a firing thruster: the air pass visits every one anyway.
    // A thruster without vacuum thrust or Isp (one that only shows an exhaust) gives nothing at any
    // pressure; an undefined level takes the whole way, as it does in the force pass itself.
    const double airspeed = length(airVelocity(p));  // as airState has it
    bool firing = false;
    for (std::size_t i = 0; !(airspeed > kStillAir_ms) && i < p.thrusters.size(); ++i) {
        const OrvexThruster& th = *p.thrusters[i];
        // effectiveLevel() clamps this sum to [0, 1], which keeps it above 0 exactly where it is.
        const double lev = th.level() + th.input;
        if (!(lev <= 0) && th.resource && (std::isnan(lev) || (th.isp0 > 0 && th.max0 > 0))) {
            firing = true;
            break;
        }
    }
    // The air pass sets every thruster's force; without it none gives any.
    if (firing || airspeed > kStillAir_ms)
        airForces(p, dt, F, T);
    else if (!p.thrusterForcesZero) {
        for (auto& th : p.thrusters) th->lastForce = 0;
        p.thrusterForcesZero = true;
    }
    if (!p.userForces.empty()) p.lastClear = false;
    for (const auto& uf : p.userForces) addAt(F, T, uf.F, uf.r);
    s.torque = T;
    return weigh ? addWeight(p, F) : VECTOR3{};
}

VECTOR3 World::addWeight(VesselPhysics& p, const VECTOR3& F) {
    StepForces& s = p.last;
    p.lastClear = false;
    const VECTOR3 g = earth::gravity(p.pos, nonsphericalGravity());
    s.weight = tmul(p.R, g) * p.mass();
    s.total = F + s.weight;
    return g;
}

void World::airForces(VesselPhysics& p, double dt, VECTOR3& F, VECTOR3& T) {
    p.thrusterForcesZero = false;
    p.lastClear = false;
    StepForces& s = p.last;
    const AirState air = airState(p);

    // Thrusters: demand per resource first, so a nearly empty tank gives a part of a step's thrust.
    // The ones given a force are noted in list order, for the sum below: of a vessel's many
    // thrusters few fire at once. Every other one's force is 0, which no starved tank changes.
    std::vector<OrvexThruster*>& fired = p.firedThrusters;
    fired.clear();
    if (fired.capacity() < p.thrusters.size()) fired.reserve(p.thrusters.size());
    for (auto& th : p.thrusters) {
        th->lastForce = 0;
        const double lev = th->effectiveLevel();
        if (lev <= 0 || !th->resource) continue;
        const double isp = thrusterIsp(*th, air.atm.p);
        if (!(isp > 0)) continue;
        th->lastForce = lev * thrusterMax(*th, air.atm.p);
        fired.push_back(th.get());
        th->resource->flow += th->lastForce / (isp * std::max(th->resource->efficiency, 1e-9));
    }
    for (auto& r : p.propellants) {
        if (r->flow <= 0) continue;
        const double need = r->flow * dt;
        const double frac = need > r->mass() ? r->mass() / need : 1.0;
        if (frac < 1.0) {
            for (auto& th : p.thrusters)
                if (th->resource == r.get()) th->lastForce *= frac;
            r->flow *= frac;
        }
        r->setMass(std::max(0.0, r->mass() - r->flow * dt));
    }
    for (OrvexThruster* th : fired) {
        if (th->lastForce <= 0) continue;
        const VECTOR3 f = unit(th->dir) * th->lastForce;
        s.thrust += f;
        addAt(F, T, f, th->pos);
    }

    // Aerodynamics, in the air only.
    const VECTOR3 va = air.airVelVessel;
    if (air.atm.rho > 0 && air.airspeed > kStillAir_ms) {
        const double q = air.q;
        const VECTOR3 dragDir = va * (-1.0 / air.airspeed);
        VECTOR3 lift, drag;
        // Angle of attack, sideslip and viscosity are the same for every airfoil: worked out once,
        // and only when something uses them (a vessel without airfoils has no use for viscosity, one
        // without lift or weathervane moments none for the angles).
        double aoaValue = 0, slipValue = 0;
        bool haveAoa = false, haveSlip = false;
        auto aoa = [&] {
            if (!haveAoa) aoaValue = std::atan2(-va.y, va.z), haveAoa = true;
            return aoaValue;
        };
        auto slip = [&] {
            if (!haveSlip) slipValue = std::atan2(va.x, va.z), haveSlip = true;
            return slipValue;
        };
        const double mu = p.airfoils.empty() ? 0.0 : viscosity(air.atm.T);
        for (std::size_t i = 0; i < p.airfoils.size(); ++i) {
            const OrvexAirfoil af = *p.airfoils[i];  // the callback may edit the list
            const bool vert = af.align == LIFT_VERTICAL;
            const double angle = vert ? aoa() : slip();
            const double Re = air.atm.rho * air.airspeed * af.chord / mu;
            double cl = 0, cm = 0, cd = 0;
            if (af.ex)
                af.ex(p.vessel.iface, angle, air.mach, Re, af.context, &cl, &cm, &cd);
            else if (af.plain)
                af.plain(angle, air.mach, Re, &cl, &cm, &cd);
            // Lift normal to the airflow, in the airfoil's plane, on the side the flow comes from:
            // up for a positive angle of attack (flow from below), to port for a positive sideslip
            // (flow from starboard), so that lift cos(angle) and drag sin(angle) of a body-axis force
            // add back to that force.
            VECTOR3 ldir = vert ? _V(0, va.z, -va.y) : _V(-va.z, 0, va.x);
            ldir = unit(ldir);
            const VECTOR3 L = ldir * (q * af.area * cl);
            const VECTOR3 D = dragDir * (q * af.area * cd);
            lift += L;
            drag += D;
            addAt(F, T, L + D, af.ref);
            const double M = q * af.area * af.chord * cm;
            if (vert)
                T.x -= M;  // positive coefficient: nose up
            else
                T.y -= M;  // positive coefficient: nose to port, toward the lift
            if (cl != 0) s.hasLift = true;
        }
        if (p.airfoils.empty()) {
            if (p.liftFunc) {
                double cl = 0, cm = 0, cd = 0;
                p.liftFunc(aoa(), air.mach, 0.0, &cl, &cm, &cd);
                const VECTOR3 L = unit(_V(0, va.z, -va.y)) * (q * p.crossSections.y * cl);
                lift += L;
                addAt(F, T, L, VECTOR3{});
                if (cl != 0) s.hasLift = true;
            }
            // Plain drag per axis from the cross sections and the drag coefficients.
            const double cz = va.z >= 0 ? p.cw[0] : p.cw[1];
            const VECTOR3 Dp{-0.5 * air.atm.rho * std::abs(va.x) * va.x * p.cw[2] * p.crossSections.x,
                             -0.5 * air.atm.rho * std::abs(va.y) * va.y * p.cw[3] * p.crossSections.y,
                             -0.5 * air.atm.rho * std::abs(va.z) * va.z * cz * p.crossSections.z};
            drag += Dp;
            addAt(F, T, Dp, VECTOR3{});
            // Weathervane moments toward the airflow.
            T.x = addMoment(T.x, p.pitchMomentScale, q, -va.y, va.z, aoa);
            T.y = addMoment(T.y, p.yawMomentScale, q, va.x, va.z, slip);
        }
        for (auto& cs : p.ctrlSurfaces) {
            if (cs->area <= 0) continue;
            // The code names the surface's hinge axis and its lift acts across it: a surface hinged on
            // x (elevator, aileron) lifts along y, one hinged on y (rudder) along x, a positive rudder
            // level pushing the tail to port so that the nose turns to starboard.
            VECTOR3 axis;
            switch (cs->axis) {
                case AIRCTRL_AXIS_YPOS:
                    axis = _V(-1, 0, 0);
                    break;
                case AIRCTRL_AXIS_YNEG:
                    axis = _V(1, 0, 0);
                    break;
                case AIRCTRL_AXIS_XPOS:
                    axis = _V(0, 1, 0);
                    break;
                case AIRCTRL_AXIS_XNEG:
                    axis = _V(0, -1, 0);
                    break;
                default:
                    axis = cs->type == AIRCTRL_RUDDER ? _V(1, 0, 0) : _V(0, 1, 0);
                    break;
            }
            const VECTOR3 f = axis * (q * cs->area * cs->dCl * p.ctrlLevel[cs->type]);
            lift += f;
            addAt(F, T, f, cs->ref);
        }
        for (const DragElement& d : p.dragElements) {
            const double v = d.value ? *d.value : 0.0;
            if (v == 0) continue;
            const VECTOR3 f = dragDir * (q * d.factor * v);
            drag += f;
            addAt(F, T, f, d.ref);
        }
        // Rotational drag: opposes the rotation in proportion to the dynamic pressure.
        T -= _V(p.rotDrag.x * p.wStd.x, p.rotDrag.y * p.wStd.y, p.rotDrag.z * p.wStd.z) * q;
        // Forces are held over the frame, so a drag that would take more than the airspeed off a
        // light, high-drag body within it (a chute) would reverse the flow and grow without bound:
        // it is cut to the drag that brings the vessel to rest in the air.
        const double dragNorm = length(drag);
        const double stopping = dt > 0 ? p.mass() * air.airspeed / dt : dragNorm;
        if (dragNorm > stopping) {
            F -= drag * (1.0 - stopping / dragNorm);
            drag *= stopping / dragNorm;
        }
        s.lift = lift;
        s.drag = drag;
    }
}

void World::integrateLanded(VesselPhysics& p, double dt, const MATRIX3& P) {
    VECTOR3 F, T;
    // A vessel that stays reports no force; only one that lifts off needs its weight.
    gatherForces(p, dt, F, T, false);
    if (F.x == 0 && F.y == 0 && F.z == 0) {
        // No force but its weight: it stays (the lift-off test below cannot pass).
        p.placeLanded(P);
        p.last.total = VECTOR3{};
        return;
    }
    const VECTOR3 Fg = mul(p.R, F);
    const VECTOR3 up = unit(p.pos);
    const double weight = p.mass() * length(earth::gravity(p.pos, false));
    const double vertical = dotp(Fg, up);
    const double horizontal = length(Fg - up * vertical);
    if (vertical > weight ||
        (!p.touchdown.empty() && horizontal > p.muLng * (weight - vertical) + 1e-9 && horizontal > 0.0)) {
        const VECTOR3 g = addWeight(p, F);
        p.mode = VesselPhysics::Mode::Free;
        p.restTime = 0;
        p.surfMemo.valid = false;
        integrateFree(p, dt, F, T, g);
        return;
    }
    p.placeLanded(P);
    p.last.total = VECTOR3{};
}

void World::integrateFree(VesselPhysics& p, double dt, const VECTOR3& Fv, const VECTOR3& Tv,
                          const VECTOR3& gStart) {
    const bool j2 = nonsphericalGravity();
    // Propellant has already left for the frame: the mean mass of the frame carries the force.
    double flow = 0;
    for (const auto& r : p.propellants) flow += r->flow;
    const double m = p.mass() + 0.5 * flow * dt;
    const VECTOR3 I = inertia(p, m);
    const VECTOR3 Fglob = mul(p.R, Fv) / m;  // held over the frame
    p.arotMemo.valid = p.vrotMemo.valid = p.surfMemo.valid = false;

    // Contact phase when a touchdown point is near or below the ground. No point lies farther from
    // the centre than its reach times the attitude matrix's largest stretch (its Frobenius norm
    // bounds it), so a vessel whose centre stands higher than that reach, by a margin far past any
    // rounding, has every point above the contact height without a look at each one.
    double maxR2 = 0;
    for (const TOUCHDOWNVTX& t : p.touchdown) maxR2 = std::max(maxR2, dotp(t.pos, t.pos));
    const double vr = dotp(p.vel, unit(p.pos));
    const double contactHeight = 1.0 + std::max(0.0, -vr) * dt * 2;
    const MATRIX3& R = p.R;
    const double stretch =
        std::sqrt(R.m11 * R.m11 + R.m12 * R.m12 + R.m13 * R.m13 + R.m21 * R.m21 + R.m22 * R.m22 +
                  R.m23 * R.m23 + R.m31 * R.m31 + R.m32 * R.m32 + R.m33 * R.m33);
    const double centre = length(p.pos), reach = stretch * std::sqrt(maxR2);
    bool contact = false;
    if (!p.touchdown.empty() &&
        !(centre - reach - earth::kRadius > contactHeight + 1.0 + 1e-9 * (centre + reach))) {
        double minAlt = 1e30;
        for (const TOUCHDOWNVTX& t : p.touchdown)
            minAlt = std::min(minAlt, length(p.pos + mul(p.R, t.pos)) - earth::kRadius);
        contact = minAlt < contactHeight;
    }

    if (!contact) {
        p.groundContact = false;
        const int n = static_cast<int>(std::clamp(std::ceil(dt / 1.0), 1.0, 1e6));
        const double h = dt / n;
        for (int k = 0; k < n; ++k) {
            const VECTOR3 r0 = p.pos, v0 = p.vel;
            auto acc = [&](const VECTOR3& r) { return earth::gravity(r, j2) + Fglob; };
            // The first stage is at the place the vessel was weighed at.
            const VECTOR3 a1 = k == 0 ? gStart + Fglob : acc(r0);
            const VECTOR3 r2 = r0 + v0 * (h / 2), v2 = v0 + a1 * (h / 2);
            const VECTOR3 a2 = acc(r2);
            const VECTOR3 r3 = r0 + v2 * (h / 2), v3 = v0 + a2 * (h / 2);
            const VECTOR3 a3 = acc(r3);
            const VECTOR3 r4 = r0 + v3 * h, v4 = v0 + a3 * h;
            const VECTOR3 a4 = acc(r4);
            p.pos = r0 + (v0 + v2 * 2.0 + v3 * 2.0 + v4) * (h / 6);
            p.vel = v0 + (a1 + a2 * 2.0 + a3 * 2.0 + a4) * (h / 6);
            turn(p.R, p.wStd, I, Tv, h);
        }
        orthonormalise(p.R);
        return;
    }

    // Touchdown points: spring-damper normal forces, friction and brakes, in short sub-steps.
    //
    // A point's spring carries at most kMaxPointLoad times its share of the vessel's weight; past
    // that travel the vessel is in the ground itself, which pushes no harder and damps the motion at
    // least as a default point does. So a vessel put far below the ground rises out at a few metres
    // a second instead of meeting a force in proportion to its depth.
    constexpr double kMaxPointLoad = 20.0;
    constexpr double kMaxContactSteps = 2000.0;
    const double g0 = 9.80665;
    const double n3 = static_cast<double>(p.touchdown.size());
    const double defaultStiffness = m * g0 / (n3 * 0.05);
    auto criticalDamping = [&](double k) { return 2.0 * 0.9 * std::sqrt(k * m / n3); };
    const double pointLoadMax = kMaxPointLoad * m * g0 / n3;
    double kmax = 0, cmax = criticalDamping(defaultStiffness);
    for (const TOUCHDOWNVTX& t : p.touchdown) {
        const double k = t.stiffness > 0 ? t.stiffness : defaultStiffness;
        kmax = std::max(kmax, k);
        cmax = std::max(cmax, t.damping > 0 ? t.damping : criticalDamping(k));
    }
    // Sub-steps short against the stiffest spring and the strongest damper, in the vessel's motion
    // and in its turn about the points. When a long frame (time warp) would need more than
    // kMaxContactSteps, the springs, or the dampers, are softened to what that many resolve, so that
    // they cannot turn unstable.
    const double minI = std::min({I.x, I.y, I.z});
    const double lever = 1.0 + maxR2 * m / minI;
    const double forSprings = dt * std::sqrt(n3 * kmax / m * lever) / 0.25;
    const double forDampers = dt * n3 * cmax / m * lever / 0.5;
    auto softening = [&](double wanted) {
        return wanted <= kMaxContactSteps ? 1.0 : std::isfinite(wanted) ? kMaxContactSteps / wanted : 0.0;
    };
    const double softK = std::pow(softening(forSprings), 2), softC = softening(forDampers);
    const double wanted = std::ceil(std::max(forSprings, forDampers));
    const int n = static_cast<int>(
        std::clamp(std::isfinite(wanted) ? wanted : kMaxContactSteps, 1.0, kMaxContactSteps));
    auto stiffness = [&](const TOUCHDOWNVTX& t) {
        return (t.stiffness > 0 ? t.stiffness : defaultStiffness) * softK;
    };
    auto damping = [&](const TOUCHDOWNVTX& t) {
        return (t.damping > 0 ? t.damping
                              : criticalDamping(t.stiffness > 0 ? t.stiffness : defaultStiffness)) *
               softC;
    };
    const double groundDamping = criticalDamping(defaultStiffness) * softC;
    const double h = dt / n;
    const VECTOR3 wE = earth::rotationVector();
    bool allDown = true, anyDown = false;
    for (int k = 0; k < n; ++k) {
        VECTOR3 Fc, Tc;
        allDown = true;
        anyDown = false;
        const VECTOR3 fwd = mul(p.R, _V(0, 0, 1));
        for (std::size_t i = 0; i < p.touchdown.size(); ++i) {
            const TOUCHDOWNVTX& t = p.touchdown[i];
            const VECTOR3 rg = mul(p.R, t.pos);
            const VECTOR3 pg = p.pos + rg;
            const double dist = length(pg);
            const double depth = earth::kRadius - dist;
            if (depth <= 0) {
                allDown = false;
                continue;
            }
            anyDown = true;
            const VECTOR3 nrm = pg / dist;
            const VECTOR3 vp = p.vel + mul(p.R, crossp(p.wStd, t.pos)) - crossp(wE, pg);
            const double vn = dotp(vp, nrm);
            const double kk = stiffness(t);
            const double spring = kk * depth;
            const double c = spring > pointLoadMax ? std::max(damping(t), groundDamping) : damping(t);
            const double N = std::max(0.0, std::min(spring, pointLoadMax) - c * vn);
            VECTOR3 f = nrm * N;
            // Friction: each direction limited so that it cannot reverse the point's motion in a sub-step.
            VECTOR3 lng = fwd - nrm * dotp(fwd, nrm);
            if (length(lng) < 1e-6) lng = mul(p.R, _V(0, 1, 0)) - nrm * dotp(mul(p.R, _V(0, 1, 0)), nrm);
            lng = unit(lng);
            const VECTOR3 lat = crossp(nrm, lng);
            const double vl = dotp(vp, lng), vs = dotp(vp, lat);
            // Mass the point's friction acts on, rotation included, shared among the points; half
            // of it so that several points acting together cannot overshoot in one sub-step.
            const double mPt = 0.5 / (n3 * (1.0 / m + dotp(t.pos, t.pos) / minI));
            double brake = 0;
            if (i == 1) brake = p.brakeLevel[0] * p.maxWheelbrake * 0.5;
            if (i == 2) brake = p.brakeLevel[1] * p.maxWheelbrake * 0.5;
            const double muL = t.mu_lng > 0 ? t.mu_lng : p.muLng;
            const double muS = t.mu > 0 ? t.mu : p.muLat;
            const double fl = std::min(muL * N + std::min(brake, 3.0 * N), mPt * std::abs(vl) / h);
            const double fs = std::min(muS * N, mPt * std::abs(vs) / h);
            f -= lng * std::copysign(fl, vl) + lat * std::copysign(fs, vs);
            Fc += f;
            Tc += crossp(t.pos, tmul(p.R, f));
        }
        const VECTOR3 a = (k == 0 ? gStart : earth::gravity(p.pos, j2)) + Fglob + Fc / m;
        p.vel += a * h;
        p.pos += p.vel * h;
        turn(p.R, p.wStd, I, Tv + Tc, h);
    }
    orthonormalise(p.R);
    p.groundContact = anyDown;

    // At rest on every touchdown point for a while: hold the vessel landed where it stands.
    const VECTOR3 vRel = p.vel - crossp(wE, p.pos);
    const VECTOR3 wRel = p.wStd - tmul(p.R, wE);
    const bool quiet = allDown && length(vRel) < 0.05 && length(wRel) < 2e-3 && length(Fv) < 0.05 * m * g0;
    p.restTime = quiet ? p.restTime + dt : 0.0;
    if (p.restTime >= 0.5 && p.touchdown.size() >= 3) {
        double ln, la, hd;
        p.surfacePose(ln, la, hd);
        p.setLanded(ln, la, hd);
    }
}

}  // namespace orvex::host::physics
