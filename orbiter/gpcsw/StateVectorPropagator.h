// Numerical trajectory prediction of one vehicle about one planet, spread over many frames.
//
// The owner seeds a state (UpdateStateVector) and calls Step once per frame; each Step integrates at most
// stepsPerCall steps of velocity Verlet under point-mass plus J2 gravity and an optional perturbation,
// until seed time + horizon. Every 20-odd seconds of propagated time the state is kept as a node;
// questions about the trajectory are answered by a two-body conic from the nearest node.
//
// Owner's frame: planet-centred, left-handed like the host's, y along the planet's axis. Nodes are kept
// with y and z exchanged (right-handed, z along the axis), the frame of the element functions.
#pragma once

#include <orvex/types.h>

#include <map>
#include <optional>
#include <vector>

//! An extra acceleration acting on a propagated trajectory, in the propagator's frame.
class PropagatorPerturbation {
  public:
    virtual ~PropagatorPerturbation() = default;
    //! [m/s^2] at that time and state.
    virtual VECTOR3 GetAcceleration(double time, const VECTOR3& position, const VECTOR3& velocity) = 0;
};

//! A planned OMS burn: constant acceleration along a fixed direction until the ΔV is spent.
//! The ΔV is counted from one call to the next, so the acceleration is also returned in the call that
//! spends the last of it (the modelled burn ends up to one integration step late).
class OMSBurnPropagator : public PropagatorPerturbation {
  public:
    OMSBurnPropagator() = default;

    //! ignitionTime [s], deltaV [m/s] vector in the propagator's frame, acceleration [m/s^2] thrust / mass.
    void SetBurn(double ignitionTime, const VECTOR3& deltaV, double acceleration);
    VECTOR3 GetAcceleration(double time, const VECTOR3& position, const VECTOR3& velocity) override;
    //! State passed in the call that spent the ΔV.
    void GetCutoffState(VECTOR3& position, VECTOR3& velocity) const;

    bool IsBurning() const { return burning_; }
    bool IsDone() const { return done_; }
    double GetRemainingDeltaV() const { return deltaVRemaining_; }

  private:
    VECTOR3 direction_{};        //!< unit vector of the ΔV
    double deltaVTotal_ = 0.0;   //!< [m/s]
    double ignitionTime_ = 0.0;  //!< [s]
    double acceleration_ = 0.0;  //!< [m/s^2]
    bool burning_ = false;
    bool done_ = false;
    double deltaVRemaining_ = 0.0;  //!< [m/s]
    double lastTime_ = 0.0;         //!< [s] previous call while burning
    VECTOR3 cutoffPosition_{};
    VECTOR3 cutoffVelocity_{};
};

class StateVectorPropagator {
  public:
    //! Position and velocity of a node, y and z exchanged against the owner's frame.
    struct Node {
        VECTOR3 position;  //!< [m]
        VECTOR3 velocity;  //!< [m/s]
    };
    //! Propagated time after which the next node is stored.
    static constexpr double NODE_INTERVAL = 20.0;

    //! stepSize [s] of one integration step, stepsPerCall steps per Step, horizon [s] after the seed.
    StateVectorPropagator(double stepSize, int stepsPerCall, double horizon);

    //! vesselMass and planetMass [kg], planetRadius [m]; J2 0 for spherical gravity.
    void SetPlanet(double vesselMass, double planetMass, double planetRadius, double J2);
    void SetMass(double vesselMass);
    //! Not owned; null removes it.
    void SetPerturbation(PropagatorPerturbation* perturbation);

    //! Seeds the propagation with a state at a time. While a propagation runs, a state that agrees with
    //! the prediction (100 m, 2 m/s per component) changes nothing. True when a running prediction was
    //! restarted from the new state.
    bool UpdateStateVector(const VECTOR3& position, const VECTOR3& velocity, double time, bool reset);
    //! Advances the propagation by at most one call's steps; nothing for frames of at least one call's
    //! span of propagated time.
    void Step(double timeNow, double frameLength);

    //! State at a time, by a conic from the node at or after it (or the last node). False, with zero
    //! vectors, before the first seed.
    bool GetStateVectors(double time, VECTOR3& position, VECTOR3& velocity) const;
    //! Next apoapsis radius [m] and time [s] after the asked time; false before the first seed.
    bool GetApogeeData(double time, double& radius, double& apogeeTime) const;
    //! Next periapsis radius [m] and time [s] after the asked time; false before the first seed.
    bool GetPerigeeData(double time, double& radius, double& perigeeTime) const;
    //! Time at which the trajectory reaches planet radius + altitude; empty before the first seed or when
    //! the orbit never reaches that radius.
    std::optional<double> GetTimeAtRadius(double altitude) const;

    const std::map<double, Node>& GetNodes() const { return nodes_; }
    double GetCurrentTime() const { return currentTime_; }
    double GetEndTime() const { return endTime_; }
    double GetMuTotal() const { return muTotal_; }
    double GetMuPlanet() const { return muPlanet_; }

  private:
    VECTOR3 Acceleration(const VECTOR3& position, const VECTOR3& velocity, double time) const;
    void Integrate(int steps, double h);
    bool ApsisData(double time, bool apogee, double& radius, double& apsisTime) const;
    //! Stores a node, in a map node kept from an erased one when there is one.
    void StoreNode(double time, const VECTOR3& position, const VECTOR3& velocity);
    //! Erases nodes [first, last), keeping their map nodes for StoreNode.
    void RecycleNodes(std::map<double, Node>::iterator first, std::map<double, Node>::iterator last);

    std::map<double, Node> nodes_;
    //! Map nodes of erased nodes: a running prediction drops old nodes as it adds new ones, so a
    //! steady propagation allocates none.
    std::vector<std::map<double, Node>::node_type> spareNodes_;
    double stepSize_;  //!< [s]
    int stepsPerCall_;
    double horizon_;                   //!< [s]
    double lastStoredTime_ = -1000.0;  //!< [s]
    double endTime_ = -1000.0;         //!< [s]
    VECTOR3 position_{};               //!< [m] owner's frame
    VECTOR3 velocity_{};               //!< [m/s]
    double currentTime_ = 0.0;         //!< [s]
    double seedTime_ = 0.0;            //!< [s] time of the last accepted seed
    long stepsSinceSeed_ = 0;
    double muTotal_ = 0.0;       //!< [m^3/s^2] planet + vessel, for the conics
    double muPlanet_ = 0.0;      //!< [m^3/s^2] for the integrated gravity
    double planetRadius_ = 0.0;  //!< [m]
    double J2_ = 0.0;
    PropagatorPerturbation* perturbation_ = nullptr;
    //! Gravity at position_, from the last step's end; without a perturbation the acceleration depends
    //! on the position alone, so the next step starts from it instead of evaluating it again.
    VECTOR3 accelerationAtPosition_{};
    bool accelerationKnown_ = false;
};
