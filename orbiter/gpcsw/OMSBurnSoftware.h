// The orbital manoeuvre system burns: the MNVR page of major modes 104, 105, 106, 202, 301, 302 and 303.
//
// The crew (or the orbit targeting, through SetPEG7Targets) enters a time of ignition and either a PEG 7
// ΔV in the local-vertical/local-horizontal frame or, outside 202, PEG 4 targets from which an iterative
// targeting computes that ΔV. LOAD (ITEM 22) computes the gimbal trim, the burn duration from the rocket
// equation, the burn attitude and the predicted orbit after the burn; ITEM 27 flies the orbit autopilot
// to the burn attitude; EXEC within 15 s of TIG arms the burn. In 104, 105, 202 and 302 an armed burn
// fires the selected engines at TIG, the autopilot steers the thrust, and the engines are cut off when
// the planned burn time has run out (the velocity to go is only shown).
//
// Every LOAD plans a new burn: it clears the armed, started and done states of the one before, so a
// second burn (OMS 2 after OMS 1) ignites.
//
// Ports (Realize): "LOMS" and "ROMS" line 2 fire (out), line 3 pitch gimbal (volts = degrees / 6) and
// line 4 yaw gimbal (volts = degrees / 7), out and in.
//
// Scenario keys (software block), written in this order:
//   OMS <0..3>                      selection: both, left, right, RCS
//   PEG7 <vx> <vy> <vz>             [ft/s] LVLH ΔV
//   PEG4 <C1> <C2> <HT> <thetaT>    [ft/s, -, nmi, deg]; written outside 202 while θT is set
//   Trim <p> <ly> <ry>              [deg]
//   BURN_ATT <pitch> <yaw> <roll>   [deg] inertial
//   WT <lb>
//   TIG <day> <hour> <minute> <second>   MET
//   TV_ROLL <deg>
//   MNVR <loaded> <maneuver>
//   TIMER                           present while the countdown is shown
#pragma once

#include <discsignals/DiscPorts.h>
#include <math/Units.h>

#include <array>
#include <optional>

#include "OrbiterWiring.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/PEG4Targeting.h"
#include "gpcsw/SimpleGPCSoftware.h"
#include "gpcsw/StateVectorPropagator.h"

namespace dps {

class OrbitDAP;
class StateVectorSoftware;

class OMSBurnSoftware : public SimpleGPCSoftware {
  public:
    enum OMSSelection { OMS_BOTH = 0, OMS_LEFT = 1, OMS_RIGHT = 2, OMS_RCS = 3 };

    // Page items.
    static constexpr int ITEM_OMS_BOTH = 1;
    static constexpr int ITEM_RCS_SEL = 4;
    static constexpr int ITEM_TV_ROLL = 5;
    static constexpr int ITEM_TRIM_P = 6;
    static constexpr int ITEM_TRIM_RY = 8;
    static constexpr int ITEM_WT = 9;
    static constexpr int ITEM_TIG_DAY = 10;
    static constexpr int ITEM_TIG_SECOND = 13;
    static constexpr int ITEM_C1 = 14;
    static constexpr int ITEM_THETA_T = 17;
    static constexpr int ITEM_VX = 19;
    static constexpr int ITEM_VZ = 21;
    static constexpr int ITEM_LOAD = 22;
    static constexpr int ITEM_TIMER = 23;
    static constexpr int ITEM_MNVR = 27;

    static constexpr double EXEC_WINDOW = 15.0;                         //!< [s] before TIG
    static constexpr double OMS_THRUST = 26700.0;                       //!< [N] per engine
    static constexpr double OMS_EXHAUST_VELOCITY = 3098.9013999999997;  //!< [m/s]
    static constexpr double OMS_MASS_FLOW = 8.61595660965528;           //!< [kg/s] per engine
    static constexpr double LB_PER_KG = 2.205;
    static constexpr double KG_PER_LB = 0.45359237;  //!< the PEG 4 acceleration's weight conversion
    static constexpr double ENTRY_INTERFACE_ALTITUDE = 121920.00000048768;  //!< [m] 400 000 ft
    //! A weight outside this is refused: it would make the burn's mass meaningless (TGO, acceleration).
    static constexpr double WT_MIN = 1000.0;          //!< [lb]
    static constexpr double WT_MAX = 1000000.0;       //!< [lb]
    static constexpr double REFRESH_INTERVAL = 60.0;  //!< [s] simulation time between apsis updates
    static constexpr double PROPAGATOR_STEP = 0.2;    //!< [s]
    static constexpr int PROPAGATOR_STEPS = 50;
    static constexpr double PROPAGATOR_HORIZON = 7200.0;  //!< [s]

    //! The lines it reads and writes, connected by Realize.
    std::array<discsignals::PortSpec, 10> Ports() {
        using namespace wiring;
        return {{{kLOMS, kOMSFire, fireLeft_},
                 {kROMS, kOMSFire, fireRight_},
                 {kLOMS, kOMSPitch, pitchLeft_},
                 {kROMS, kOMSPitch, pitchRight_},
                 {kLOMS, kOMSYaw, yawLeft_},
                 {kROMS, kOMSYaw, yawRight_},
                 {kLOMS, kOMSPitch, pitchLeftIn_},
                 {kROMS, kOMSPitch, pitchRightIn_},
                 {kLOMS, kOMSYaw, yawLeftIn_},
                 {kROMS, kOMSYaw, yawRightIn_}}};
    }

    explicit OMSBurnSoftware(SimpleGPCSystem* system);
    ~OMSBurnSoftware() override;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ItemInput(std::uint16_t spec, int item, const char* value) override;
    bool ExecPressed(std::uint16_t spec) override;
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override;

    //! A computed burn from the orbit targeting: TIG [s MET] and the LVLH ΔV [m/s]. Fills the page's TIG
    //! and PEG 7 fields only; the crew loads it.
    void SetPEG7Targets(double tigSeconds, const VECTOR3& deltaV_m_s);

    //! Plans the burn from the page's targets; with computeAttitude also the burn attitude.
    void LoadBurn(bool computeAttitude);
    void StartBurn();
    void TerminateBurn();
    void StartPEG4Targeting();
    void UpdateApsides();
    void UpdateBurnPropagator();
    void CalcDeorbitCoastAttitude();

    // ---- state, for the page and for tests ----
    int GetOMSSelection() const { return omsSelection_; }
    const DHMS& GetTIG() const { return tig_; }
    double GetTIGSeconds() const { return tigSeconds_; }
    VECTOR3 GetPEG7() const { return peg7_; }
    VECTOR3 GetTrim() const { return trim_; }
    double GetWT() const { return WT_; }
    double GetTGO() const { return tgo_; }
    double GetVTOT() const { return vtot_; }
    VECTOR3 GetVGO() const { return vgo_; }
    VECTOR3 GetBurnAttitude() const { return burnAttitude_; }
    double GetTVRoll() const { return tvRoll_; }
    bool IsLoaded() const { return loaded_; }
    bool IsArmed() const { return armed_; }
    bool IsBurnStarted() const { return burnStarted_; }
    bool IsBurnDone() const { return burnDone_; }
    bool IsManeuverSet() const { return maneuver_; }
    bool IsTimerSet() const { return timer_; }
    bool IsPEG4Pending() const { return peg4Pending_; }
    double GetBurnStartTime() const { return burnStartTime_; }
    //! [m] predicted after the burn.
    double GetTargetApoapsis() const { return targetApoapsis_; }
    double GetTargetPeriapsis() const { return targetPeriapsis_; }
    double GetCurrentApoapsis() const { return curApoapsis_; }
    double GetCurrentPeriapsis() const { return curPeriapsis_; }
    std::optional<double> GetEntryInterfaceTime() const { return entryInterfaceTime_; }
    const PEG4Targeting& GetPEG4Targeting() const { return peg4_; }

  private:
    bool InEXECMode() const;
    double MET() const;
    double PlanetRadius() const;
    //! [m/s] PEG 7 ΔV in the LVLH frame.
    VECTOR3 DeltaV() const { return peg7_ * units::kMetresPerFoot; }
    //! VGO in the page's body axes [ft/s] from the inertial VGO [m/s] and the vessel's attitude.
    void UpdateVGODisplay();

    // ---- ports ----
    discsignals::DiscOutPort fireLeft_, fireRight_;
    discsignals::DiscOutPort pitchLeft_, pitchRight_, yawLeft_, yawRight_;
    discsignals::DiscInPort pitchLeftIn_, pitchRightIn_, yawLeftIn_, yawRightIn_;

    // ---- targets (page and scenario) ----
    int omsSelection_ = OMS_BOTH;
    DHMS tig_;
    double tigSeconds_ = 0.0;  //!< [s] MET, set on LOAD
    double WT_ = 0.0;          //!< [lb]; the vessel's at Realize and at each switch into an active mode
    VECTOR3 peg7_{};           //!< [ft/s] LVLH
    double C1_ = 0.0;          //!< [ft/s]
    double C2_ = 0.0;
    double HT_ = 0.0;         //!< [nmi]
    double thetaT_ = 0.0;     //!< [deg]
    VECTOR3 trim_{};          //!< [deg] P, LY, RY
    double tvRoll_ = 0.0;     //!< [deg]
    VECTOR3 burnAttitude_{};  //!< [deg] pitch, yaw, roll, inertial

    // ---- burn ----
    double vtot_ = 0.0;           //!< [ft/s]
    double tgo_ = 0.0;            //!< [s]
    VECTOR3 vgo_{};               //!< [ft/s] page body axes
    VECTOR3 vgoInertial_{};       //!< [m/s] global frame
    double burnStartTime_ = 0.0;  //!< [s] MET
    bool burnStarted_ = false;
    bool burnDone_ = false;
    bool loaded_ = false;
    bool armed_ = false;
    bool maneuver_ = false;
    bool timer_ = false;
    bool peg4Pending_ = false;
    bool planPending_ = false;      //!< loaded before the state vectors could place the burn
    bool planAttitude_ = false;     //!< the pending plan computes the burn attitude
    double lastRefresh_ = -100.0;   //!< [s] simT
    double lastBurnStepMET_ = 0.0;  //!< [s]

    // ---- predictions ----
    PEG4Targeting peg4_;
    StateVectorPropagator burnPropagator_;
    OMSBurnPropagator burnPerturbation_;
    OBJHANDLE gravityRef_ = nullptr;
    double curApoapsis_ = 0.0, curApoapsisTime_ = 0.0;     //!< [m], [s MET]
    double curPeriapsis_ = 0.0, curPeriapsisTime_ = 0.0;   //!< [m], [s MET]
    std::optional<double> entryInterfaceTime_;             //!< [s MET]; empty when never reached
    double targetApoapsis_ = 0.0, targetPeriapsis_ = 0.0;  //!< [m]

    OrbitDAP* dap_ = nullptr;
    StateVectorSoftware* stateVectors_ = nullptr;
};

}  // namespace dps
