// Ascent guidance: flies the stack from lift-off to the external-tank separation manoeuvre.
//
// Major mode 102 (boosters burning): pitch by a profile over air speed toward a launch azimuth from the
// mission's target inclination, gimbal the boosters (three PID controllers each) and the main engines
// (a fixed mixing law), throttle the main engines at three speed points. Major mode 103: a closed-loop
// second-stage guidance once per second of mission time (target heading, time to go, linear-tangent
// pitch), a 3-g throttle limit, OMS assist, MECO at the target velocity, tank separation 18 s after the
// engines stop, then a -Z translation of 1.2192 m/s and the request for major mode 104. The crew may
// take over the throttle with the speed brake/thrust controller and stop engines with their shutdown
// push buttons.
//
// Mission targets and the target orbit are set when major mode 102 is entered, and when 103 is entered
// without them (a scenario saved in second stage), so that they always hold before any steering. A
// mission whose targets give no bound orbit (a MECO speed at or above escape speed, a vertical
// flight-path angle, non-finite values) is refused with a log line and the default mission's targets
// fly instead.
//
// Nothing is saved, so a scenario loaded in flight takes up the ascent from what it finds: in first stage
// the throttle points the air speed is past count as flown; in second stage the commanded level is the
// maximum, or the engines' level when the acceleration is at the limit; the first step after a mode entry
// takes no engine level as an engine cut-off (the host's thrusters carry the loaded levels only after the
// engines' first post-step); engines found stopped get no MECO. A separation translation that gives no
// thrust for 5 s (jets that take no translation command) ends without its 4 ft/s.
//
// Ports (connected in Realize):
//   "LOMS" (5) line 2 out, "ROMS" (5) line 2 out      OMS engine fire commands (OMS assist)
//   "THRUSTER_CMD" (16) line 5 out                     -Z translation for the separation (-1 while on)
//   "SPDBKTHROT_CONTROLS" (16) line 0 in and out       automatic throttle: set by Realize, reset at takeover
//   "SPDBKTHROT_CONTROLS" (16) line 2 out              manual throttle indication
//   "HC_INPUT" (16) line 6 in                          speed brake/thrust controller, 0 to 1
//   "SSME" (8) lines 0-2 in                            engine 1-3 shutdown push buttons
// Engine commands go through the main-engine operating program "SSME_SOP".
//
// Active in major modes 102 and 103. No scenario keys, displays or ITEMs. Angles in the laws are in
// degrees and rates in deg/s unless the name says rad; rate targets are about the vessel's x (pitch),
// y (yaw) and z (roll) axes.
#pragma once

#include <discsignals/BoundedText.h>
#include <discsignals/DiscPorts.h>
#include <math/PIDController.h>
#include <math/Units.h>
#include <orvex/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "OrbiterWiring.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace mission {
class Mission;
}

namespace dps {

class SSME_SOP;

class AscentGuidance : public SimpleGPCSoftware {
  public:
    static constexpr double FEET_PER_METRE = units::kFeetPerMetre;
    static constexpr double G0_m_s2 = 9.80665;
    //! [m/s] surface speed of the body's equator the launch azimuth allows for.
    static constexpr double EQUATOR_SPEED_m_s = 464.581;
    static constexpr double MIN_THROTTLE_pct = 67.0;
    static constexpr double BUCKET_THROTTLE_pct = 72.0;
    static constexpr double MAX_THROTTLE_POINT_m_s = 60.0 / FEET_PER_METRE;  //!< 18.288 m/s
    static constexpr double THREE_G_m_s2 = 3.0 * G0_m_s2;                    //!< limiting starts above
    static constexpr double LIMIT_RELEASE_m_s2 = 2.99 * G0_m_s2;             //!< steps down while above
    static constexpr double LIMIT_PC_MARGIN_pct = 0.15;
    static constexpr double TAKEOVER_BAND_pct = 4.0;
    static constexpr double TAKEOVER_MOVE_pct = 0.01;
    static constexpr double ENGINES_OFF_pct = 0.01;
    static constexpr double TANK_SEPARATION_DELAY_s = 18.0;
    static constexpr double SEPARATION_DV_m_s = 1.2192;  //!< 4 ft/s
    static constexpr double SEPARATION_DONE_m_s = 0.001;
    //! The separation manoeuvre ends when the translation has given no thrust this long.
    static constexpr double SEPARATION_NO_THRUST_s = 5.0;
    static constexpr double GUIDANCE_INTERVAL_s = 1.0;
    static constexpr double SECOND_STAGE_SETTLE_s = 4.0;  //!< no steering this long into major mode 103
    static constexpr double TGO_NO_STEERING_s = 7.0;
    static constexpr double TGO_MAX_s = 1000.0;
    static constexpr double TGO_FALLBACK_s = 10.0;  //!< Tgo := tau - this when the estimate is unusable
    static constexpr double HEADS_UP_SPEED_m_s = 12200.0 / FEET_PER_METRE;
    static constexpr double VERTICAL_PITCH_deg = 88.5;        //!< first stage: still rising vertically above
    static constexpr double X_AXIS_HEADING_PITCH_deg = 88.0;  //!< heading from the x axis above
    static constexpr double SOUTHERLY_LAUNCH_INC_deg = 65.0;
    //! [m/s^2] below this main-engine acceleration there is no thrust to steer with.
    static constexpr double MIN_ACCELERATION_m_s2 = 0.01;

    static constexpr int ENGINES = 3;

    //! The lines it reads and writes, connected by Realize.
    std::array<discsignals::PortSpec, 10> Ports() {
        using namespace wiring;
        return {{{kLOMS, kOMSFire, lomsFire_},
                 {kROMS, kOMSFire, romsFire_},
                 {kThrusterCmd, kTranslationZ, translationZ_},
                 {kSpdbkThrotControls, kSpdbkThrotAuto, autoThrottleIn_},
                 {kSpdbkThrotControls, kSpdbkThrotAuto, autoThrottleOut_},
                 {kSpdbkThrotControls, kSpdbkThrotPltManual, manualThrottle_},
                 {kHCInput, kHCThrustController, thrustController_},
                 {kSSMEPB, 0, shutdownPB_[0]},
                 {kSSMEPB, 1, shutdownPB_[1]},
                 {kSSMEPB, 2, shutdownPB_[2]}}};
    }

    //! Rate targets [deg/s] about the vessel's x, y and z axes.
    struct Rates {
        double pitch = 0.0, yaw = 0.0, roll = 0.0;
    };

    //! What the software takes from the mission, in its own units.
    struct Targets {
        double inclination_deg = 0.0;
        double mecoFPA_deg = 0.0;
        double mecoAltitude_m = 0.0;
        double mecoVelocity_m_s = 0.0;
        double maxThrottle_pct = 0.0;
        bool rollToHeadsUp = false;
        double throttleDown_m_s = 0.0;
        double throttleUp_m_s = 0.0;
        double omsAssistStart_s = 0.0;  //!< both 0 without OMS assist
        double omsAssistEnd_s = 0.0;
    };

    //! The orbit MECO aims for.
    struct TargetOrbit {
        double radius_m = 0.0;  //!< rT: MECO radius
        double apoapsis_m = 0.0, periapsis_m = 0.0;
        double eccentricity = 0.0;
    };

    //! The state second-stage guidance works from, relative to the body.
    struct OrbitState {
        double r = 0.0, v = 0.0, h = 0.0;  //!< [m], [m/s], [m^2/s]
        double vr = 0.0, vtheta = 0.0;     //!< [m/s] radial and horizontal velocity
        double omega = 0.0;                //!< [rad/s] angular rate about the body
        double a0 = 0.0;                   //!< [m/s^2] main-engine thrust acceleration
        double ve = 0.0;                   //!< [m/s] exhaust velocity
        double tau = 0.0;                  //!< [s] ve / a0
    };

    //! What the software reads of the vessel and the host in one step, in groups of readings (the
    //! member comments name each one's group); a step reads only the groups its laws use this step.
    struct Sensors {
        // READ_ATTITUDE
        double met_s = 0.0;
        double airspeed_m_s = 0.0;
        double pitch_deg = 0.0, bank_deg = 0.0;
        double heading_rad = 0.0;                 //!< the guidance heading (nose, or x axis when vertical)
        VECTOR3 angularVel_deg_s{0.0, 0.0, 0.0};  //!< vessel axes
        double thrustLevel_pct = 0.0;             //!< mean of the three main engines
        // READ_ORBIT
        VECTOR3 position_m{0.0, 0.0, 0.0};    //!< relative to the surface body, global frame
        VECTOR3 velocity_m_s{0.0, 0.0, 0.0};  //!< relative to the surface body, global frame
        double ssmeThrust_N = 0.0;            //!< net main-engine thrust
        double mass_kg = 0.0;                 //!< also READ_SEPARATION
        // READ_GUIDANCE
        VECTOR3 horizonVelocity_m_s{0.0, 0.0, 0.0};  //!< that velocity in the horizon frame (x east, z north)
        double latitude_rad = 0.0;
        double ssmeIsp_m_s = 0.0;
        double thrustPitch_deg = 0.0,
               thrustYaw_deg = 0.0;  //!< main-engine thrust direction; also READ_HEADS_UP
        // READ_HEADS_UP
        VECTOR3 horizonAirspeed_m_s{0.0, 0.0, 0.0};  //!< air-speed vector, horizon frame
        // READ_SEPARATION
        double thrustY_N = 0.0;  //!< vessel-y part of the total thrust
        bool hasTank = true;
    };
    //! The groups of Sensors, to read together.
    enum Reading : unsigned {
        READ_ATTITUDE = 1u << 0,    //!< every step
        READ_ORBIT = 1u << 1,       //!< second stage
        READ_GUIDANCE = 1u << 2,    //!< a second-stage guidance update
        READ_HEADS_UP = 1u << 3,    //!< steering toward heads-up
        READ_SEPARATION = 1u << 4,  //!< after the engines stop
        READ_ALL = (1u << 5) - 1u,
    };

    explicit AscentGuidance(SimpleGPCSystem* system);
    ~AscentGuidance() override;

    void Realize() override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    // ---- the laws ----
    //! [deg] target pitch of the first-stage profile at an air speed, extrapolated beyond its ends.
    static double ProfilePitch(double airspeed_m_s);
    //! [m/s] the profile speed below which no rate is commanded (127 ft/s).
    static double ProfileStartSpeed();
    //! First-stage rate targets from the air speed, pitch and bank [deg], guidance heading and target
    //! heading [rad].
    static Rates FirstStageRates(double airspeed_m_s, double pitch_deg, double bank_deg, double heading_rad,
                                 double targetHeading_rad);
    //! Launch azimuth [rad] for the inclination at the launch latitude; an inclination below the
    //! latitude is replaced by the latitude (a due-east launch).
    static double LaunchAzimuth(double& inclination_deg, double latitude_rad, double mecoFPA_deg,
                                double mecoVelocity_m_s);
    //! The orbit through the MECO point; empty when the point gives no bound orbit.
    static std::optional<TargetOrbit> ComputeTargetOrbit(double mu, double bodyRadius_m,
                                                         double mecoAltitude_m, double mecoVelocity_m_s,
                                                         double mecoFPA_deg);
    //! [s] time to go to the target orbit's angular momentum; tau - 10 s when the estimate is unusable.
    static double TimeToGo(const OrbitState& s, const TargetOrbit& target, double mu);
    //! Steering coefficients A and C over the time to go; empty when the thrust integrals are degenerate.
    static std::optional<std::pair<double, double>> SteeringCoefficients(const OrbitState& s, double tgo_s,
                                                                         const TargetOrbit& target,
                                                                         double mecoVelocity_m_s,
                                                                         double mecoFPA_deg, double mu);
    //! The body rates turned by an angle [rad]: (P cos a - Y sin a, Y cos a + P sin a).
    static Rates TurnPitchYaw(Rates rates, double angle_rad);
    //! Main-engine gimbal angles (pitch, yaw) [deg] of engines 1, 2, 3 for rate errors [deg/s].
    static std::array<std::pair<double, double>, ENGINES> SSMEGimbals(const Rates& error);

    // ---- state, for displays and tests ----
    bool TargetsSet() const { return targetsSet_; }
    const Targets& GetTargets() const { return targets_; }
    const TargetOrbit& GetTargetOrbit() const { return orbit_; }
    double GetMu() const { return mu_; }
    double GetTargetHeading() const { return targetHeading_rad_; }
    const Rates& GetRateTargets() const { return rates_; }
    double GetCommandedThrottle() const { return throttle_pct_; }
    bool IsThreeGLimiting() const { return threeGLimiting_; }
    bool IsAutomaticThrottle() const { return autoThrottleIn_.IsSet(); }
    double GetTimeToGo() const { return tgo_s_; }
    double GetTargetPitch() const { return targetPitch_deg_; }
    bool EnginesOff() const { return enginesOff_; }
    double GetEnginesOffTime() const { return enginesOffTime_s_; }
    bool TankSeparated() const { return tankSeparated_; }
    double GetRemainingSeparationVelocity() const { return separationDV_m_s_; }

  protected:
    //! Fills the groups of readings asked for (a mask of Reading) from the vessel and the host; the
    //! other members of s stay as they are.
    virtual void Sense(Sensors& s, unsigned readings) const;
    //! Every reading.
    Sensors Sense() const {
        Sensors s;
        Sense(s, READ_ALL);
        return s;
    }
    //! The mission the targets come from; the vessel's.
    virtual const mission::Mission* GetMission() const;
    // Requests to the main-engine operating program (sent in its next post-step).
    virtual void RequestThrottle(double level_pct);
    virtual void RequestMECO();
    virtual void RequestShutdown(int engine);
    virtual bool MECOCommanded() const;
    virtual double ChamberPressure(int engine) const;

  private:
    //! Mission targets, launch azimuth and target orbit, from the vessel's position now.
    void InitialiseTargets(const Sensors& s);
    //! The mission's targets; false (logged) when they give no usable target orbit.
    bool ReadTargets(const mission::Mission& m, double latitude_rad, double bodyRadius_m, Targets& targets,
                     double& heading, TargetOrbit& orbit) const;
    void StepFirstStage(const Sensors& s, double simDT);
    //! Reads the groups of the step into s (which holds READ_ATTITUDE) and steps.
    void StepSecondStage(Sensors& s, double simDT);
    OrbitState ComputeOrbitState(const Sensors& s) const;
    void UpdateGuidance(const Sensors& s);
    Rates SecondStageRates(const Sensors& s) const;
    //! Second-stage steering is on this step.
    bool Steering(const Sensors& s) const;
    //! Steering toward heads-up with the bank still wide: pitch and yaw follow the roll.
    bool HeadsUpSteering(const Sensors& s) const;
    Rates RateErrors(const Sensors& s) const;
    void SteerBoosters(const Rates& error, double simDT);
    void SteerMainEngines(const Rates& error);
    void StepThrottle(const Sensors& s);
    void StepSeparation(const Sensors& s, double simDT);

    SSME_SOP* sop_ = nullptr;
    unsigned int majorMode_ = 0;  //!< the mode this software was last told of
    bool firstStepInMode_ = false;

    // Targets.
    bool targetsSet_ = false;
    Targets targets_;
    TargetOrbit orbit_;
    double mu_ = 0.0;  //!< [m^3/s^2]
    double targetHeading_rad_ = 0.0;

    // Guidance.
    OrbitState state_;
    double tgo_s_ = 0.0;
    double steeringA_ = 0.0, steeringC_ = 0.0;
    double targetPitch_deg_ = 0.0;
    double pitchRateBase_deg_s_ = 0.0;
    double lastGuidanceMET_s_ = -1.0;
    double mm103Start_s_ = 0.0;
    bool noThrustLogged_ = false;
    Rates rates_;

    // Gimbal controllers of boosters 0 and 1.
    std::array<PIDController, 2> srbPitch_, srbYaw_, srbRoll_;

    // Throttle.
    double throttle_pct_ = 100.0;
    bool maxThrottlePassed_ = false, throttleDownPassed_ = false, throttleUpPassed_ = false;
    bool threeGLimiting_ = false;
    double previousControllerCmd_pct_ = 0.0;
    bool controllerRead_ = false;  //!< a previous controller command exists
    //! The host debug line of the controller command, formatted again only when the command changes
    //! (printing it every frame was a fifth of the guidance's work).
    std::array<char, fw::kDebugLineSize> debugLine_{};
    std::uint64_t debugLineCmdBits_ = 0;
    //! After a load in second stage the commanded level is set once the engines report.
    bool adoptEngineLevel_ = false;
    std::array<bool, ENGINES> shutdownLatch_{};

    // Separation.
    bool enginesOff_ = false;
    double enginesOffTime_s_ = 0.0;
    bool tankSeparated_ = false;
    double separationDV_m_s_ = SEPARATION_DV_m_s;
    double noTranslation_s_ = 0.0;  //!< [s] the translation has been commanded without thrust

    discsignals::DiscOutPort lomsFire_, romsFire_;
    discsignals::DiscOutPort translationZ_;
    discsignals::DiscInPort autoThrottleIn_;
    discsignals::DiscOutPort autoThrottleOut_, manualThrottle_;
    discsignals::DiscInPort thrustController_;
    std::array<discsignals::DiscInPort, ENGINES> shutdownPB_;
};

}  // namespace dps
