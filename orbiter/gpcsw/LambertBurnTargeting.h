// Two-impulse transfer targeting: the velocity at r1 that reaches r2 a given time later.
//
// SolveLambertProblem is a two-body universal-variable solution by bisection, elliptic
// single-revolution arcs only. LambertBurnTargeting corrects it for J2: it propagates the coast from
// r1 with the Lambert velocity, moves the aim point by the miss and solves again, until the coast
// ends within 250 ft of r2. The propagation is spread over frames (at most 80 s of coast per Step).
// Its steps are cut so that the coast ends exactly at the transfer time, and the miss is taken from
// the integrated state there: a conic from a node would add the Kepler solution's error of the conic
// answers, which reaches hundreds of metres, to a miss that must close to 250 ft.
//
// Frame: the owner's, planet-centred and left-handed like the host's, y along the planet's axis (the
// frame of StateVectorPropagator). Metres, seconds.
#pragma once

#include <orvex/types.h>

#include "gpcsw/StateVectorPropagator.h"

//! Velocities v1 at r1 and v2 at r2 of the transfer that takes transferTime [s]; it goes the long way
//! (more than half a revolution) when transferTime is above half of period [s] (a period that is not
//! positive and finite never chooses the long way). mu [m^3/s^2]. True when it converged within 50
//! iterations. False, with zero velocities, for an unreachable transfer (one that needs a hyperbolic
//! or multi-revolution arc), for r1 and r2 on one line through the centre (no transfer plane), and
//! for a transfer time or mu that is not positive.
bool SolveLambertProblem(const VECTOR3& r1, const VECTOR3& r2, double transferTime, double period, double mu,
                         VECTOR3& v1, VECTOR3& v2);

class LambertBurnTargeting {
  public:
    enum State { RUNNING = 0, CONVERGED = 1, FAILED = 2 };

    static constexpr double PROPAGATOR_STEP = 0.2;  //!< [s] longest integration step
    static constexpr int PROPAGATOR_STEPS = 400;    //!< per Step: at most 80 s of coast
    //! [m] 250 ft: a coast ending this close to the aim point is converged.
    static constexpr double MISS_TOLERANCE = 76.2000000003048;
    //! Corrections after the first solution; one more is a failure.
    static constexpr int MAX_CORRECTIONS = 10;
    //! [s] a day: longer transfers are refused (each takes a Step per 80 s of coast).
    static constexpr double MAX_TRANSFER_TIME = 86400.0;

    LambertBurnTargeting();

    //! planetMass [kg], planetRadius [m]; J2 0 for spherical gravity.
    void SetPlanet(double planetMass, double planetRadius, double J2);
    //! Starts a targeting from r1 to r2 [m] in transferTime [s]; period [s] of the orbit chooses the
    //! way round. A start that cannot be solved ends FAILED at once.
    void Start(const VECTOR3& r1, const VECTOR3& r2, double transferTime, double period, double vesselMass);
    //! One frame's work: 80 s of coast, or the miss and the next solution once the coast is done.
    void Step();

    State GetState() const { return state_; }
    //! Velocities at r1 and r2 of the last solution.
    void GetSolution(VECTOR3& V1, VECTOR3& V2) const;
    int GetCorrectionCount() const { return count_; }
    //! [m] the last coast's miss of r2.
    const VECTOR3& GetLastMiss() const { return lastMiss_; }

  private:
    void Solve();
    //! Steps of propagation that cover a transfer time [s] in calls of equal length.
    static int CallsForTransfer(double transferTime);

    //! Made afresh for each targeting, its step fitted to the transfer time.
    StateVectorPropagator propagator_;
    double planetMass_ = 0.0;    //!< [kg]
    double planetRadius_ = 0.0;  //!< [m]
    double J2_ = 0.0;
    double vesselMass_ = 0.0;  //!< [kg]
    int count_ = 0;
    State state_ = CONVERGED;
    int waitCount_ = 0;  //!< Steps still to spend propagating
    VECTOR3 r1_{};
    VECTOR3 r2_{};
    VECTOR3 V1_{};
    VECTOR3 V2_{};
    VECTOR3 missOffset_{};       //!< [m] sum of the misses, added to the aim point
    VECTOR3 lastMiss_{};         //!< [m]
    double transferTime_ = 0.0;  //!< [s]
    double period_ = 0.0;        //!< [s]
    double mu_ = 0.0;            //!< [m^3/s^2] planet and vessel
};
