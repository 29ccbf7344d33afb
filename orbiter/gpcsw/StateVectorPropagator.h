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

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <optional>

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

//! Storage for a fixed number of small objects of up to `slotBytes` each, handed out one at a time.
//! Slots are taken from the block in order the first time, so pages of it that are never needed
//! are never touched; a given-back slot is taken again before a new one.
class NodeSlab {
  public:
    NodeSlab(std::size_t slotBytes, std::size_t slots);
    ~NodeSlab();
    NodeSlab(const NodeSlab&) = delete;
    NodeSlab& operator=(const NodeSlab&) = delete;

    //! A slot of at least `bytes`; null when the slab is full or the object too large for a slot.
    void* Take(std::size_t bytes);
    //! True when p is a slot of this slab (and so goes back with Give).
    bool Owns(const void* p) const;
    void Give(void* p);

  private:
    struct FreeSlot {
        FreeSlot* next;
    };
    std::size_t slotBytes_;
    std::size_t slots_;
    std::size_t used_ = 0;  //!< slots taken from the block so far
    unsigned char* block_;
    FreeSlot* free_ = nullptr;
};

//! A container allocator that takes single objects from a shared NodeSlab and anything else (or
//! what does not fit) from the heap.
template <typename T>
class SlabAllocator {
  public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    explicit SlabAllocator(std::shared_ptr<NodeSlab> slab) : slab_(std::move(slab)) {}
    //! Copies also stand for moves: a moved-from allocator must still be equal to its copy.
    SlabAllocator(const SlabAllocator&) = default;
    SlabAllocator& operator=(const SlabAllocator&) = default;
    template <typename U>
    SlabAllocator(const SlabAllocator<U>& other) : slab_(other.slab_) {}

    T* allocate(std::size_t n) {
        if (n == 1 && alignof(T) <= alignof(std::max_align_t))
            if (void* p = slab_->Take(sizeof(T))) return static_cast<T*>(p);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) {
        if (slab_->Owns(p))
            slab_->Give(p);
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const SlabAllocator<U>& other) const {
        return slab_ == other.slab_;
    }

  private:
    template <typename U>
    friend class SlabAllocator;
    std::shared_ptr<NodeSlab> slab_;
};

class StateVectorPropagator {
  public:
    //! Position and velocity of a node, y and z exchanged against the owner's frame.
    struct Node {
        VECTOR3 position;  //!< [m]
        VECTOR3 velocity;  //!< [m/s]
    };
    using NodeMap = std::map<double, Node, std::less<double>, SlabAllocator<std::pair<const double, Node>>>;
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

    const NodeMap& GetNodes() const { return nodes_; }
    double GetCurrentTime() const { return currentTime_; }
    double GetEndTime() const { return endTime_; }
    double GetMuTotal() const { return muTotal_; }
    double GetMuPlanet() const { return muPlanet_; }

  private:
    VECTOR3 Acceleration(const VECTOR3& position, const VECTOR3& velocity, double time) const;
    void Integrate(int steps, double h);
    bool ApsisData(double time, bool apogee, double& radius, double& apsisTime) const;
    void StoreNode(double time, const VECTOR3& position, const VECTOR3& velocity);

    //! Map nodes come from a slab with room for a full horizon, so that neither filling the horizon
    //! nor dropping old nodes while adding new ones allocates in flight, and a propagation that
    //! never runs far touches none of its pages.
    NodeMap nodes_;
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
