// Flight environment and vessel dynamics of the headless host.
//
// The core creates one World per host and calls it at these points:
//   attachVessel        when a vessel record is created, before its constructor runs: creates the
//                       vessel's VesselPhysics and stores it in HostVessel::physics (World owns it)
//   detachVessel        just before a vessel record is destroyed: deletes HostVessel::physics
//   afterScenarioLoaded once every scenario vessel exists and has read its state, before any
//                       clbkPostCreation (attachment links named in the scenario are made here)
//   integrate           once per frame, between every vessel's clbkPreStep and clbkPostStep
//   writeDefaultState / parseDefaultStateLine / applyDefaultState  the host's own scenario keys
//
// Integration of a frame: control-surface levels move toward their targets; each free root vessel
// gathers its forces once (thrusters at the ambient pressure, airfoils, control surfaces, drag
// elements, plain drag, the vessel's AddForce calls) and is integrated under them and gravity
// (point mass + J2) by RK4 in sub-steps of at most 1 s, or, near the ground, by short sub-steps
// with the touchdown-point contact forces; landed roots are re-placed at their planet-fixed spot
// (and lift off when the other forces exceed their weight); children then follow their parents.
#pragma once

#include <orvex/records.h>
#include <orvex/scenario_numbers.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/object.h"

namespace orvex::host {
class Host;
class HostVessel;
}  // namespace orvex::host

namespace orvex::host::physics {

class VesselPhysics;

//! Accepted default-state values, in the units of their scenario lines (docs/default-state.md). A line
//! outside them fails the load; a vessel whose state leaves them fails the run; a save that would
//! hold such a value fails. Far beyond any flight the host models: a velocity or rotation rate far
//! past them turns the state into NaN within a frame.
namespace limits {
inline constexpr NumberRange kPosition_m{-1e12, 1e12};  //!< RPOS, each component (about 7 AU)
inline constexpr NumberRange kVelocity_ms{-1e5, 1e5};   //!< RVEL, each component
inline constexpr NumberRange kAngle_deg{-360, 360};     //!< AROT, HEADING, the longitude of POS
inline constexpr NumberRange kLatitude_deg{-90, 90};
inline constexpr NumberRange kRate_degs{-3600, 3600};  //!< VROT, each component (10 turns a second)
inline constexpr NumberRange kLevel{0, 1};             //!< PRPLEVEL, THLEVEL
}  // namespace limits

//! A celestial body as an OBJHANDLE.
struct CelestialBody : OrvexObject {
    CelestialBody(std::string n, int objType, double m, double r)
        : OrvexObject(Kind::Body, std::move(n)), type(objType), mass(m), radius(r) {}
    int type;       //!< OBJTP_STAR or OBJTP_PLANET
    double mass;    //!< [kg]
    double radius;  //!< [m]
};

class World {
  public:
    explicit World(Host& host);
    ~World();

    void attachVessel(HostVessel& vessel);
    void detachVessel(HostVessel& vessel);
    void afterScenarioLoaded();
    void integrate(double simt, double dt);

    //! Writes the host's default state lines of a vessel (status, position, attitude, propellant ...).
    void writeDefaultState(HostVessel& vessel, FILEHANDLE scn);
    //! Takes one default-state line into status (and the vessel's pending links); false when unknown.
    bool parseDefaultStateLine(HostVessel& vessel, const char* line, VESSELSTATUS2& status);
    //! Applies the state collected by parseDefaultStateLine at the end of the vessel's block.
    void applyDefaultState(HostVessel& vessel, const VESSELSTATUS2& status);
    //! What in the vessel's state is non-finite or outside the limits (so its default-state lines
    //! would not load again); empty when nothing is.
    std::string stateFault(const HostVessel& vessel) const;

    // ---- services for the vessel interface and the oapi functions ----
    Host& host() { return host_; }
    CelestialBody& earth() { return *earth_; }
    CelestialBody& sun() { return *sun_; }
    //! The bodies in index order (Sun, Earth); registers them with the host on first use.
    const std::vector<CelestialBody*>& bodies();
    CelestialBody* body(OBJHANDLE h);  //!< null when h is no body of this world
    //! Earth's rotation angle at the time of the vessels' states (Host::stateT: the last frame's end
    //! during a pre-step), and its planet -> global matrix. Both are worked out once per clock reading
    //! (every vessel of a frame asks for them) and given back unchanged until the clock or the start
    //! date moves.
    double planetAngle() const;
    const MATRIX3& planetMatrix() const;
    VECTOR3 sunPosition() const;
    bool nonsphericalGravity() const;

    //! Applies a status record to a vessel (free or landed, propellant levels).
    void setState(VesselPhysics& p, const VESSELSTATUS2& status);
    void getState(const VesselPhysics& p, VESSELSTATUS2& status) const;

    bool attach(VesselPhysics& parent, OrvexAttachment* point, VesselPhysics& child,
                OrvexAttachment* childPoint);
    bool detach(VesselPhysics& parent, OrvexAttachment* point, double vel);
    //! Brings every child of p (recursively) to its carried pose and velocity.
    void updateChildren(VesselPhysics& p);

    // ---- hooks for the other host parts ----
    //! Called after ShiftCG moved the physics definitions by -shift, so that vessel-frame
    //! definitions owned elsewhere (meshes, camera) can move by -shift too.
    std::function<void(HostVessel&, const VECTOR3& shift)> onShiftCG;
    //! Called every step for each control surface with an animation: (vessel, animation, state 0..1).
    std::function<void(HostVessel&, UINT anim, double state)> onControlSurfaceAnimation;

    //! Number of vessels the last frame integrated.
    std::size_t lastIntegrated() const { return lastIntegrated_; }

  private:
    //! gStart: the gravitational acceleration at the vessel's place as the frame begins (addWeight's).
    void integrateFree(VesselPhysics& p, double dt, const VECTOR3& F, const VECTOR3& T,
                       const VECTOR3& gStart);
    //! P: the planet matrix of the frame.
    void integrateLanded(VesselPhysics& p, double dt, const MATRIX3& P);
    //! The forces of the frame into F and T (vessel frame) and p.last; with weigh, also the weight and
    //! the total force (addWeight), and then gives the gravitational acceleration at the vessel
    //! [m/s^2], global (zero without weigh).
    VECTOR3 gatherForces(VesselPhysics& p, double dt, VECTOR3& F, VECTOR3& T, bool weigh = true);
    //! The weight at the vessel's place and p.last's total of F and it; gives the gravitational
    //! acceleration there (global), which the frame's integration starts from.
    VECTOR3 addWeight(VesselPhysics& p, const VECTOR3& F);
    //! The part of gatherForces that depends on the air: thrust at the ambient pressure, aerodynamics.
    void airForces(VesselPhysics& p, double dt, VECTOR3& F, VECTOR3& T);
    void ensureBodies();
    //! Flight-state and control-input methods of the vessels' script objects (once, at the first vessel).
    void registerScriptMethods();

    //! The planet's rotation at one clock reading (simT and start MJD, compared bit for bit).
    struct PlanetRotation {
        bool valid = false;
        double simT = 0, startMJD = 0;
        double angle = 0;
        MATRIX3 matrix;
    };
    const PlanetRotation& planetRotation() const;

    Host& host_;
    mutable PlanetRotation planet_;
    //! The vessels of the frame being integrated (kept between frames so a frame allocates nothing).
    std::vector<HostVessel*> frameVessels_;
    std::unique_ptr<CelestialBody> sun_, earth_;
    std::vector<CelestialBody*> bodies_;
    bool registered_ = false;
    bool scriptMethods_ = false;
    std::size_t lastIntegrated_ = 0;
};

}  // namespace orvex::host::physics
