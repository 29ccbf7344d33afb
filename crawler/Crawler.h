// The crawler-transporter vessel: it carries the mobile launch platform between the assembly
// building and the pads. It does not use the host's physics to move: it stays landed and every
// pre-step computes its own speed, steering, heading and surface position, writes them back to the
// host, raises its body on the jacking system and levels it on a pad ramp.
//
// Lifecycle (the host's order): constructor (framework parts, engine, sound waves) -> clbkSetClassCaps
// (mass, meshes, animations, "XMLP" point, touchdown points) -> clbkLoadStateEx (keys, @SUBSYSTEM and
// @PANEL blocks) -> clbkPostCreation (engine, panels, then the vessel's own ports) -> per frame
// clbkPreStep (first-step set-up, engine, panels, drive) and clbkPostStep -> clbkSaveState.
//
// Cabs (CrawlerCabPanels.h, LDS.h): each cab's left, centre and right panel and its laser docking
// display, in panel group 0 (forward cab) or 1 (rear cab).
//
// Bundles (CrawlerWiring.h; the engine and panels realize before the vessel connects its own ports):
//   CRAWLER_STEERING 8: 0, 1 commanded steering of truck pair 0, 1; 2 great-circle, 3 crab,
//                       4 independent mode; 5, 6 actual steering pair 0, 1; 7 reduced range
//   CRAWLER_BRAKE 2:    0 keyboard brake (held), 1 panel brake (latched)
//   CRAWLER_SPEED 16:   0 speed [m/s], 1 target speed [m/s]
//   CRAWLER_ENGINE 16:  0 engine power (-1..1), 1 neutral, 2 drive forward, 3 drive reverse
//   CRAWLER_JEL 1:      0 average jacking-and-levelling height / 1.8 m
//
// Scenario keys (after the host's own state lines): VELOCITY, TGT_VELOCITY [m/s], STEERING_ACTUAL,
// STEERING_COMMANDED (pair 0, pair 1, fractions of the steering limit), JACK_HEIGHT [m],
// TARGET_JACK_INDEX, ANGLE (truck angles A, B [rad]), VIEWPOS, STANDALONE, GROUND_POS (latitude,
// longitude, heading [rad]); then the "@SUBSYSTEM Engine" block and the cabs' "@PANEL" blocks. A value
// that is no finite number within its range below is logged with its line and the key's old value kept.
#pragma once

#include <discsignals/DiscPorts.h>
#include <discsignals/DiscreteBundle.h>
#include <interop/Lookup.h>
#include <math/SameBits.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>
#include <subsystems/Subsystem.h>
#include <vc/BasicPanel.h>
#include <vc/PanelGroup.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "CrawlerWiring.h"

class CrawlerEngine;
namespace vc {
class CrawlerLeftPanel;
class CrawlerCenterPanel;
class CrawlerRightPanel;
class LDS;
}  // namespace vc

namespace crawler {

// ---- geometry shared by every part of the module (vessel frame, metres) ----
inline const VECTOR3 kFwdCabPos{15.242, 4.544, 18.35};
inline const VECTOR3 kRearCabPos{-15.242, 4.544, -18.35};
inline const VECTOR3 kMLPAttachPos{0, 6, 0};
inline const VECTOR3 kMLPAttachDir{0, -1, 0};
inline const VECTOR3 kMLPAttachRot{0, 0, 1};
constexpr double kSteeringLimit_rad = 6.0 * RAD;  //!< a steering value of 1

// ---- drive ----
constexpr double kMaxSpeedFree_ms = 0.89408;       //!< 2 mph
constexpr double kMaxSpeedCarrying_ms = 0.357632;  //!< 0.8 mph, with a platform
constexpr double kTargetSpeedRate_ms2 = 0.1;
constexpr double kRollingResistance_ms2 = 0.0025;
constexpr double kKeyboardBrakeResistance_ms2 = 0.0075;  //!< replaces the rolling resistance
constexpr double kPanelBrakeResistance_ms2 = 0.01;       //!< added
constexpr double kStopSpeed_ms = 0.01;
constexpr double kStopAccel = 0.00001;
constexpr double kKeySteeringRate = 0.2;           //!< per second, times the range factor
constexpr double kReducedRangeFactor = 2.0 / 6.0;  //!< with CRAWLER_STEERING line 7
constexpr double kCommandLead = 1.0 / 6.0;         //!< one degree ahead of the actual steering
constexpr double kActualSteeringRate = 0.125;      //!< per second
constexpr double kSteeringDeadBand = 0.0001;
constexpr double kTurningDivisor_m = 254.0;
constexpr double kJackHeights_m[] = {0.4, 0.9, 1.8};
constexpr int kJackHeightCount = 3;
constexpr double kJackRate_ms = 0.0025;
constexpr double kJackDeadBand_m = 0.001;
constexpr double kNormalisingHeight_m = 1.8;
constexpr double kRampStart_m = 392.0;
constexpr double kRampSlope = 15.45 / 262.5;
constexpr double kRampHeightLimit_m = 15.45;
constexpr double kRampLateralBand_m = 10.0;
constexpr double kHalfLength_m = 20.0;
constexpr double kTruckPointNear_m = 7.777;
constexpr double kTruckPointFar_m = 19.473;
constexpr double kDefaultRampHeight_m = 0.01;
constexpr double kTreadFactor_per_m = 0.44704 / 5.252742917 * 168.0;

// ---- accepted scenario values: generous bounds around what the real crawler-transporter does ----
constexpr orvex::NumberRange kSpeedRange_ms{-2.0, 2.0};       //!< over twice its 2 mph top speed, either way
constexpr orvex::NumberRange kTargetSpeedRange_ms{0.0, 2.0};  //!< the drive sets 0 .. top speed
constexpr orvex::NumberRange kSteeringRange{-1.0, 1.0};       //!< the full steering limit either way
constexpr orvex::NumberRange kJackHeightRange_m{0.0, 2.0};    //!< the jacks travel 1.8 m
//! A pad ramp tilts the trucks 3.4 deg; beyond 10 deg the truck animation leaves its 0..1 range.
constexpr orvex::NumberRange kTruckAngleRange_rad{-10.0 * RAD, 10.0 * RAD};
constexpr orvex::NumberRange kLatitudeRange_rad{-PI05, PI05};
constexpr orvex::NumberRange kLongitudeRange_rad{-PI2, PI2};
constexpr orvex::NumberRange kHeadingRange_rad{-PI2, PI2};
constexpr int kViewCount = 7;  //!< cockpit positions 0..6

// ---- platform ----
// The platform and pad classes are the launch site's published ones.
constexpr const char* kMLPClass = interop::kMLPClass;
constexpr const char* kPadClassPrefix = interop::kPadClassPrefix;
constexpr const char* kMLPAttachId = "XMLP";
constexpr double kStandStill_ms = 0.00001;
constexpr double kPickUpDistance_m = 5.0;
constexpr double kPickUpHeight_m = 0.5;
constexpr double kSetDownDistance_m = 5.0;
constexpr double kSetDownHeight_m = 0.25;

// ---- sound ----
constexpr int kWaveEngine = 1, kWaveStartup = 2, kWaveShutdown = 3;

//! The voltages of the lines of a vessel's bundles that some port reads, as last seen, to tell a step
//! whose inputs are exactly those of the step before. The lines are picked at the first call, once
//! every part has connected its ports (they connect at post-creation).
class LineSnapshot {
  public:
    //! True when every read line holds, bit for bit, what it held at the last call (false at the
    //! first call and after Invalidate); takes the lines either way.
    bool Unchanged(const discsignals::DiscreteBundleManager& bundles);
    //! The next call picks the lines anew and counts as a change.
    void Invalidate() { valid_ = false; }

  private:
    //! Read lines first .. end - 1 of one bundle.
    struct Run {
        const discsignals::DiscreteBundle* bundle;
        int first, end;
    };
    std::vector<Run> runs_;
    std::vector<std::uint32_t> bits_;  //!< of the runs' lines in order
    bool valid_ = false;
};

//! Module-wide drawing surfaces of bitmaps 101 (push buttons and lights), 102 (digits), 103 (brake light).
struct ModuleSurfaces {
    HINSTANCE module = nullptr;
    SURFHANDLE pbi = nullptr;
    SURFHANDLE digits = nullptr;
    SURFHANDLE lights = nullptr;
};
const ModuleSurfaces& GetModuleSurfaces();

}  // namespace crawler

class Crawler : public VESSEL3 {
  public:
    Crawler(OBJHANDLE hVessel, int flightModel);
    ~Crawler() override;

    // host callbacks
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simT, double simDT, double mjd) override;
    void clbkPostStep(double simT, double simDT, double mjd) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;
    int clbkConsumeDirectKey(char* kstate) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkLoadGenericCockpit() override;
    bool clbkLoadVC(int id) override;
    bool clbkVCMouseEvent(int id, int event, VECTOR3& p) override;
    bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    //! Answers the host's wiring audit message (orvex/messages.h); nothing else.
    int clbkGeneric(int message, int parameter, void* context) override;

    // services for the crawler's own parts
    discsignals::DiscreteBundleManager* GetBundleManager() const { return bundleManager_.get(); }
    int GetSoundID() const { return soundID_; }
    //! Cab 0 (forward, the reversed panel mesh) or 1 (rear); null before the class caps.
    MESHHANDLE GetCabPanelMesh(int cab) const;
    //! The panels of a cab (0 forward, 1 rear), owned by its panel group.
    struct Cab {
        vc::CrawlerLeftPanel* left = nullptr;
        vc::CrawlerCenterPanel* center = nullptr;
        vc::CrawlerRightPanel* right = nullptr;
        vc::LDS* lds = nullptr;
    };
    const Cab& GetCab(int cab) const { return cabs_[cab == 0 ? 0 : 1]; }
    bool IsMLPAttached() const;
    void SetView(int index);
    void ResetView() { SetView(viewPos_); }
    void SetExteriorMeshVisibility(WORD mode);
    void AttachMLP();
    void DetachMLP();
    //! Touchdown points and truck animations from the jacking height, ramp values and heading.
    void UpdateTouchdownPoints();
    //! True on the ramp of the pad at offset (east, 0, north from the crawler); sets the ramp values.
    bool CheckPadRamp(const VECTOR3& offset);
    //! Another vessel's offset from the crawler on a flat local grid: (east, 0, north) [m].
    VECTOR3 CalcGroundOffset(OBJHANDLE vessel, const VESSELSTATUS2& status) const;
    //! The same for a place (longitude, latitude [rad]).
    VECTOR3 CalcGroundOffset(double lng, double lat, const VESSELSTATUS2& status) const;
    void UpdateTreadWheelCentres();
    void DefineAnimations(bool use1980Mesh);
    //! Adds a transform the crawler keeps (and deletes) to a host animation.
    ANIMATIONCOMPONENT_HANDLE AddManagedAnimationComponent(UINT anim, double state0, double state1,
                                                           MGROUP_TRANSFORM* transform,
                                                           ANIMATIONCOMPONENT_HANDLE parent = nullptr);

    // state, read by tests
    CrawlerEngine* GetEngine() const { return engine_; }
    double GetSpeed() const { return speed_; }
    double GetTargetSpeed() const { return targetSpeed_; }
    double GetMaxSpeed() const { return maxSpeed_; }
    double GetActualSteering(int pair) const { return steerActual_[pair & 1]; }
    double GetCommandedSteering(int pair) const { return steerCommanded_[pair & 1]; }
    double GetJackHeight() const { return jackHeight_; }
    int GetTargetJackIndex() const { return targetJackIndex_; }
    double GetRampHeight(int which) const { return which == 0 ? rampHeightA_ : rampHeightB_; }
    double GetTruckAngle(int which) const { return which == 0 ? truckAngleA_ : truckAngleB_; }
    double GetGroundHeading() const { return groundHeading_; }
    bool IsGroundPositionKnown() const { return groundPosKnown_; }
    int GetViewPos() const { return viewPos_; }
    bool IsStandalone() const { return standalone_ != 0; }
    double GetTreadPosition() const { return treadPos_; }
    OBJHANDLE GetCarriedMLP() const { return mlp_; }
    ATTACHMENTHANDLE GetMLPAttachment() const { return ahMLP_; }
    UINT GetTruckAngleAnim(int truck) const { return animTruckAngle_[truck]; }
    UINT GetJackAnim(int truck) const { return animJack_[truck]; }
    UINT GetTreadAnim() const { return animTread_; }
    const std::vector<OBJHANDLE>& GetPads() const { return pads_; }

    //! A value last handed to the host. The crawler redoes its touchdown points and truck poses
    //! once per pad in every frame; only a value that differs (bit for bit) is passed on, since the
    //! host re-places a landed vessel and moves mesh points on every call.
    struct Applied {
        bool known = false;
        double value = 0;
        //! True (and the value kept) when v is not the value last handed over.
        bool Change(double v);
    };
    //! SetAnimation, left out when the state is the one last set.
    void SetAnimationOnChange(UINT anim, double state, Applied& last);

  private:
    void InitFirstStep();
    void FindPads();
    void ConnectOwnPorts();
    void DriveStep(double simDT);
    //! Step 10 of the drive: the ramp values from the pads, unless nothing they depend on moved.
    void CheckPadRamps();
    //! The main-body groups of the jack animations for one mesh variant, then the shared parts.
    void DefineAnimations1980Mesh();
    void DefineAnimationsStdMesh();
    void DefineTruckAnimations(const UINT bodyGroups[4][4]);
    //! One numeric scenario key bound to the members it sets: the table both the loader and the save use.
    struct NumberKey {
        const char* key;
        int count;                    //!< numbers on the line, 1..3
        orvex::NumberRange range[3];  //!< of each number
        const char* unit;             //!< for the log line
        double* real[3];              //!< the members set, or null for an integer key
        int* integer;
        bool* known;  //!< set when the line is taken, or null
    };
    std::array<NumberKey, 10> NumberKeys();
    bool ParseVesselKey(const char* line);

    vc::PanelGroup<Crawler> pgForward_;  //!< group 0, the forward cab
    vc::PanelGroup<Crawler> pgRear_;     //!< group 1, the rear cab
    std::array<Cab, 2> cabs_;

    // the vessel's own ports, connected after the engine and the panels have realized
    std::array<discsignals::PortSpec, 14> Ports() {
        using namespace crawler;
        return {{{kSteeringSpec, kSteerCmd0, steerCmdOut_[0]},
                 {kSteeringSpec, kSteerCmd1, steerCmdOut_[1]},
                 {kSteeringSpec, kSteerAct0, steerActOut_[0]},
                 {kSteeringSpec, kSteerAct1, steerActOut_[1]},
                 {kSteeringSpec, kGreatCircle, greatCircleIn_},
                 {kSteeringSpec, kCrab, crabIn_},
                 {kSteeringSpec, kIndependent, independentIn_},
                 {kSteeringSpec, kReducedRange, reducedRangeIn_},
                 {kBrakeSpec, kKeyboardBrake, keyboardBrakeOut_},
                 {kBrakeSpec, kKeyboardBrake, keyboardBrakeIn_},
                 {kBrakeSpec, kPanelBrake, panelBrakeIn_},
                 {kSpeedSpec, kSpeed, speedOut_},
                 {kSpeedSpec, kTargetSpeed, targetSpeedOut_},
                 {kJELSpec, kJELHeight, jelOut_}}};
    }
    discsignals::DiscOutPort steerCmdOut_[2], steerActOut_[2];
    discsignals::DiscInPort greatCircleIn_, crabIn_, independentIn_, reducedRangeIn_;
    discsignals::DiscOutPort keyboardBrakeOut_;
    discsignals::DiscInPort keyboardBrakeIn_, panelBrakeIn_;
    discsignals::DiscOutPort speedOut_, targetSpeedOut_;
    discsignals::DiscOutPort jelOut_;

    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;
    std::vector<OBJHANDLE> pads_;

    std::unique_ptr<discsignals::DiscreteBundleManager> bundleManager_;
    std::unique_ptr<SubsystemDirector<Crawler>> director_;
    CrawlerEngine* engine_ = nullptr;  //!< owned by the director

    int soundID_ = -1;

    double targetSpeed_ = 0, speed_ = 0, maxSpeed_ = crawler::kMaxSpeedFree_ms;  // [m/s]
    bool speedIncHeld_ = false, speedDecHeld_ = false;
    double steerActual_[2] = {0, 0}, steerCommanded_[2] = {0, 0};  //!< fractions of the steering limit
    bool steerIncrease_ = false, steerDecrease_ = false, steerCentre_ = false;
    double jackHeight_ = 0;  //!< [m]
    int targetJackIndex_ = 0;
    double rampHeightA_ = crawler::kDefaultRampHeight_m, rampHeightB_ = crawler::kDefaultRampHeight_m;
    double truckAngleA_ = 0, truckAngleB_ = 0;                  //!< [rad]
    double groundLat_ = 0, groundLng_ = 0, groundHeading_ = 0;  //!< [rad]
    bool groundPosKnown_ = false;
    VESSELSTATUS2 vs_;

    int viewPos_ = 0;
    bool genericCockpit_ = false;
    int standalone_ = 0;
    bool firstStepDone_ = false;

    OBJHANDLE mlp_ = nullptr;            //!< the carried platform
    ATTACHMENTHANDLE ahMLP_ = nullptr;   //!< the platform's parent point the crawler holds
    ATTACHMENTHANDLE ahXMLP_ = nullptr;  //!< the crawler's own child point
    OBJHANDLE gravityRef_ = nullptr;

    UINT meshBody_ = 0, meshTrucks_[4] = {0, 0, 0, 0}, meshCabFwd_ = 0, meshCabRear_ = 0;
    MESHHANDLE cabPanelMesh_[2] = {nullptr, nullptr};

    UINT animTruckAngle_[4] = {0, 0, 0, 0}, animJack_[4] = {0, 0, 0, 0}, animTread_ = 0;
    bool animationsDefined_ = false;
    double treadPos_ = 0;

    //! Cab panel steps are left out while every line they read is as in the step before: each of
    //! their parts then does nothing but the displays that redraw at every step.
    crawler::LineSnapshot cabPreLines_, cabPostLines_;
    //! A state handed to the host once: from then on the same place is not handed over again.
    bool stateHandedOver_ = false;
    //! What the last pad-ramp check worked from: the crawler's place and heading and the places of
    //! the pads it looked at, up to the one it stopped at.
    struct PadPlace {
        bool live;
        double lng, lat;  //!< [rad]
    };
    PadPlace PlaceOf(OBJHANDLE pad) const;
    bool rampInputsKnown_ = false;
    double rampLng_ = 0, rampLat_ = 0, rampHeading_ = 0;
    OBJHANDLE rampGravityRef_ = nullptr;
    std::vector<PadPlace> rampPads_;
    Applied touchdownHeight_;  //!< the height of the touchdown points last set
    Applied truckAngleState_[4], jackState_[4], treadState_;
    //! What UpdateTouchdownPoints last worked from: with the same inputs every value it would hand
    //! over is the one it handed over then, so it has nothing to do.
    struct TouchdownInputs {
        double jackHeight, rampHeightA, rampHeightB, truckAngleA, truckAngleB, heading;
        bool animationsDefined;
    };
    bool touchdownInputsKnown_ = false;
    TouchdownInputs touchdownInputs_{};
    Applied treadJackHeight_;             //!< the jacking height the tread wheel centres last moved with
    std::vector<UINT> truckGroups_;       //!< every truck mesh group but 62 and 63
    std::deque<UINT> singleGroups_;       //!< one-group lists of the transforms (stable addresses)
    VECTOR3 truckAngleVertex_[4];         //!< the one-vertex lists the truck-angle rotations move
    MGROUP_ROTATE* treadWheels_[8] = {};  //!< two per truck; owned through transforms_
    double treadWheelX_[8] = {};

    VISHANDLE visual_ = nullptr;
};
