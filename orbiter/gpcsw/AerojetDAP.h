// The entry, TAEM and landing autopilot ("AerojetDAP"): flies the orbiter from entry interface to wheel
// stop. Active in major modes 304 (entry) and 305 (TAEM, approach and landing, rollout). Every pre-step
// it runs the guidance of its phase, turns it into rate commands, closes the rate loops on the
// aerosurfaces and the RCS jets, drives the speedbrake and, after touchdown, steers the nose wheel.
// It owns the SPEC 50 HORIZ SIT page and the head-up display of major mode 305.
//
// Units: SI (m, m/s, kg, Pa), angles in degrees unless a name says rad; dynamic pressure also in psf
// for the speedbrake law. The DAP counts bank, roll rate and the roll jets positive to starboard (wing
// down), as the host counts its bank: so a positive roll-rate command raises the bank, and a positive
// bank turns toward a positive azimuth error. (Laws written for a host whose bank is positive with the
// port wing down negate it; here that would turn the roll loop and the roll reversals around.)
// Sideslip is counted positive with the nose right of the velocity, the opposite of the host's.
//
// Pre-step order: the first pre-step only seeds the dynamic-pressure filter and the lever memory;
// then blink toggle, HAC side, CSS takeover, then the 304 branch (entry guidance and control laws),
// the 305 branch (TAEM / approach guidance and control laws, touchdown detection) or rollout
// (wheel brakes and the nose-wheel couple only). 304 requests 305 below Mach 2.5; the switch happens at the
// container's next pre-step.
//
// Scenario keys (own @BEGINSOFTWARE block), written in this order:
//   SITE_ID <n>            index into the site table; an index outside it is logged and ignored
//   SEC TRUE               only when the secondary runway is selected
//   SIDE L|R               HAC side
//   FIRST_RR TRUE          only when the first roll reversal is done
//   ENTRY_GUIDANCE <0..4>  entry phase
//   TAEM_GUIDANCE <0..5>   TAEM phase
// A key that needs a value and has none is ignored (consumed); the approach mode, the bank sign, the
// filters and all other guidance state are not saved.
//
// Numerical guards: every division, square root and acos/asin of the control laws and guidance is
// guarded; a non-finite value never reaches a PID, a surface, a thruster line or a display. With an
// unusable density table entry guidance flies with the host's own atmosphere.
#pragma once

#include <discsignals/DiscPorts.h>
#include <math/MovingAverageFilter.h>
#include <math/PIDController.h>
#include <orvex/types.h>

#include <array>
#include <memory>
#include <vector>

#include "OrbiterWiring.h"
#include "gpcsw/AirDensityTable.h"
#include "gpcsw/EntryGuidanceLaws.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/LandingSites.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class AerojetDAP : public SimpleGPCSoftware {
  public:
    //! The lines read and written every step, connected by Realize.
    std::array<discsignals::PortSpec, 17> Ports() {
        using namespace wiring;
        return {{{kHCInput, kHCRotation + 0, hcPitch_},
                 {kHCInput, kHCRotation + 1, hcYaw_},
                 {kHCInput, kHCRotation + 2, hcRoll_},
                 {kHCInput, kHCThrustController, hcSpeedbrake_},
                 {kAerosurfaceCmd, kElevonCmd, elevonCmd_},
                 {kAerosurfaceCmd, kAileronCmd, aileronCmd_},
                 {kThrusterCmd, kThrusterRotation + 0, rotationCmd_[0]},
                 {kThrusterCmd, kThrusterRotation + 1, rotationCmd_[1]},
                 {kThrusterCmd, kThrusterRotation + 2, rotationCmd_[2]},
                 {kCSSControls, kCSSPitchAuto, pitchAutoIn_},
                 {kCSSControls, kCSSPitchAuto, pitchAutoOut_},
                 {kCSSControls, kCSSPitchCSS, pitchCSS_},
                 {kCSSControls, kCSSRollYawAuto, rollYawAutoIn_},
                 {kCSSControls, kCSSRollYawAuto, rollYawAutoOut_},
                 {kCSSControls, kCSSRollYawCSS, rollYawCSS_},
                 {kSpdbkThrotControls, kSpdbkThrotAuto, speedbrakeAutoIn_},
                 {kSpdbkThrotControls, kSpdbkThrotAuto, speedbrakeAutoOut_}}};
    }

    // ---- axes, phases, limits ----
    enum Axis : int { PITCH = 0, YAW = 1, ROLL = 2, AXES = 3 };
    static constexpr unsigned int MM_ENTRY = 304;
    static constexpr unsigned int MM_TAEM = 305;
    static constexpr double MACH_TAEM = 2.5;  //!< 304 hands over to 305 below
    static constexpr double PSF_PER_PA = 0.02088545;
    static constexpr double SPEEDBRAKE_LEVER_DEADBAND = 0.01;
    static constexpr double CSS_TAKEOVER = 0.1;  //!< hand-controller deflection that takes CSS
    static constexpr double HAC_SIDE_AIRSPEED_m_s = 2743.2;
    static constexpr double TOUCHDOWN_PITCH_deg = -3.0;
    //! Elevon line after touchdown: the elevons held at this level for the rollout.
    static constexpr double ROLLOUT_ELEVON = 0.3030303;
    static constexpr double NOSEWHEEL_FORCE_N = 91666.0;
    static constexpr double NOSEWHEEL_ARM_m = 12.0;
    static constexpr double NOSEWHEEL_MAX_SPEED_m_s = 95.0;
    static constexpr double NOSEWHEEL_FADE_SPEED_m_s = 6.0;
    // Rollout: automatic wheel brakes from nose-gear contact below 72 m/s (140 kn), held at a steady
    // deceleration, and nose-wheel steering onto the centreline while roll/yaw AUTO is set and the
    // crew's rudder input is below the CSS takeover.
    static constexpr double AUTOBRAKE_SPEED_m_s = 72.0;
    //! What the 125 kN wheel brakes and the tyres' rolling friction alone still give at low speed.
    static constexpr double AUTOBRAKE_DECELERATION_m_s2 = 1.4;
    static constexpr double AUTOBRAKE_GAIN = 1.0;            //!< [1/s per m/s^2] brake level rate per error
    static constexpr double AUTOBRAKE_HOLD_SPEED_m_s = 1.0;  //!< below: full brakes hold the orbiter
    static constexpr double STEERING_OFFSET_GAIN = 0.05;     //!< [deg/s per m] off the centreline
    static constexpr double STEERING_DRIFT_GAIN = 0.5;       //!< [deg/s per m/s] across the runway
    static constexpr double STEERING_MAX_YAW_RATE_deg_s = 2.0;
    static constexpr double STEERING_RATE_GAIN = 2.0;  //!< [1/s] yaw acceleration per yaw-rate error
    static constexpr double BLINK_PERIOD_s = 0.1;
    static constexpr double NZ_SAMPLE_s = 0.1;
    static constexpr double DRAG_PHASE1_m_s2 = 1.2954;  //!< aerodynamic acceleration that ends phase 0

    explicit AerojetDAP(SimpleGPCSystem* system);
    ~AerojetDAP() override;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;

    // ---- landing sites and runway frame (AerojetDAP.cpp) ----
    //! Appends the built-in landing sites to the site table.
    void LoadLandingSites();
    //! Runway frame and HAC centre for SITE_ID, SEC and the HAC side.
    void InitializeRunwayFrame();
    //! [m] the vessel in the runway frame, relative to the threshold (x along, y toward side R, z down).
    VECTOR3 GetRunwayRelativePosition() const;
    //! The host's equatorial-to-local conversion of a body; latitude before longitude.
    static void ConvertEquToLocal(VECTOR3& out, OBJHANDLE body, double latitude, double longitude,
                                  double radius);

    // ---- control laws (AerojetDAPControlLaws.cpp) ----
    void UpdateMassProperties();
    void UpdateVehicleState(double dt);
    double GetAerodynamicBankAngle() const;
    //! [rad] the host's bank, starboard wing down positive.
    double HostBank() const;
    void UpdateControlModes();
    double GetManualPitchRateCommand() const;
    double GetManualRollRateCommand() const;
    static double GetRollCoordinationGain(double mach);
    void CalculateRateCommands(double mach, double alpha_rad, double rollCommand);
    //! -1, 0 or +1 for the axis, with the 0.1 / 0.05 deg/s hysteresis.
    int GetJetCommand(int axis, double dt);
    void AerosurfaceControl(double dt);
    void SpeedbrakeControl(double range, double dt);
    //! [%] automatic speedbrake from the vessel's Mach, altitude and KEAS.
    double GetAutoSpeedbrakeCommand(double range, double dt);
    //! [%] the automatic speedbrake law itself.
    double AutoSpeedbrakeCommand(double mach, double altitude, double range, double keas, double dt);
    //! Value limited to [low, high], low tested first; a value that is no number gives low.
    static double Clamp(double low, double value, double high);

    // ---- entry guidance (AerojetDAPEntryGuidance.cpp) ----
    //! Bank command (deg, DAP sign) of entry guidance.
    double EntryGuidance(double mach, double alphaRef, double dt, double simT);
    static double GetReferenceAlpha(double mach);
    //! [m] range to the threshold and [deg] azimuth error to the HAC tangent point; sets the HAC radius.
    void GetEntryRangeAndAzimuth(double& range, double& azimuthError);
    void UpdateRollReversal(double mach, double azimuthError);
    //! [m/s^2] drag reference of the phase; advances the entry phase.
    double GetEntryDragReference(double dt, double range);
    void UpdateReferenceAltitudeFilters(double referenceAltitude, double dt, double simT);
    //! [deg] bank magnitude for a vertical acceleration command; 0..80.
    double GetBankForAccelerationCommand(double verticalAcceleration) const;
    //! [m] altitude at which the drag equals the reference: density table, else the host atmosphere.
    double GetReferenceAltitude(double drag, double airspeed, double alpha, double cd) const;

    // ---- TAEM and approach-and-landing guidance, SPEC 50, HUD (entryb) ----
    // Defined in their own .cpp files. Declarations may be added here.
    void TAEMGuidance(double dt);
    void ApproachLandingGuidance(const VECTOR3& runwayPosition, double dt);
    double GetTAEMNzCommand(const VECTOR3& runwayVelocity, double range, double altitude, double dt);
    double GetFlareNzCommand(const VECTOR3& runwayPosition, double dt);
    double GetApproachBankCommand(const VECTOR3& runwayPosition);
    void SelectHACSide();
    void PaintHorizSit(vc::MDU* pMDU);
    bool ItemInput(std::uint16_t spec, int item, const char* value) override;
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override;
    bool OnDrawHUD(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
    //! The TAEM and approach state as the guidance steps of LandingGuidance.h carry it, and back.
    landing::GuidanceState LandingGuidanceState() const;
    void SetLandingGuidanceState(const landing::GuidanceState& g);
    //! The vehicle's state for one guidance step at runway position p.
    landing::GuidanceInputs LandingGuidanceInputs(const VECTOR3& p, double dt) const;
    // ---- end of the entryb section ----

    // ---- state read by tests, the page and the HUD ----
    int GetEntryPhase() const { return entry_.phase; }
    int GetTAEMPhase() const { return taemPhase_; }
    bool IsSideR() const { return sideR_; }
    bool IsSecondary() const { return sec_; }
    int GetSiteID() const { return siteID_; }
    int GetApproachMode() const { return approachMode_; }
    bool IsFirstRollReversalDone() const { return firstRollReversal_; }
    double GetBankSign() const { return bankSign_; }
    bool IsRolloutLatched() const { return rollout_; }
    bool IsInitStep() const { return initStep_; }
    double GetBank() const { return bank_; }
    double GetAlpha() const { return alpha_; }
    double GetSideslip() const { return beta_; }
    const std::array<double, AXES>& GetRates() const { return rates_; }
    const std::array<double, AXES>& GetRateCommands() const { return rateCommands_; }
    void SetRateCommand(int axis, double command) { rateCommands_[static_cast<std::size_t>(axis)] = command; }
    void SetRate(int axis, double rate) { rates_[static_cast<std::size_t>(axis)] = rate; }
    bool IsRCSAxisActive(int axis) const { return rcsActive_[static_cast<std::size_t>(axis)]; }
    bool IsAerosurfaceAxisActive(int axis) const { return surfaceActive_[static_cast<std::size_t>(axis)]; }
    double GetElevonCommand() const { return elevon_; }
    double GetAileronCommand() const { return aileron_; }
    double GetRudderCommand() const { return rudder_; }
    double GetBrakeLevel() const { return brakeLevel_; }
    double GetEntryBankReference() const { return entryBankReference_; }
    double GetEntryRange() const { return entryRange_; }
    double GetAzimuthError() const { return azimuthError_; }
    double GetDragReference() const { return entry_.drag; }
    double GetReferenceAltitudeAverage() const { return filterAverages_[0]; }
    double GetFilteredDynamicPressure() const { return filteredQbar_psf_; }
    void SetFilteredDynamicPressure(double q_psf) { filteredQbar_psf_ = q_psf; }
    double GetRange() const { return range_; }
    double GetHACRadius() const { return hacRadius_; }
    double GetBankCommand() const { return bankCommand_; }
    double GetNzCommand() const { return nzCommand_; }
    double GetAverageNz() const { return averageNz_; }
    const RunwayFrame& GetRunwayFrame() const { return runway_; }
    const std::vector<LandingSiteData>& GetLandingSites() const { return sites_; }
    const AirDensityTable& GetDensityTable() const { return *densityTable_; }
    //! Replaces the density table (tests of the fallback); null keeps the loaded one.
    void SetDensityTable(std::unique_ptr<AirDensityTable> table);

  protected:
    //! The host atmosphere's density at an altitude, for the fallback when the table is unusable.
    virtual double HostDensity(double altitude) const;

  private:
    //! The bounded 304 / 305 / rollout branches of OnPreStep.
    void EntryStep(double simT, double simDT);
    void TAEMStep(double simT, double simDT);
    void RolloutStep(double dt);
    //! Wheel brakes of the rollout at a steady deceleration below AUTOBRAKE_SPEED_m_s.
    void AutoBrake(double airspeed, double dt);
    //! Steering command (-1..1, as the hand controller's yaw) that holds the centreline at this gain.
    double CentrelineSteering(double gain);
    //! Resets THRUSTER_CMD lines 3-5 at every mode entry.
    void ResetTranslationCommands();
    //! [m/s] horizon airspeed vector of the host (zero when it has none).
    VECTOR3 HorizonAirspeed() const;
    //! Sets SITE_ID when the index exists; false (logged) otherwise.
    bool SelectSite(int siteID, const char* source);

    // ---- life cycle and display ----
    bool initStep_ = true;
    bool firstGuidanceStep_ = false;
    bool rollout_ = false;
    double brakeLevel_ = 0.0;         //!< 0..1 wheel brakes of the rollout
    double lastRolloutSpeed_ = -1.0;  //!< [m/s] airspeed at the previous rollout step; < 0 before the first
    double nextBlink_ = 0.0;
    bool blink_ = true;

    // ---- vehicle state ----
    double mass_ = 1.0;                             //!< [kg]
    double alpha_ = 0.0, beta_ = 0.0, bank_ = 0.0;  //!< [deg] DAP sign of bank
    std::array<double, AXES> rates_{};              //!< [deg/s] pitch, yaw, roll, compensated
    std::array<double, AXES> rateCommands_{};       //!< [deg/s]
    double filteredQbar_psf_ = 0.0;

    // ---- control laws ----
    PIDController pitchPID_, rollPID_, yawPID_, qbarPID_, keasPID_;
    double lastSpeedbrakeLever_ = 1.0;
    std::array<bool, AXES> rcsActive_{true, true, true};
    std::array<bool, AXES> surfaceActive_{false, false, false};
    std::array<bool, AXES> jetFiring_{false, false, false};
    double elevon_ = 0.0, aileron_ = 0.0, rudder_ = 0.0;  //!< -1..1

    // ---- entry guidance ----
    entry::EntryProfileState entry_;
    double bankSign_ = 1.0;
    bool firstRollReversal_ = false;
    MovingAverageFilter altitudeFilter5_{5.0}, rateFilter10_{10.0}, accelerationFilter20_{20.0};
    //! Previous 5-s and 10-s averages; unset until the first entry step, which then takes the current.
    std::array<double, 2> previousAverages_{};
    bool filtersPrimed_ = false;
    std::array<double, 3> filterAverages_{};  //!< latest 5-s, 10-s, 20-s averages
    double entryBankReference_ = 0.0;         //!< [deg] last bank reference of entry guidance
    double entryRange_ = 0.0;                 //!< [m]
    double azimuthError_ = 0.0;               //!< [deg]

    // ---- TAEM and approach ----
    int taemPhase_ = 0;
    int approachMode_ = 0;  //!< 0 overhead, 1 straight-in
    bool sideR_ = false;
    double flareGammaCommand_ = -20.0;  //!< [deg]
    double bankFadeTime_ = 5.0;         //!< [s]
    double hacRadius_ = 6096.0;         //!< [m]
    double range_ = 0.0;                //!< [m] to the threshold, TAEM and approach
    double lastNzSample_ = -1.0;        //!< [s]
    MovingAverageFilter nzFilter_{1.0};
    double averageNz_ = 0.0;    //!< [g]
    double nzCommand_ = 0.0;    //!< [g] Nz command increment
    double bankCommand_ = 0.0;  //!< [deg]

    // ---- landing sites ----
    std::vector<LandingSiteData> sites_;
    int siteID_ = 0;
    bool sec_ = false;
    RunwayFrame runway_;
    OBJHANDLE gravityRef_ = nullptr;
    std::unique_ptr<AirDensityTable> densityTable_;
    //! Built from HostDensity at the first lookup that finds the density table unusable.
    mutable std::unique_ptr<AirDensityTable> hostAtmosphereTable_;

    // ---- ports ----
    discsignals::DiscInPort hcPitch_, hcYaw_, hcRoll_, hcSpeedbrake_;
    discsignals::DiscOutPort elevonCmd_, aileronCmd_;
    std::array<discsignals::DiscOutPort, AXES> rotationCmd_;
    discsignals::DiscInPort pitchAutoIn_, rollYawAutoIn_;
    discsignals::DiscOutPort pitchAutoOut_, rollYawAutoOut_, pitchCSS_, rollYawCSS_;
    discsignals::DiscInPort speedbrakeAutoIn_;
    discsignals::DiscOutPort speedbrakeAutoOut_;
};

}  // namespace dps
