// One vessel's mass properties, force definitions, attachments and rigid-body state.
//
// State of a root vessel (one not hanging on a parent) is either landed (planet-fixed longitude,
// latitude and heading; the touchdown points on the ground) or free (global position, velocity,
// attitude and angular velocity, integrated by World). A child is carried rigidly by its parent.
#pragma once

#include <orvex/physics.h>
#include <orvex/records.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/earth.h"

namespace orvex::host {
class HostVessel;
}
namespace orvex::host::physics {
class VesselPhysics;
class World;
}  // namespace orvex::host::physics

struct OrvexPropellant {
    orvex::host::physics::VesselPhysics* owner = nullptr;
    double efficiency = 1;
    double flow = 0;  //!< [kg/s] of the last step

    double mass() const { return mass_; }        //!< [kg]
    double maxMass() const { return maxMass_; }  //!< [kg]
    //! Through these only, so the owner's propellant totals follow every change.
    void setMass(double m);
    void setMaxMass(double m);

  private:
    double maxMass_ = 0;
    double mass_ = 0;
};

struct OrvexThruster {
    orvex::host::physics::VesselPhysics* owner = nullptr;
    VECTOR3 pos;            //!< [m] vessel frame
    VECTOR3 dir{0, 0, 1};   //!< unit direction of the force
    double max0 = 0;        //!< [N] vacuum thrust at level 1
    double isp0 = 0;        //!< [m/s] vacuum
    double ispRef = 0;      //!< [m/s] at pRef
    double pRef = 101.4e3;  //!< [Pa]
    OrvexPropellant* resource = nullptr;
    double input = 0;      //!< from the control inputs of the standard groups it is in
    double lastForce = 0;  //!< [N] magnitude given in the last step (0 when starved)

    std::vector<OrvexThrusterGroup*> groups;  //!< the groups it is in (kept by the owner)

    double level() const { return level_; }  //!< set by the vessel, 0..1
    //! Through this only, so each group it is in sees every change (OrvexThrusterGroup::given).
    void setLevel(double level);
    double effectiveLevel() const { return std::clamp(level_ + input, 0.0, 1.0); }

  private:
    double level_ = 0;
};

struct OrvexThrusterGroup {
    THGROUP_TYPE type = THGROUP_USER;
    std::vector<OrvexThruster*> thrusters;
    //! The level last set for the whole group, valid until a level of one of its thrusters changes:
    //! while valid, every thruster of the group has it, so setting it again changes nothing. Modules
    //! set their groups every frame, mostly to the level they had.
    struct Given {
        bool valid = false;
        double level = 0;
    } given;
};

struct OrvexAirfoil {
    AIRFOIL_ORIENTATION align = LIFT_VERTICAL;
    VECTOR3 ref;
    AirfoilCoeffFunc plain = nullptr;
    AirfoilCoeffFuncEx ex = nullptr;
    void* context = nullptr;
    double chord = 1, area = 1, aspect = 1;
};

struct OrvexControlSurface {
    AIRCTRL_TYPE type = AIRCTRL_ELEVATOR;
    double area = 0, dCl = 0;
    VECTOR3 ref;
    int axis = AIRCTRL_AXIS_AUTO;
    double delay = 0;
    UINT anim = static_cast<UINT>(-1);
};

struct OrvexAttachment {
    orvex::host::physics::VesselPhysics* owner = nullptr;
    bool toparent = false;
    VECTOR3 pos, dir{0, 0, 1}, rot{0, 1, 0};
    std::string id;
    bool loose = false;
    OrvexAttachment* peer = nullptr;  //!< the point at the other end, or null
    //! On a parent's point: where the child it carries sits in the parent's frame, as worked out from
    //! the two points. Valid until either point moves (moved()) or the point takes another child.
    struct Carried {
        bool valid = false;
        MATRIX3 R;       //!< child -> parent frame
        VECTOR3 offset;  //!< [m] child origin, parent frame
    } carried;

    //! Every change of pos, dir or rot is followed by this, so the child's place is worked out anew.
    void moved() {
        carried.valid = false;
        if (peer) peer->carried.valid = false;
    }
};

namespace orvex::host::physics {

//! Whether two values are the same bit for bit (so a result worked out from one holds for the
//! other exactly: unlike ==, it tells 0 from -0).
inline bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool sameBits(const VECTOR3& a, const VECTOR3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

//! A zero for a finite x and NaN for any other: a sum of these is a zero exactly when every term is
//! finite, a test of many numbers without a branch for each.
inline double zeroIfFinite(double x) {
    return x * 0.0;
}

struct DragElement {
    const double* value = nullptr;
    double factor = 0;
    VECTOR3 ref;
};

//! Forces and environment of the last step, in vessel axes.
struct StepForces {
    VECTOR3 lift, drag, weight, thrust, total, torque;
    bool hasLift = false;
};

class VesselPhysics {
  public:
    VesselPhysics(World& world, HostVessel& vessel);
    ~VesselPhysics();

    World& world;
    HostVessel& vessel;

    // ---- mass and shape ----
    double emptyMass = 1000.0;
    bool emptyMassSet = false;
    double size = 1.0;
    VECTOR3 pmi{1, 1, 1};
    VECTOR3 crossSections{1, 1, 1};
    double cw[4] = {0.2, 0.2, 0.2, 0.2};  // z+, z-, x, y
    VECTOR3 rotDrag{0, 0, 0};
    double pitchMomentScale = 0, yawMomentScale = 0, bankMomentScale = 0, trimScale = 0;
    double gravityGradientDamping = 0;
    AirfoilCoeffFunc liftFunc = nullptr;
    double cogElev = 0;

    // Inline, as the host and the modules ask for them many times a frame.
    double mass() const { return std::max(emptyMass + propellantMass(), 1e-3); }
    double propellantMass() const { return propellantTotals().mass; }
    //! Whether every propellant mass and capacity is finite.
    bool propellantsFinite() const { return propellantTotals().finite; }
    //! The sum of the propellant masses (in list order) and their finiteness, as last worked out: the
    //! mass is asked for many times a frame and changes at most once. Every change of a resource's
    //! mass or capacity and of the list clears it (propellantsChanged).
    struct PropellantTotals {
        bool valid = false;
        bool finite = true;
        double mass = 0;  //!< [kg]
    };
    void propellantsChanged() { propellantTotals_.valid = false; }

    // ---- definitions (records owned here; handles are their addresses) ----
    std::vector<std::unique_ptr<OrvexPropellant>> propellants;
    OrvexPropellant* defaultPropellant = nullptr;
    std::vector<std::unique_ptr<OrvexThruster>> thrusters;
    //! Every thruster's lastForce is 0 and only the air pass sets one again (a new thruster starts at
    //! 0): a vessel standing without thrust zeroes them once, not every frame.
    bool thrusterForcesZero = false;
    //! The thrusters the air pass gives a force, in list order: filled and read within the pass (kept
    //! between passes so that a frame allocates nothing).
    std::vector<OrvexThruster*> firedThrusters;
    std::vector<std::unique_ptr<OrvexThrusterGroup>> groups;
    OrvexThrusterGroup* standardGroup[THGROUP_STANDARD_COUNT] = {};
    double manualLevel[THGROUP_STANDARD_COUNT] = {};
    int attitudeMode = RCS_ROT;
    std::vector<std::unique_ptr<OrvexAirfoil>> airfoils;
    std::vector<std::unique_ptr<OrvexControlSurface>> ctrlSurfaces;
    double ctrlTarget[AIRCTRL_COUNT] = {};
    double ctrlLevel[AIRCTRL_COUNT] = {};
    //! Every level sits at its target as the frame's pass leaves it (bit for bit): set by that pass,
    //! cleared by each new target, so a vessel whose surfaces rest skips the pass.
    bool ctrlSettled = false;
    std::vector<DragElement> dragElements;
    std::vector<TOUCHDOWNVTX> touchdown;
    double muLng = 0.1, muLat = 3.0;
    double maxWheelbrake = 0;
    double brakeLevel[2] = {};
    std::vector<std::unique_ptr<OrvexAttachment>> attachments;
    //! The own points that carry a child (World::attach and detach keep it): each frame moves the
    //! children through these, not through every point of the vessel.
    std::vector<OrvexAttachment*> carrying;

    //! The atmosphere at the altitude it was last worked out for: thrusters, air forces and the
    //! vessel's queries ask for it many times a frame at one altitude.
    struct AtmosphereMemo {
        bool valid = false;
        double altitude_m = 0;
        ATMPARAM atm{};
    };
    mutable AtmosphereMemo atmosphereMemo;
    //! The horizon axes at the position and planet rotation they were last worked out for: attitude,
    //! horizon and airspeed queries ask for them several times a frame at one state.
    struct HorizonMemo {
        bool valid = false;
        VECTOR3 pos;             //!< [m] global
        double planetAngle = 0;  //!< [rad] the planet rotation, which alone decides its matrix
        MATRIX3 axes;            //!< columns east, up, north, global frame
    };
    mutable HorizonMemo horizonMemo;

    //! Where each lookup below found its records, by handle: a vessel asks for its thrusters and
    //! groups by handle many times a frame. Checked at every use, so it needs no upkeep.
    struct LookupCache {
        static constexpr std::size_t kSlots = 64;
        std::uint32_t slot[kSlots] = {};
    };
    OrvexPropellant* propellant(PROPELLANT_HANDLE h) const {
        return findRecord(propellants, h, lookupCache.propellant);
    }
    OrvexThruster* thruster(THRUSTER_HANDLE h) const {
        return findRecord(thrusters, h, lookupCache.thruster);
    }
    OrvexThrusterGroup* group(THGROUP_HANDLE h) const { return findRecord(groups, h, lookupCache.group); }
    OrvexAirfoil* airfoil(AIRFOILHANDLE h) const { return findRecord(airfoils, h, lookupCache.airfoil); }
    OrvexAttachment* attachment(ATTACHMENTHANDLE h) const {
        return findRecord(attachments, h, lookupCache.attachment);
    }
    struct LookupCaches {
        LookupCache propellant, thruster, group, airfoil, attachment;
    };
    mutable LookupCaches lookupCache;
    void deleteThruster(OrvexThruster* th);
    void deleteGroup(OrvexThrusterGroup* g, bool withThrusters);
    void refreshInputs();  //!< thruster input levels from the manual group levels

    // ---- state ----
    enum class Mode { Free, Landed };
    Mode mode = Mode::Landed;
    VECTOR3 pos, vel;        //!< [m], [m/s] global
    MATRIX3 R = identity();  //!< vessel -> global
    VECTOR3 wStd;            //!< [rad/s] vessel axes, crossp convention (see vessel.h for the API sign)
    double lng = 0, lat = 0, hdg = 0;  //!< landed placement [rad]
    bool groundContact = false;
    double restTime = 0;                    //!< [s] spent at rest on the ground while free
    OrvexAttachment* parentLink = nullptr;  //!< own toparent point that holds this vessel, or null
    //! Motion state as a frame began: put back (and the vessel no longer moved) when the frame
    //! leaves its state non-finite or past the limits, so no NaN reaches the rest of the host.
    struct Motion {
        Mode mode = Mode::Landed;
        VECTOR3 pos, vel, wStd;
        MATRIX3 R = identity();
        double lng = 0, lat = 0, hdg = 0;
    } lastGood;
    bool stateLost = false;  //!< its state left the limits: the run failed, the vessel stands at lastGood

    VesselPhysics* parent() const {
        return parentLink && parentLink->peer ? parentLink->peer->owner : nullptr;
    }
    VesselPhysics* root();
    bool landed() const;  //!< this vessel or the root it hangs on

    // Per-step force inputs and results.
    struct PointForce {
        VECTOR3 F, r;
    };
    std::vector<PointForce> userForces;
    StepForces last;
    //! last is StepForces{} and every propellant's flow +0: a frame that adds no force (a vessel
    //! standing still) need not clear them again.
    bool lastClear = true;

    //! Puts the vessel landed at a planet-fixed place (touchdown points on the ground).
    void setLanded(double lng, double lat, double hdg);
    void setFree(const VECTOR3& pos, const VECTOR3& vel, const MATRIX3& R, const VECTOR3& wStd);
    //! Pose of a landed vessel from its placement at the planet's current rotation (P, the world's
    //! planetMatrix, when the caller has it at hand).
    void placeLanded();
    void placeLanded(const MATRIX3& P);
    //! The planet-frame pose placeLanded works out, and what it was worked out from: it holds, bit
    //! for bit, while the place and the first three touchdown points stay the same, so a vessel
    //! that stands still only turns it with the planet.
    struct LandedPose {
        bool valid = false;
        double lng = 0, lat = 0, hdg = 0;
        std::size_t points = 0;  //!< touchdown points given, up to 3 (the ones the pose depends on)
        VECTOR3 point[3];
        MATRIX3 R;    //!< vessel -> planet frame
        VECTOR3 pos;  //!< [m] planet frame
    } landedPose;
    //! Height of the origin above the touchdown-point plane, and the plane's up normal (vessel frame).
    double touchdownHeight(VECTOR3& up) const;
    //! Heading, longitude and latitude the current pose implies.
    void surfacePose(double& lng, double& lat, double& hdg) const;

    // ---- scenario memory: values as last read, written back unchanged while the state is ----
    struct Memo {
        bool valid = false;
        VECTOR3 state, text;
    };
    Memo arotMemo, vrotMemo, surfMemo;               // surfMemo: (lng, lat, hdg) in rad / deg
    std::vector<std::pair<double, double>> prpMemo;  //!< per resource: (mass, level text)
    struct PendingLink {
        int ownIndex = -1, parentIndex = -1;
        std::string parent;
    };
    std::vector<PendingLink> pendingLinks;
    //! Thruster levels (index, level) of the scenario that no thruster has taken yet. A vessel may make
    //! thrusters after its block is read (in its post-creation or first pre-step): each level goes to
    //! the thruster of its index at the end of the block or as that thruster is made; the host drops
    //! (and logs) what is left after the vessel's first frame.
    std::vector<std::pair<DWORD, double>> pendingThrusterLevels;
    //! Gives the pending level of that index, if any, to the thruster there.
    void takePendingThrusterLevel(std::size_t index);
    // Values of the default-state lines of the block being read, in their text units.
    struct Parsed {
        bool rpos = false, arot = false, vrot = false, pos = false, hdg = false;
        VECTOR3 arotDeg, vrotDeg;
        double lngDeg = 0, latDeg = 0, hdgDeg = 0;
        std::vector<std::pair<DWORD, double>> fuel;  //!< resource index, level
    } parsed;

  private:
    // A slot of the cache is where the record of that handle was last found; a slot that no longer
    // holds it (the list changed, or two handles share the slot) sends the lookup through the list.
    // The handle is only compared, never read, so a stale one finds nothing (or the record that now
    // has its address, as the list itself would).
    template <class T, class H>
    static T* findRecord(const std::vector<std::unique_ptr<T>>& list, H h, LookupCache& cache) {
        const void* p = static_cast<const void*>(h);
        if (!p) return nullptr;
        const auto key = reinterpret_cast<std::uintptr_t>(p);
        std::uint32_t& slot = cache.slot[(key >> 4 ^ key >> 9) % LookupCache::kSlots];
        if (slot < list.size() && list[slot].get() == p) return list[slot].get();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == p) {
                slot = static_cast<std::uint32_t>(i);
                return list[i].get();
            }
        return nullptr;
    }
    const PropellantTotals& propellantTotals() const {
        if (!propellantTotals_.valid) sumPropellants();
        return propellantTotals_;
    }
    void sumPropellants() const;
    mutable PropellantTotals propellantTotals_;
};

}  // namespace orvex::host::physics

inline void OrvexPropellant::setMass(double m) {
    mass_ = m;
    if (owner) owner->propellantsChanged();
}
inline void OrvexPropellant::setMaxMass(double m) {
    maxMass_ = m;
    if (owner) owner->propellantsChanged();
}
inline void OrvexThruster::setLevel(double level) {
    if (orvex::host::physics::sameBits(level_, level)) return;
    level_ = level;
    for (OrvexThrusterGroup* g : groups) g->given.valid = false;
}

namespace orvex::host::physics {

//! The air around a vessel now.
struct AirState {
    double altitude = 0;  //!< [m]
    ATMPARAM atm;
    double soundSpeed = 0;  //!< [m/s]
    VECTOR3 airVelGlobal;   //!< [m/s] vessel velocity relative to the air, global frame
    VECTOR3 airVelVessel;   //!< the same in vessel axes
    double airspeed = 0;
    double mach = 0;
    double q = 0;  //!< [Pa] dynamic pressure
};
AirState airState(const VesselPhysics& p);
//! The vessel's velocity relative to the air, which turns with the planet (global frame).
inline VECTOR3 airVelocity(const VesselPhysics& p) {
    return p.vel - crossp(earth::rotationVector(), p.pos);
}
//! The atmosphere at a new altitude of the vessel, into its memo.
const ATMPARAM& atmosphereAtNewAltitude(const VesselPhysics& p, double altitude_m);
//! The atmosphere at the vessel's altitude (the part of airState that thrust needs); inline, as
//! thrust and the queries ask for it many times a frame at one altitude.
inline const ATMPARAM& atmosphereAt(const VesselPhysics& p) {
    const double altitude = length(p.pos) - earth::kRadius;
    const VesselPhysics::AtmosphereMemo& memo = p.atmosphereMemo;
    if (memo.valid && sameBits(memo.altitude_m, altitude)) return memo.atm;
    return atmosphereAtNewAltitude(p, altitude);
}

//! Euler angles (a, b, c) [rad] of the status record: vessel -> global = Rx(a) Ry(b) Rz(c).
VECTOR3 eulerAngles(const MATRIX3& R);
MATRIX3 eulerMatrix(const VECTOR3& arot);

//! torque + scale * q * sin(angle()), bit for bit, where angle() gives atan2(y, x). With a zero scale
//! and finite q, y and x the product is a zero whose sign the factors' signs give (the sine has the
//! sign of the angle, atan2 the sign of y), so the angle and its sine are not worked out: a vessel
//! without a weathervane moment needs neither.
template <class Angle>
double addMoment(double torque, double scale, double q, double y, double x, Angle&& angle) {
    if (!(scale == 0 && std::isfinite(q) && std::isfinite(y) && std::isfinite(x)))
        return torque + scale * q * std::sin(angle());
    if (torque != 0) return torque;
    const bool negative = (std::signbit(scale) != std::signbit(q)) != std::signbit(y);
    return std::signbit(torque) && negative ? -0.0 : 0.0;
}

//! Isp [m/s] of a thruster at an ambient pressure (linear in pressure, never below 0).
inline double thrusterIsp(const OrvexThruster& th, double p) {
    if (!(th.isp0 > 0)) return 0.0;
    if (!(th.ispRef > 0) || !(th.pRef > 0)) return th.isp0;
    return std::max(0.0, th.isp0 - (th.isp0 - th.ispRef) * p / th.pRef);
}
//! Thrust [N] at level 1 and an ambient pressure; 0 for a thruster without a vacuum Isp.
inline double thrusterMax(const OrvexThruster& th, double p) {
    if (!(th.isp0 > 0) || !(th.max0 > 0)) return 0.0;
    return th.max0 * thrusterIsp(th, p) / th.isp0;
}

}  // namespace orvex::host::physics
