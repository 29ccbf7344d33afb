// The GPC's knowledge of where the orbiter, and a named target vessel, are going: two trajectory
// propagators re-seeded from the host's true state at a fixed interval of simulation time, stepped every
// frame, and answering the other flight software's questions. Active in major modes 104 to 303.
// The launch position is taken once, at the switch to 102 (lift-off), unless the scenario gave one; from
// then on the block is saved in every mode, active or not, so a run saved during the ascent (102, 103)
// resumes with the launch site it had, not with the airborne position of the resumed switch to 102.
//
// Frame: the gravity body's equatorial frame (the host's global frame turned by the transpose of the
// planet's obliquity matrix; left-handed, y along the axis). Times are mission elapsed time.
//
// Scenario keys (software block):
//   TARGET_VESSEL <name>     the target, looked up in Realize; written only while there is one
//   T0_POS <x> <y> <z>       [m] launch position; written always while active, and while inactive
//                            once a launch position is held
#pragma once

#include <orvex/types.h>

#include <optional>
#include <string>

#include "gpcsw/SimpleGPCSoftware.h"
#include "gpcsw/StateVectorPropagator.h"

class VESSEL;

namespace dps {

class StateVectorSoftware : public SimpleGPCSoftware {
  public:
    static constexpr double PROPAGATOR_STEP = 0.2;      //!< [s]
    static constexpr int PROPAGATOR_STEPS = 50;         //!< per frame
    static constexpr double PROPAGATOR_HORIZON = 7200;  //!< [s]
    //! Re-seeding costs a log line and a propagator restart: at most this often, times the time
    //! acceleration when that is above 1.
    static constexpr double UPDATE_INTERVAL = 4.0;  //!< [s] of simulation time

    explicit StateVectorSoftware(SimpleGPCSystem* system);

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    //! Active in 104 … 303 (and only with a vessel to follow).
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;
    //! Once a launch position is held (taken at lift-off or read).
    bool KeepsStateWhileInactive() const override { return launchPositionHeld_; }

    //! Own current state, with y and z exchanged (right-handed, z along the axis).
    void GetCurrentStateVectors(VECTOR3& position, VECTOR3& velocity) const;
    //! Own predicted state at a MET; false (zero vectors) before the first seed.
    bool GetPropagatedStateVectors(double met, VECTOR3& position, VECTOR3& velocity) const;
    //! Target's predicted state at a MET; false (zero vectors) without a target.
    bool GetPropagatedTargetStateVectors(double met, VECTOR3& position, VECTOR3& velocity) const;
    //! MET at which the own trajectory reaches body radius + altitude [m]; empty when it never does.
    std::optional<double> GetTimeAtAltitude(double altitude) const;
    //! Own next apoapsis radius [m] and MET after the current MET.
    bool GetApogeeData(double& radius, double& met) const;
    //! Own next periapsis radius [m] and MET after the current MET.
    bool GetPerigeeData(double& radius, double& met) const;
    VECTOR3 GetLaunchSitePosition() const { return launchPosition_; }

    bool HasTarget() const { return !targetName_.empty(); }
    const std::string& GetTargetVesselName() const { return targetName_; }
    const StateVectorPropagator& GetOwnPropagator() const { return ownPropagator_; }
    const StateVectorPropagator& GetTargetPropagator() const { return targetPropagator_; }

  private:
    //! The vessel of that name becomes the target; without one there is no target and no name.
    void SetTargetVessel(const std::string& name);
    //! The target's vessel, looked up by name each time, so a deleted target is noticed.
    VESSEL* TargetVessel();
    //! A vessel's state relative to the gravity body, equatorial frame.
    bool GetStateVectors(const VESSEL* vessel, VECTOR3& position, VECTOR3& velocity) const;
    void UpdateOwnState();
    void UpdateTargetState(VESSEL* target);
    double MET() const;

    OBJHANDLE gravityBody_ = nullptr;
    double lastUpdateTime_ = -10000.0;  //!< [s] simT
    StateVectorPropagator ownPropagator_;
    StateVectorPropagator targetPropagator_;
    VECTOR3 launchPosition_{};         //!< [m] equatorial frame
    bool launchPositionHeld_ = false;  //!< taken at lift-off or read from the scenario
    std::string targetName_;
    bool targetSeeded_ = false;
};

}  // namespace dps
