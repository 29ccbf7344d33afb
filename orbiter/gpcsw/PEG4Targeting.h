// Targeting of a burn by an aim point and a flight-path condition: the vehicle shall reach the radius
// planet radius + HT at the angle θ downrange of its position at ignition, in its present orbit plane,
// with a radial velocity there of C1 + C2 × horizontal velocity.
//
// An impulsive conic solution (SolvePEG4Conic) gives a first ΔV; the finite burn and the coast to the
// target are then propagated numerically, the in-plane miss at the target is added to the aim point and
// the solution repeated until the miss is under 1000 ft. The work is spread over frames: one Iterate call
// propagates 40 s of trajectory (800 steps of 0.05 s) or makes one conic solution.
//
// Frame: the owner's (planet-centred, left-handed, y along the axis), the frame of the state vectors it
// passes in; the propagator's time origin is the time of ignition.
//
// Failures (state FAILED, zero ΔV, a log line): a non-positive or non-finite acceleration, an orbit
// plane that the TIG state does not define, a flight-path condition that the conic cannot meet (no real
// root, no forward horizontal velocity, an open orbit), a burn that does not end within the propagated
// span, and more than MAX_SOLVES solutions without the miss closing.
#pragma once

#include <orvex/types.h>

#include "gpcsw/StateVectorPropagator.h"

//! Impulsive ΔV [m/s] at the state (r, v) that reaches the point q at the angle θ [rad] downrange with
//! radial velocity C1 [m/s] + C2 × horizontal velocity. Also the coast time [s] from r to q on the new
//! orbit. The zero vector, timeOfFlight untouched and solved false, when no elliptic solution exists.
VECTOR3 SolvePEG4Conic(double C1, double C2, double theta, const VECTOR3& r, const VECTOR3& v,
                       const VECTOR3& q, double mu, double& timeOfFlight, bool* solved = nullptr);

class PEG4Targeting {
  public:
    enum State { SOLVING = 0, CHECKING_MISS = 1, CONVERGED = 2, FAILED = 3 };

    static constexpr double PROPAGATOR_STEP = 0.05;     //!< [s]
    static constexpr int PROPAGATOR_STEPS = 800;        //!< per Iterate call: 40 s of trajectory
    static constexpr double PROPAGATOR_HORIZON = 7200;  //!< [s]
    static constexpr double FRAME_SPAN = PROPAGATOR_STEP * PROPAGATOR_STEPS;  //!< [s]
    static constexpr double MISS_TOLERANCE = 304.8000000012192;               //!< [m] 1000 ft
    static constexpr int MAX_SOLVES = 20;
    //! No wait is longer than the propagator's horizon: beyond it nothing more is integrated.
    static constexpr int MAX_WAIT = static_cast<int>(PROPAGATOR_HORIZON / FRAME_SPAN) + 1;

    PEG4Targeting();

    //! planetMass [kg], planetRadius [m]; J2 0 for spherical gravity.
    void SetPlanet(double planetMass, double planetRadius, double J2);
    //! C1 [m/s], C2, HT [m], θ [rad]; TIG position [m] and velocity [m/s]; acceleration [m/s²] thrust /
    //! mass. Restarts from scratch.
    void Start(double C1, double C2, double HT, double theta, const VECTOR3& position,
               const VECTOR3& velocity, double acceleration);
    //! One frame's work; true when the targeting has ended (converged or failed).
    bool Iterate();
    bool Converged() const { return state_ == CONVERGED; }
    //! [m/s] owner's frame; zero after a failure.
    VECTOR3 GetDeltaV() const { return deltaV_; }

    State GetState() const { return state_; }
    int GetSolveCount() const { return solveCount_; }
    int GetWaitCount() const { return waitCount_; }
    double GetBurnDuration() const { return burnDuration_; }
    double GetTimeOfFlight() const { return timeOfFlight_; }
    const VECTOR3& GetTarget() const { return target_; }
    const VECTOR3& GetMissOffset() const { return missOffset_; }

  private:
    void Solve();
    //! Ends the targeting as failed, with a log line naming the reason.
    void Fail(const char* reason);
    //! 1 + whole 40-s spans of a time, bounded by the horizon.
    static int WaitFrames(double time);

    int waitCount_ = 0;
    StateVectorPropagator propagator_;
    double planetMass_ = 0.0;    //!< [kg]
    double planetRadius_ = 0.0;  //!< [m]
    double mu_ = 0.0;            //!< [m³/s²]
    OMSBurnPropagator burn_;
    double acceleration_ = 0.0;  //!< [m/s²]
    int solveCount_ = 0;
    State state_ = FAILED;
    double C1_ = 0.0;     //!< [m/s]
    double C2_ = 0.0;     //!< dimensionless
    double theta_ = 0.0;  //!< [rad]
    VECTOR3 tigPosition_{};
    VECTOR3 tigVelocity_{};
    VECTOR3 workingPosition_{};  //!< TIG state, later the modelled cut-off state
    VECTOR3 workingVelocity_{};
    VECTOR3 target_{};
    VECTOR3 normal_{};           //!< r̂ × v̂ of the working state, not normalised again
    double timeOfFlight_ = 0.0;  //!< [s] working state to target, last Solve
    double burnDuration_ = 0.0;  //!< [s]
    VECTOR3 missOffset_{};       //!< [m]
    VECTOR3 deltaV_{};           //!< [m/s] accumulated
};
