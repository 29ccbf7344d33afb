// The orbiter vessel.
//
// Host lifecycle as this class takes it:
//   constructor: panel groups, own ports, default mission, options, bundle and bus managers, the
//                cockpit panels, the keyboards, the subsystem director with its roster, display-unit
//                assignment, mesh templates, lights and exhaust textures (Atlantis.cpp)
//   clbkSetClassCaps: options, class keys, every subsystem's class capabilities
//   clbkLoadStateEx: vessel keys, "@PANEL" blocks, the director, then the host
//                (AtlantisState.cpp)
//   clbkPostCreation: sound kit, realize subsystems, then panel groups, then the vessel's own ports
//   clbkPreStep: stack mass, the director's and the panel groups' steps, commands to thrusters
//                (AtlantisPreStep.cpp)
//   clbkPostStep: the director's and the panel groups' steps, then the launch-stack state machine,
//                gear, drag chute, speedbrake, cameras and plasma glow (AtlantisPostStep.cpp)
//   clbkVisualCreated / clbkVisualDestroyed: the device meshes the glow and the mission texture use
//   clbkConsumeBufferedKey / clbkPlaybackEvent: keyboard and replay tables (AtlantisKeys.cpp)
//   clbkSaveState: the host's lines, the vessel keys, the subsystem blocks, the panel blocks
//   destructor: director, keyboards, animation transforms, managers, options, then the panel groups.
//
// The own virtual operations after the host's callbacks are the vessel's service interface to its
// subsystems, panels, GPC software and other modules (AtlantisServices.cpp; other modules reach
// only those of IOrvexOrbiter); their order is part of that interface and must not change.
#pragma once

#include <discsignals/DiscPorts.h>
#include <discsignals/DiscreteBundle.h>
#include <interop/IOrvexOrbiter.h>
#include <orvex/cockpit.h>
#include <orvex/vessel.h>
#include <subsystems/AtlantisSubsystem.h>
#include <vc/PanelGroup.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlightTimeline.h"
#include "GimbalTurn.h"
#include "OrvexOptions.h"
#include "aero/Airfoils.h"
#include "panels/OldStylePanels.h"

struct lua_State;

namespace mission {
class Mission;
}
namespace eva_docking {
class ODS;
}
namespace dps {
class AP101S;
class GPC;
class IDP;
class MDM;
class MMU;
class MasterTimingUnit;
class ShuttleBusManager;
class SimpleGPCSystem;
class SimpleGPCSoftware;
}  // namespace dps
namespace gnc {
class IMU;
}
namespace vc {
class MDU;
class PanelA7A8ODS;
class PanelC3;
class PanelR2;
}  // namespace vc
namespace mps {
class SSME;
class EIU;
}  // namespace mps
class IOrvexMLP;
class Keyboard;
class APU;
class ActiveLatchGroup;
class LatchSystem;
class RMSSystem;
class StbdMPMSystem;
class PayloadBayOperations;

class Atlantis : public VESSEL3, public IOrvexOrbiter {
    //! In-process tests stand in for the stack configurations that create the propellant resources.
    friend struct VesselPropulsionTestAccess;
    //! In-process tests step the pad with main-engine levels that the engines' own post-step would
    //! overwrite before the stack state machine reads them.
    friend struct StackStateTestAccess;
    //! In-process tests take a vessel back to before its first mesh build.
    friend struct AnimationTestAccess;

  public:
    static constexpr int MDU_COUNT = 11;        //!< display units, ids 0..10
    static constexpr int IDP_COUNT = 4;         //!< display processors 1..4
    static constexpr int PAYLOAD_ENTRIES = 16;  //!< payload table (entry 15 unused)
    static constexpr int PLBD_CAMERAS = 4;      //!< payload-bay cameras A..D
    //! VC positions 13..16 look through payload-bay cameras A..D, 17 through the arm's elbow camera.
    static constexpr int VC_FIRST_CAMERA = 13;
    static constexpr int VC_LAST_CAMERA = 17;
    //! VC positions of the arm's elbow and end-effector cameras (only with the arm).
    static constexpr int VC_ARM_ELBOW_CAMERA = 17;
    static constexpr int VC_ARM_EE_CAMERA = 18;
    static constexpr std::size_t WING_NAME_LENGTH = 255;
    static constexpr std::size_t CARGO_MESH_LENGTH = 255;
    static constexpr double ET_FULL_LOAD_kg = 728715.23;
    //! Sound-kit slots of the main-engine waves.
    static constexpr int WAVE_SSME_IGNITION = 6;
    static constexpr int WAVE_SSME_SUSTAIN = 7;
    static constexpr int WAVE_RCS_JET = 1;  //!< sound slot of an RCS jet firing

    //! Stack status ("CONFIGURATION"): only increases during a flight.
    enum StackStatus : int { STACK_PAD = 0, STACK_SRB = 1, STACK_ET = 2, STACK_ORBITER = 3 };

    //! Display-unit ids.
    enum MDUID : std::uint16_t {
        MDUID_CDR1 = 0,
        MDUID_CDR2,
        MDUID_PLT1,
        MDUID_PLT2,
        MDUID_CRT1,
        MDUID_CRT2,
        MDUID_CRT3,
        MDUID_CRT4,
        MDUID_MFD1,
        MDUID_MFD2,
        MDUID_AFD
    };
    //! The display processor (1..4) each display unit is given at construction, by unit id.
    static constexpr std::array<int, MDU_COUNT> MDU_PRIMARY_IDP = {3, 1, 2, 3, 1, 2, 3, 4, 2, 1, 4};

    //! The panel groups, in member order; the index into the group table.
    enum PanelGroupIndex : int {
        PG_FORWARD = 0,
        PG_EMPTY1,
        PG_C3,
        PG_R2,
        PG_O6,
        PG_O17,
        PG_R11,
        PG_AFT,
        PG_EMPTY2,
        PANEL_GROUPS
    };
    // The order in which each broadcast reaches the panel groups. The orders differ by broadcast, and
    // within a frame they decide which panel sees another's new line value first; every loop over the
    // groups takes its order from here.
    //! clbkPostCreation: realizing the groups' panels.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_REALIZE_ORDER = {
        PG_FORWARD, PG_EMPTY1, PG_R2, PG_C3, PG_O6, PG_O17, PG_EMPTY2, PG_AFT, PG_R11};
    //! clbkPreStep.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_PRE_STEP_ORDER = {
        PG_EMPTY1, PG_FORWARD, PG_R2, PG_C3, PG_O6, PG_O17, PG_R11, PG_AFT, PG_EMPTY2};
    //! clbkPostStep: the pre-step's order.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_POST_STEP_ORDER =
        PANEL_GROUP_PRE_STEP_ORDER;
    //! clbkSaveState: the forward flight deck, then from PANEL_GROUP_SAVE_AFT_DECK on the aft flight deck.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_SAVE_ORDER = {
        PG_EMPTY1, PG_FORWARD, PG_R2, PG_C3, PG_O6, PG_O17, PG_R11, PG_AFT, PG_EMPTY2};
    static constexpr PanelGroupIndex PANEL_GROUP_SAVE_AFT_DECK = PG_R11;
    //! clbkLoadStateEx: the first group in this order that holds a "@PANEL" block's panel reads it.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_PARSE_ORDER = {
        PG_EMPTY1, PG_FORWARD, PG_R2, PG_C3, PG_O6, PG_O17, PG_R11, PG_AFT, PG_EMPTY2};
    //! clbkVCMouseEvent: offered until one group takes the event; the second spare group is never offered.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS - 1> PANEL_GROUP_MOUSE_ORDER = {
        PG_FORWARD, PG_EMPTY1, PG_R2, PG_C3, PG_O6, PG_O17, PG_AFT, PG_R11};
    //! clbkVCRedrawEvent: every group is offered the event, in member order.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_REDRAW_ORDER = {
        PG_FORWARD, PG_EMPTY1, PG_C3, PG_R2, PG_O6, PG_O17, PG_R11, PG_AFT, PG_EMPTY2};
    //! The coordinate-display key.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_COORDINATE_ORDER = {
        PG_FORWARD, PG_C3, PG_R2, PG_EMPTY1, PG_O6, PG_O17, PG_AFT, PG_R11, PG_EMPTY2};
    //! Defining the virtual cockpit when a stack configuration builds the meshes: member order.
    static constexpr std::array<PanelGroupIndex, PANEL_GROUPS> PANEL_GROUP_DEFINE_VC_ORDER = {
        PG_FORWARD, PG_EMPTY1, PG_C3, PG_R2, PG_O6, PG_O17, PG_R11, PG_AFT, PG_EMPTY2};

    struct PayloadEntry {
        double position_m = 0.0;
        double second = 0.0;
        std::int16_t value = 0;
    };

    Atlantis(OBJHANDLE hVessel, int flightModel);
    ~Atlantis() override;

    // ---- host callbacks ----
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkPostCreation() override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkSetStateEx(const void* status) override;
    void clbkPreStep(double simT, double simDT, double mjd) override;
    void clbkPostStep(double simT, double simDT, double mjd) override;
    bool clbkLoadVC(int position) override;
    bool clbkVCMouseEvent(int id, int event, VECTOR3& p) override;
    bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    void clbkMFDMode(int mfd, int mode) override;
    //! Hands the HUD to the GPC software that is active; true (the host draws none of its own).
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
    //! Message 2 gives a new script object the orbiter's methods; the trace columns and values, the
    //! flight report and the wiring report are answered (orvex/messages.h, AtlantisGeneric.cpp).
    int clbkGeneric(int message, int parameter, void* context) override;
    //! Gives the script object on top of the interpreter's stack the orbiter's methods (message 2).
    int InstallLuaMethods(lua_State* L);

    // ---- own virtual services, in their fixed slot order ----
    virtual discsignals::DiscreteBundleManager* GetBundleManager() const;
    virtual dps::ShuttleBusManager* GetBusManager() const;
    virtual double ReservedDoubleA() const;
    virtual double ReservedDoubleB() const;
    //! -1 with the tank gone; else the ET propellant in percent, truncated, at most 99.
    short GetETPropellantPercent() const override;
    //! -1 with the tank gone; else the ET propellant in percent.
    virtual double GetETPropellantLevel() const;
    //! Days, hours, minutes, seconds of MET clock 0; returns 0.
    virtual int GetMETComponents(int unused, short& days, short& hours, short& minutes, short& seconds) const;
    virtual double GetMET() const;
    //! In major mode 102 writes the first-stage reference of the MET and returns 0; else returns 1.
    virtual int GetFirstStageReference(int unused, double& reference) const;
    //! [ft/s] surface velocity along (velocity, velocity x down, down); 1 and nothing written when the
    //! speed or the distance to the reference body is 0.
    virtual int GetSurfaceVelocityFPS(int unused, VECTOR3& velocity_fps) const;
    //! IDP 1..4; null for any other number.
    virtual dps::IDP* GetIDP(unsigned short idp) const;
    virtual unsigned short GetLastCreatedMFD() const;
    virtual bool GetLiftOffFlag() const;
    //! The registered display unit of that id; null for a free id or an id above 10.
    virtual vc::MDU* GetMDU(unsigned short id) const;
    virtual double ReservedFifty(int a, int b) const;
    //! The negated centre of gravity of the stack, vessel frame.
    virtual const VECTOR3& GetOrbiterCoGOffset() const;
    //! Booster thruster level x 1000; -1 for a booster other than 0 or 1, or without boosters.
    virtual int GetSRBThrustLevel(short booster) const;
    virtual bool HasExternalAirlock() const;
    virtual bool IsValidSPEC(int unused, int spec) const;
    virtual int GetGPCMajorMode() const;
    virtual double GetSpeedbrakeCommand() const;
    virtual double GetSpeedbrakePosition() const;
    //! [kn] equivalent airspeed.
    virtual double GetKEAS() const;
    virtual int GetGearState() const;
    //! False for an id above 10 or one already taken.
    virtual bool RegisterMDU(unsigned short id, vc::MDU* mdu);
    virtual void SetAirDataProbeAnimation(int probe, double state);
    //! The state last set for probe 0 (left) or 1 (right); 0 for another index.
    double GetAirDataProbeAnimation(int probe) const {
        return probe == 0 || probe == 1 ? airDataProbe_[static_cast<std::size_t>(probe)] : 0.0;
    }
    virtual void SetKuGimbalAngles(double alpha, double beta);
    virtual void SetODSAttachment(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot);
    virtual ATTACHMENTHANDLE GetODSAttachment() const;
    virtual bool ReservedCheck(const char* text) const;
    //! Hands the launch time to the launch sequencer; false when it cannot be found.
    bool SetLaunchMJD(double launchMJD) override;
    void StartRSLS() override;
    bool HasHydraulicPressure() const override;
    void SendPSN4() override;
    //! [%] chamber pressure of main engine 1..3, rounded; 0 for another engine or without the software.
    virtual int GetSSMEPercentChamberPress(int engine);

    // ---- other services ----
    //! The vessel's mission: the default one until the scenario names another.
    const mission::Mission* GetMission() const { return mission_; }
    bool HasTank() const { return stackStatus_ < STACK_ORBITER; }
    //! [%] of a propellant resource; 0 for none.
    double GetPropellantLevel(PROPELLANT_HANDLE ph) const;
    int GetSoundID() const { return soundID_; }
    bool IsMCADebugEnabled() const { return mcaDebug_; }
    bool UsesRealRCS() const { return realRCS_; }
    void SetLastCreatedMFD(unsigned short id) { lastCreatedMFD_ = id; }
    void SetBayDoorPosition(double position);
    bool SetBayDoorLatchPosition(int group, double position);
    void SetRadiatorPosition(double position);
    void SetKuAntennaPosition(double position);
    void SetETUmbDoorPosition(double position, int door);
    void SetSpeedbrake(double command);
    void TriggerLiftOff();
    void IgniteSRBs();
    IOrvexMLP* GetLaunchPlatform() const;
    void SignalGPCStart();
    void StartSparks();
    void SignalT0();

    //! Appends the transform to the vessel's owned list and adds the component to the animation.
    ANIMATIONCOMPONENT_HANDLE AddManagedAnimationComponent(UINT anim, double state0, double state1,
                                                           MGROUP_TRANSFORM* transform,
                                                           ANIMATIONCOMPONENT_HANDLE parent = nullptr);

    // ---- meshes and vessel geometry (AtlantisMeshes.cpp; constants in AtlantisGeometry.h) ----
    static constexpr UINT NO_MESH = static_cast<UINT>(-1);
    //! Vessel mesh indices, NO_MESH while a mesh is not part of the vessel.
    struct MeshIndices {
        UINT cockpit = NO_MESH, orbiter = NO_MESH, entry = NO_MESH, vc = NO_MESH, kuBand = NO_MESH,
             extAL = NO_MESH, ods = NO_MESH, midDeck = NO_MESH, chute = NO_MESH, cargo = NO_MESH;
    };
    //! The visual set-up of a stack configuration: stores the orbiter offset, the HUD centre and the
    //! mission's docking-system flags on every call; adds the meshes, the cockpit definition, camera,
    //! docking and HUD geometry once per vessel.
    void AddOrbiterVisual(const VECTOR3& offset);
    //! Adds the KU-band antenna mesh once, when the mission carries the antenna.
    void AddKUBandMesh(const VECTOR3& offset);
    //! Removes every mesh of the host vessel and forgets every mesh index.
    void ClearMeshes();
    void ShowExtAL();
    void HideExtAL();
    void ShowODS();
    void HideODS();
    void ShowMidDeck();
    void HideMidDeck();
    const MeshIndices& GetMeshIndices() const { return meshIdx_; }
    const VCHUDSPEC& GetVCHUDSpec() const { return vcHUD_; }
    bool HasODS() const { return hasODS_; }

    // ---- exterior animations (AtlantisAnimations.cpp) and the virtual cockpit (AtlantisVC.cpp) ----
    //! An animation id that is not (yet) defined; every setter skips it.
    static constexpr UINT NO_ANIMATION = static_cast<UINT>(-1);
    static constexpr int BAY_DOOR_LATCHES = 4;
    //! The vessel's animation ids, NO_ANIMATION until the first visual build defines them; the three
    //! KU-band ids stay so without the antenna. Cameras A..D, engines 1..3 (centre, left, right).
    struct AnimationIds {
        UINT door = NO_ANIMATION, radiator = NO_ANIMATION;
        std::array<UINT, BAY_DOOR_LATCHES> latch{NO_ANIMATION, NO_ANIMATION, NO_ANIMATION, NO_ANIMATION};
        UINT gear = NO_ANIMATION;
        UINT kuDeploy = NO_ANIMATION, kuAlpha = NO_ANIMATION, kuBeta = NO_ANIMATION;
        UINT chuteDeploy = NO_ANIMATION, chuteSpin = NO_ANIMATION;
        UINT elevons = NO_ANIMATION, bodyFlap = NO_ANIMATION, leftAileron = NO_ANIMATION,
             rightAileron = NO_ANIMATION, rudder = NO_ANIMATION, speedbrake = NO_ANIMATION;
        std::array<UINT, PLBD_CAMERAS> cameraPan{NO_ANIMATION, NO_ANIMATION, NO_ANIMATION, NO_ANIMATION};
        std::array<UINT, PLBD_CAMERAS> cameraTilt{NO_ANIMATION, NO_ANIMATION, NO_ANIMATION, NO_ANIMATION};
        std::array<UINT, 2> etUmbDoor{NO_ANIMATION, NO_ANIMATION};  //!< left, right
        std::array<UINT, 3> ssmeYaw{NO_ANIMATION, NO_ANIMATION, NO_ANIMATION};
        std::array<UINT, 3> ssmePitch{NO_ANIMATION, NO_ANIMATION, NO_ANIMATION};
        std::array<UINT, 2> airDataProbe{NO_ANIMATION, NO_ANIMATION};  //!< left, right
        UINT starTrackerZ = NO_ANIMATION, starTrackerY = NO_ANIMATION;
    };
    const AnimationIds& GetAnimationIds() const { return anim_; }
    //! Sets a defined animation; an undefined one is skipped, so a state set before the first visual
    //! build is only kept.
    void SetAnimationState(UINT anim, double state);
    //! Creates every exterior animation, once per vessel (later calls change nothing), writes the
    //! animation log and hands the star-tracker door ids to their actuators.
    void DefineAnimations();
    //! The three KU-band antenna animations (with the antenna only).
    void DefineKuBandAnimations();
    //! Brings every defined animation to the state the vessel keeps for it, and the VC lights on.
    void ApplyAnimationStates();
    void clbkAnimate(double simt) override;
    //! "OrvexAnimation.log", created anew; the animations are written to it while they are defined.
    void OpenAnimationLog();
    void LogAnimation(const char* name, UINT id);
    //! Paints the wing name onto a surface of the orbiter's wing texture.
    void PaintWingName(SURFHANDLE surface) const;
    void clbkFocusChanged(bool getfocus, OBJHANDLE newVessel, OBJHANDLE oldVessel) override;
    bool clbkLoadGenericCockpit() override;

    // ---- main engines, boosters, OMS, ET vents, control inputs (AtlantisEngines.cpp) ----
    static constexpr int CONTROL_INPUT_COUNT = 13;
    static constexpr UINT NO_EXHAUST = static_cast<UINT>(-1);
    //! Engine 1..3, or 0 for all three in turn (stopping at the first failure); false above 3.
    bool SetSSMEParams(unsigned short engine, double maxThrust_N, double ispVac_m_s, double ispSL_m_s);
    bool SetSSMEDir(unsigned short engine, const VECTOR3& dir);
    //! [deg] pitch clamped to +-10.5, yaw to +-8.5, about the engine's null direction.
    bool SetSSMEGimbalAngles(unsigned short engine, double pitch_deg, double yaw_deg);
    //! [%] of rated thrust; the host level is percent / 109.
    bool SetSSMEThrustLevel(unsigned short engine, double level_pct);
    //! [%]; engine 0 gives the mean of the three (a missing one counts -1); -1 without the thruster.
    double GetSSMEThrustLevel(unsigned short engine);
    //! [N] magnitude of the summed main-engine forces.
    double CalcNetSSMEThrust() const;
    //! [m/s] current Isp of engine 1.
    double GetSSMEISP() const;
    //! [deg] pitch and yaw of the level-weighted sum of the engines' null directions.
    void CalcSSMEThrustAngles(double& pitch_deg, double& yaw_deg) const;
    void CreateMainEngines(const VECTOR3& offset);
    void AimEnginesThroughCoG();
    //! Cuts the feed of main engine index 0..2 (engines 1..3) and disarms the failure request.
    void FailSSME(int index);
    //! [deg] booster 0 or 1, both angles clamped to +-5.
    void SetSRBGimbalAngles(int booster, double pitch_deg, double yaw_deg);
    //! Creates the two OMS thrusters unless they exist; true when it created them.
    bool CreateOMSEngines();
    //! [deg] applied only when |pitch| < 6 and |yaw| < 7.
    void SetOMSGimbal(int engine, double pitch_deg, double yaw_deg);
    //! Feed, level and gimbal of OMS engine 0 (left) or 1 (right) from its "LOMS"/"ROMS" lines.
    void UpdateOMSEngine(int engine);
    //! Feeds the listed simple-RCS jets again (odd: OMS propellant, even: first RCS tank).
    void EnableThrusters(const int* jets, int count);
    void DisableThrusters(const int* jets, int count);
    void CreateControlInputThrusters();
    void ZeroRCSJetBanks();
    void CreateETVents(const VECTOR3& offset);
    THRUSTER_HANDLE GetSSMEThruster(unsigned short engine) const;
    THRUSTER_HANDLE GetOMSThruster(int engine) const;
    THRUSTER_HANDLE GetETVent(int vent) const;
    THRUSTER_HANDLE GetSRBThruster(int booster) const {
        return booster == 0 || booster == 1 ? srbThrusters_[static_cast<std::size_t>(booster)] : nullptr;
    }
    PROPELLANT_HANDLE GetOMSPropellantResource() const { return omsPropellant_; }
    PROPELLANT_HANDLE GetRCSPropellantResource(int i) const {
        return i >= 0 && i < 3 ? rcsPropellant_[static_cast<std::size_t>(i)] : nullptr;
    }

    // ---- RCS (AtlantisThrusters.cpp) ----
    static constexpr int RCS_JET_COUNT = 28;
    static constexpr int JET_BANK_SLOTS = 16;
    enum RCSGroup : int {
        RCS_PITCH_UP = 0,
        RCS_PITCH_DOWN,
        RCS_YAW_LEFT,
        RCS_YAW_RIGHT,
        RCS_BANK_LEFT,
        RCS_BANK_RIGHT,
        RCS_FORWARD,
        RCS_BACK,
        RCS_UP,
        RCS_DOWN,
        RCS_RIGHT,
        RCS_LEFT,
        RCS_GROUP_COUNT
    };
    //! The RCS of the "UseRealRCS" variant in use; called by every stack configuration.
    void CreateRCSThrusters(VECTOR3 offset);
    //! One RCS flame and plume stream at pos, pointing along dir.
    void AddRCSExhaust(THRUSTER_HANDLE th, const VECTOR3& pos, const VECTOR3& dir);
    //! One RCS flame and plume stream at the thruster, pointing against its thrust.
    void AddRCSExhaust(THRUSTER_HANDLE th);
    //! Simple-variant jet 0..27; null when absent.
    THRUSTER_HANDLE GetRCSJet(int index) const;
    //! Inline: the pre-step asks for all twelve every frame.
    THGROUP_HANDLE GetRCSGroup(RCSGroup group) const {
        return group >= 0 && group < RCS_GROUP_COUNT ? rcsGroups_[static_cast<std::size_t>(group)] : nullptr;
    }
    //! Jet of the individual variant by bank 1..5 and slot from 1; null when absent.
    THRUSTER_HANDLE GetJetBankThruster(int bank, int slot) const;
    const std::vector<UINT>& GetRCSExhausts() const { return rcsExhausts_; }
    const std::vector<PSTREAM_HANDLE>& GetRCSPlumes() const { return rcsPlumes_; }
    //! The plume stream every RCS flame carries.
    static PARTICLESTREAMSPEC RCSPlumeSpec(SURFHANDLE texture);

    // ---- parts of the vessel ----
    AtlantisSubsystemDirector* GetSubsystemDirector() const { return director_.get(); }
    dps::MasterTimingUnit* GetMTU() const { return mtu_; }
    //! Main engine 1..3; null for another number.
    mps::SSME* GetSSME(unsigned short engine) const {
        return engine >= 1 && engine <= 3 ? ssmes_[engine - 1u] : nullptr;
    }
    //! Engine interface unit of main engine 1..3; null for another number.
    mps::EIU* GetEIU(unsigned short engine) const {
        return engine >= 1 && engine <= 3 ? eius_[engine - 1u] : nullptr;
    }
    //! General purpose computer 1..5; null for another number.
    dps::GPC* GetGPC(unsigned short number) const;
    //! The multiplexer/demultiplexer of that name ("FF1", "OA3"); null for another name.
    dps::MDM* GetMDM(const std::string& name) const;
    //! Mass memory unit 1..2; null for another number.
    dps::MMU* GetMMU(unsigned short number) const;
    //! Inertial measurement unit 1..3; null for another number.
    gnc::IMU* GetIMU(unsigned short number) const;
    //! Loads every MDM's PROM image from the ROM directory the options name at that moment.
    void LoadPROMImages();
    //! Auxiliary power unit 1..3; null for another number.
    APU* GetAPU(unsigned short unit) const { return unit >= 1 && unit <= 3 ? apus_[unit - 1u] : nullptr; }
    vc::PanelC3* GetPanelC3() const { return panelC3_; }
    //! Panel R2, which answers the hydraulic-pressure question.
    vc::PanelR2* GetPanelR2() const { return panelR2_; }
    //! The cockpit VC mesh template; panels take their VC textures from it.
    MESHHANDLE GetVCMeshTemplate() const { return meshTemplates_[MT_VC]; }
    //! One full propellant resource per auxiliary power unit, created once per vessel and handed to
    //! the units; later calls change nothing.
    void SetupAPUFuelTanks();
    dps::SimpleGPCSystem* GetGPCSystem() const { return gpcSystem_; }
    //! The docking system in the payload bay (always present; the mission decides its meshes).
    eva_docking::ODS* GetODS() const { return ods_; }
    //! The docking-system panel A7A3/A8A3 of the aft group.
    vc::PanelA7A8ODS* GetPanelA7A8ODS() const { return panelA7A8ODS_; }
    const OrvexOptions& GetOptions() const { return *options_; }
    vc::PanelGroup<Atlantis>& GetPanelGroup(PanelGroupIndex group) { return panelGroups_[group]; }
    //! Registers a cockpit click area of the given mouse events on the quadrilateral whose corners are
    //! given relative to the orbiter offset (no redraws).
    void RegisterVCClickArea(int area, int mouseEvents, const VECTOR3& topLeft, const VECTOR3& topRight,
                             const VECTOR3& bottomLeft, const VECTOR3& bottomRight) const;
    //! The old-style panels (payload bay, A4, CRT select, O3), outside the panel groups.
    OldStylePanels& GetOldStylePanels() { return oldPanels_; }
    //! The IDP (0..3) a CRT keyboard (0 left, 1 right) sends its keys to, minus one.
    int GetCRTSelection(int keyboard) const;
    void SetCRTSelection(int keyboard, int selection);
    int GetStackStatus() const { return stackStatus_; }
    const FlightTimeline& GetFlightTimeline() const { return timeline_; }
    const PayloadEntry& GetPayloadEntry(int entry) const {
        return payloads_[static_cast<std::size_t>(entry)];
    }
    const std::string& GetWingName() const { return wingName_; }
    const AnimState& GetGear() const { return gear_; }
    int GetSpeedbrakeState() const { return speedbrakeState_; }
    double GetBayDoorDragFactor(int which) const { return bayDoorDrag_[which == 0 ? 0 : 1]; }
    bool ArmExists() const { return rms_ != nullptr; }
    bool StbdMPMExists() const { return stbdMPM_ != nullptr; }
    //! The manipulator arm ("RMS") and the starboard MPM ("STBD_MPM"); null unless the mission or the
    //! scenario asked for them.
    RMSSystem* GetRMS() const { return rms_; }
    StbdMPMSystem* GetStbdMPM() const { return stbdMPM_; }
    //! With the arm: releases the payload it holds, else grapples one in reach. Nothing without it.
    void ToggleRMSGrapple();
    //! Payload-bay latch group 0..2; null for another number.
    ActiveLatchGroup* GetLatchGroup(int group) const {
        return group >= 0 && group < 3 ? latchGroups_[static_cast<std::size_t>(group)] : nullptr;
    }
    //! The payload-bay door operations panel (owned by the old-style panels).
    PayloadBayOperations* GetPayloadBayOperations() const { return payloadBayOps_; }

    // ---- stack configurations and separations (AtlantisStack.cpp) ----
    static constexpr double EMPTY_MASS_BASE_kg = 81100.0;
    static constexpr double SRB_FULL_LOAD_kg = 1003346.322;  //!< both boosters
    static constexpr double OMS_FULL_LOAD_kg = 14538.0;
    static constexpr double OMS_ENABLE_TANK_kg = 21.0;
    static constexpr double RCS_FULL_LOAD_kg = 1082.72498719;
    static constexpr double DUMMY_TANK_kg = 0.01;
    static constexpr int CONTROL_SURFACES = 5;
    //! The class the tank separation creates for an empty tank point.
    static constexpr const char* TANK_CLASS = "Orvex_Tank";
    static constexpr const char* CHUTE_CLASS = "Orvex_Chute";  //!< the jettisoned drag chute
    //! [s] booster ignition after the main engines light.
    static constexpr double SRB_IGNITION_DELAY_s = 6.6;
    static constexpr const char* SRB_ATTACH_ID = "Orvex_SRB";
    static constexpr const char* TANK_ATTACH_ID = "Orvex_ET";
    //! Stack status 0: boosters and tank attached, everything on the orbiter's thrusters.
    void ConfigurePadStack();
    //! Stack status 1: the pad stack with the boosters lit MET seconds ago.
    void ConfigureBoosterFlight(double met_s);
    //! Stack status 2: the tank still attached, boosters gone.
    void ConfigureTankStack();
    //! Stack status 3: the orbiter on its own.
    void ConfigureOrbiterAlone();
    //! OMS, APU, OMS-enable, RCS and control-input tanks, each created once.
    void CreatePropellantResources();
    //! Empty mass := 81100 kg + payload + the vessels on the child attachment points.
    void UpdateEmptyMass();
    //! [kg] the vessels hanging on the child attachment points.
    double GetAttachedMass() const;
    void EnableControlSurfaces();
    void DisableControlSurfaces();
    bool ControlSurfacesExist() const { return controlSurfacesExist_; }
    //! Booster separation at MET [s]: the boosters go to their own vessels, the tank stack follows.
    void SeparateSRBs(double met_s);
    //! Detaches booster 0 or 1 and hands it its burn state; an empty point is skipped (logged once).
    void HandOverSRB(int booster, double thrustLevel, double propellantFraction);
    //! Tank separation: the tank goes to its own vessel, the orbiter flies alone.
    void SeparateTank();
    //! Touchdown points and surface friction of the gear's state (down or up).
    void SetTouchdownPointsForGear();
    void RequestSeparation() { separationRequested_ = true; }
    bool SeparationRequested() const { return separationRequested_; }
    double GetSRBIgnitionTime() const { return srbIgnitionTime_s_; }
    PROPELLANT_HANDLE GetSRBPropellantResource() const { return srbPropellant_; }
    PROPELLANT_HANDLE GetETPropellantResource() const { return etPropellant_; }
    AIRFOILHANDLE GetStackAirfoil() const { return stackAirfoil_; }
    //! The aerosurface positions the orbiter airfoils read (their host context).
    Aerodynamics::AerosurfacePositions& GetAerosurfaces() { return aerosurfaces_; }

    // ---- attachment points and the vessels on them (AtlantisAttachments.cpp) ----
    // The host numbers child and parent points by creation order, and scenarios name them by that
    // number ("ATTACHED"), so the order is fixed whether the systems behind a point exist or not:
    //   parent: 0 "XHDP" (launch platform), 1 "XTOW"
    //   child:  0 arm, 1 starboard MPM ("INVALID" placeholders without them), 2-3 "XS" side points,
    //           4 "APAS", 5-7 "XS" of the active latch groups "LATCH0".."LATCH2", 8-11 centreline,
    //           12-15 port, 16-19 starboard "XS" points, 20 "Orvex_ET",
    //           21-22 "Orvex_SRB" boosters 0 and 1.
    enum ChildAttachment : int {
        CA_ARM = 0,
        CA_STBD_MPM = 1,
        CA_SIDE = 2,  //!< port, then starboard
        CA_DOCKING = 4,
        CA_LATCH = 5,       //!< active payload latches 1..3
        CA_CENTRELINE = 8,  //!< centreline passive points 1..4
        CA_PORT = 12,       //!< port points 1..4
        CA_STBD = 16,       //!< starboard points 1..4
        CA_TANK = 20,
        CA_SRB = 21,  //!< boosters 0 and 1
        CHILD_ATTACHMENTS = 23
    };
    static constexpr const char* PLATFORM_ATTACH_ID = "XHDP";
    static constexpr const char* TOW_ATTACH_ID = "XTOW";
    static constexpr const char* PLACEHOLDER_ATTACH_ID = "INVALID";
    static constexpr const char* PAYLOAD_ATTACH_ID = "XS";
    static constexpr const char* DOCKING_ATTACH_ID = "APAS";
    //! Creates every point in the fixed order, or moves the ones that exist (offset: vessel frame).
    void CreateAttachments(const VECTOR3& offset);
    //! The tank and the two booster points, once per vessel; logs the number of child points.
    void CreateStackAttachments(const VECTOR3& offset);
    //! Attaches the child; on success the empty mass gains the child's mass.
    bool AttachChildAndUpdateMass(OBJHANDLE child, ATTACHMENTHANDLE attachment,
                                  ATTACHMENTHANDLE childAttachment);
    //! Detaches the child on the point with the separation velocity [m/s]; the empty mass loses it.
    bool DetachChildAndUpdateMass(ATTACHMENTHANDLE attachment, double velocity_m_s);
    //! The booster on booster point 0 or 1 (any other value: 1); null when the point is empty or holds
    //! a vessel of another class.
    VESSEL* GetSRBVessel(int booster) const;
    //! The tank on the tank point; null when the point is empty or holds a vessel of another class.
    VESSEL* GetTankVessel() const;
    ATTACHMENTHANDLE GetPlatformAttachment() const { return attach_.platform; }
    ATTACHMENTHANDLE GetTowAttachment() const { return attach_.tow; }
    ATTACHMENTHANDLE GetTankAttachment() const { return attach_.tank; }
    //! Booster point 0 or 1 (any other value: 1).
    ATTACHMENTHANDLE GetSRBAttachment(int booster) const { return attach_.srb[booster == 0 ? 0 : 1]; }

    // ---- pre-step: stack mass, hand controllers, RCS, aerosurfaces, lights (AtlantisPreStep.cpp) ----
    //! Tolerance of the centre of gravity: a change of this much or less is not applied.
    static constexpr double COG_TOLERANCE_m = 0.1;
    //! The stack's centre of gravity from its parts; applied when it moved more than COG_TOLERANCE_m.
    void UpdateMassAndCoG();
    //! Shifts the geometry to that centre of gravity (vessel frame) and aims the engines through it.
    void ApplyStackCoG(const VECTOR3& cog, bool geometryOnly);
    //! Thrust and Isp of another vessel's thruster onto an own thruster.
    void CopyThrusterParams(THRUSTER_HANDLE own, const VESSEL* other, THRUSTER_HANDLE otherThruster);
    //! The host's control inputs onto "HC_INPUT" (RCS) or "RMS_HC_INPUT" (arm).
    void UpdateHandControllers();
    //! The last applied centre of gravity of the stack (vessel frame, unshifted orbiter geometry).
    const VECTOR3& GetStackCoG() const { return stackCoG_; }
    //! Elevon animation state 0..1 the aerosurface commands ask for (0.5 neutral).
    double GetElevonAnimationState() const { return elevonAnimation_; }
    //! The lights in creation order: payload-bay floodlights 0..5, forward bulkhead light, docking
    //! lights A and B.
    enum LightIndex : int {
        LIGHT_PLB = 0,
        LIGHT_BULKHEAD = 6,
        LIGHT_DOCKING_A = 7,
        LIGHT_DOCKING_B = 8,
        LIGHTS
    };
    //! Whether a light is on (spot light and glow beacon switch together); false for another index.
    bool IsLightOn(int light) const;

    // ---- post-step: launch stack, gear, drag chute, cameras, plasma glow (AtlantisPostStep.cpp) ----
    //! Drag-chute states; the chute runs through them once.
    enum ChuteState : int { CHUTE_STOWED = 0, CHUTE_INFLATING, CHUTE_REEFED, CHUTE_FULL, CHUTE_JETTISONED };
    //! The drag chute's timeline and the states its animations show (inflation: chuteInflation_).
    struct DragChute {
        bool touchdown = false;  //!< a touchdown inside the deploy window has been seen
        int state = CHUTE_STOWED;
        double time_s = 0.0;    //!< [s] MET of that touchdown
        double deploy = 1.0;    //!< deploy animation state, 1 - inflation while it opens
        int spinDirection = 4;  //!< 4 swings the spin up, any other value down
        double spin = 0.0;      //!< spin animation state 0..1
    };
    //! Holds the stack against its engines while it waits for the MET to start (this step only).
    void ApplyHoldDownForce();
    void ArmGear() { gearArmed_ = true; }
    bool IsGearArmed() const { return gearArmed_; }
    //! Orbiter alone and armed only; records "GEAR" "DOWN".
    void LowerGear();
    //! Orbiter alone and armed only; records "GEAR" "UP".
    void RaiseGear();
    void DeployDragChute();
    //! Stows the chute for good and releases it as a vessel "<name>-Chute" of class "Orvex_Chute".
    void JettisonDragChute();
    const DragChute& GetDragChute() const { return chute_; }
    double GetChuteInflation() const { return chuteInflation_; }
    //! Shows a VC caption for 5 s.
    void ShowVCPositionName(const std::string& caption);
    //! The payload-bay camera animations and the direction of the camera being looked through.
    void UpdatePLBCameras();
    //! The pan and tilt animations of the payload-bay cameras, from their kept angles.
    void ApplyPLBCameraAnimations();
    //! Camera direction of the payload-bay camera being looked through, from its pan and tilt.
    void AimPLBCameraView();
    //! [deg] pan and tilt of payload-bay camera 0..3 (A..D).
    double GetPLBCameraPan(int camera) const {
        return plbdCamera_deg_[2 * static_cast<std::size_t>(camera) + 1];
    }
    double GetPLBCameraTilt(int camera) const {
        return plbdCamera_deg_[2 * static_cast<std::size_t>(camera)];
    }
    //! The VC position last loaded (0..18, 100, 200).
    int GetVCPosition() const { return vcPosition_; }
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;
    //! Makes the texture of that name texture 1 of the orbiter's device mesh (nothing without one).
    void ApplyMissionTexture(const std::string& name);

    // ---- keyboard and playback (AtlantisKeys.cpp) ----
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event) override;
    //! Opens a closed or closing speedbrake fully, closes an open or opening one.
    void ToggleSpeedbrake();
    //! Keyboard translation commands X, Y, Z (-1, 0 or 1); the hand-controller mapping reads them.
    const std::array<double, 3>& GetKeyboardTranslation() const { return keyTranslation_; }
    //! True while the hand controllers drive the arm instead of the RCS.
    bool ArmControlled() const { return armControl_; }
    //! Camera keys held for VC position 13..17: 0 left, 1 right, 2 up, 3 down.
    bool CameraKeyHeld(int position, int direction) const {
        return position >= VC_FIRST_CAMERA && position <= VC_LAST_CAMERA && direction >= 0 && direction < 4 &&
               cameraKeys_[static_cast<std::size_t>(position - VC_FIRST_CAMERA)]
                          [static_cast<std::size_t>(direction)];
    }

    //! The surface-velocity computation of GetSurfaceVelocityFPS from the velocity and position relative to
    //! the reference body (global frame).
    static int SurfaceVelocityFPS(const VECTOR3& velocity, const VECTOR3& position, VECTOR3& velocity_fps);
    //! [%] shown for an ET propellant level [%]: truncated, at most 99.
    static short ETPropellantPercent(double level);
    //! The first-stage reference at MET t [s].
    static double FirstStageReference(double t);
    //! The SPEC and DISP numbers that may be called up in an OPS (major mode / 100).
    static bool IsValidSPECInOPS(int ops, int spec);

    //! Reads one "PAYLOAD <name> <position> <second> <int>" line; false for a name of no payload row.
    bool ParsePayloadLine(const char* line);
    void WritePayloadLines(FILEHANDLE scn) const;

  private:
    // construction (Atlantis.cpp)
    void CreatePanels();
    void CreateSubsystems();
    void CreateLateSubsystems();
    void WireDataBusesAndACNetwork();
    void AssignDisplayProcessors();
    //! Binds the registered display units of a crew position to host MFDs 0, 1, … in id order (the
    //! position's units without MFD to none) and asks for their button strips to be redrawn.
    void BindDisplayUnitMFDs(int position);
    void LoadMeshTemplates();
    void CreateLights();
    void RegisterExhaustTextures();
    //! Adds a subsystem to the director; the pointer is returned for the vessel's shortcut.
    template <class T>
    T* Add(std::unique_ptr<T> subsystem) {
        return director_->AddSubsystem(std::move(subsystem));
    }

    // scenario state (AtlantisState.cpp)
    bool ParseVesselKey(FILEHANDLE scn, char* line);
    void ReadPanelBlock(FILEHANDLE scn, const char* line);
    void CreateArm();
    void CreateStbdMPM();
    void ApplyStackConfiguration();

    // post-creation
    void ConnectSound();
    void ConnectOwnPorts();

    //! The software of that name through the GPC software system, or null (logged).
    dps::SimpleGPCSoftware* FindGPCSoftware(const char* name) const;

    // Panels (groups in member order; a group owns its panels).
    std::array<vc::PanelGroup<Atlantis>, PANEL_GROUPS> panelGroups_;
    std::array<int, 2> crtSelection_{2, 1};  //!< left keyboard IDP 3, right IDP 2
    std::array<std::unique_ptr<Keyboard>, 2> keyboards_;  //!< CRT keyboards, left (0) and right (1)
    OldStylePanels oldPanels_;  //!< deleted with the keyboards, before the panel groups
    std::array<vc::MDU*, MDU_COUNT> mdus_{};
    std::array<int, MDU_COUNT> mfdToMDU_{};  //!< display unit of each host MFD index; -1 none
    unsigned short lastCreatedMFD_ = 0;
    NOTEHANDLE positionAnnotation_ = nullptr;
    double positionAnnotationTime_ = 0.0;

    // Managers and options (owned).
    std::unique_ptr<OrvexOptions> options_;
    std::unique_ptr<discsignals::DiscreteBundleManager> bundleManager_;
    std::unique_ptr<dps::ShuttleBusManager> busManager_;
    std::string promPath_;  //!< the ROM directory the PROM images were last loaded from
    std::unique_ptr<AtlantisSubsystemDirector> director_;
    mission::Mission* mission_;  //!< shared through the module's mission cache, not owned

    // Subsystem shortcuts (owned by the director).
    dps::MasterTimingUnit* mtu_ = nullptr;
    dps::SimpleGPCSystem* gpcSystem_ = nullptr;
    eva_docking::ODS* ods_ = nullptr;
    std::array<dps::IDP*, IDP_COUNT> idps_{};
    dps::SimpleGPCSoftware* ssmeSOP_ = nullptr;  //!< cached on first use
    std::array<mps::SSME*, 3> ssmes_{};          //!< main engines 1..3
    std::array<APU*, 3> apus_{};                 //!< auxiliary power units 1..3
    std::array<ActiveLatchGroup*, 3> latchGroups_{};  //!< "LATCH0".."LATCH2"
    RMSSystem* rms_ = nullptr;                        //!< created by the scenario load, owned by the director
    StbdMPMSystem* stbdMPM_ = nullptr;                //!< created by the scenario load, owned by the director
    PayloadBayOperations* payloadBayOps_ = nullptr;    //!< owned by the old-style panels
    vc::PanelC3* panelC3_ = nullptr;             //!< owned by its panel group
    vc::PanelR2* panelR2_ = nullptr;             //!< owned by its panel group
    vc::PanelA7A8ODS* panelA7A8ODS_ = nullptr;   //!< owned by its panel group
    std::array<mps::EIU*, 3> eius_{};            //!< engine interface units 1..3
    std::vector<dps::MDM*> mdms_;                //!< in roster order
    std::array<dps::AP101S*, 5> gpcs_{};         //!< general purpose computers 1..5
    std::array<dps::MMU*, 2> mmus_{};            //!< mass memory units 1..2
    std::array<gnc::IMU*, 3> imus_{};            //!< inertial measurement units 1..3

    // Stack and flight state.
    int stackStatus_ = STACK_ORBITER;
    double met_s_ = 0.0;
    FlightTimeline timeline_;  //!< observes the flight from the post-step
    double srbIgnitionTime_s_ = 0.0;
    bool liftOff_ = false;
    int speedbrakeState_ = AnimState::CLOSED;  //!< 1 closed, 2 open, 3 closing, 4 opening
    double speedbrakePosition_ = 0.0;
    double speedbrakeCommand_ = 0.0;
    AnimState gear_;
    std::array<double, 2 * PLBD_CAMERAS> plbdCamera_deg_{};  //!< tilt, pan of cameras A..D, as saved
    bool plbdCameraChanged_ = false;
    double payloadMass_kg_ = 0.0;
    VECTOR3 orbiterOffset_;  //!< negated centre of gravity, vessel frame
    struct EngineFailure {
        int engine = 0;
        double met_s = 0.0;
        bool armed = false;
    } engineFailure_;

    // Class options.
    bool realRCS_ = true;
    bool mcaDebug_ = false;

    // Payload bay.
    bool hasKUBand_ = true;
    bool hasODS_ = false;
    std::array<PayloadEntry, PAYLOAD_ENTRIES> payloads_{};
    bool hasCargoMesh_ = false;
    std::string cargoMesh_;
    VECTOR3 cargoOffset_;
    std::string wingName_ = "Atlantis";

    // Mechanism positions reported by the payload-bay operations and the subsystems; the animations
    // that show them are set from these.
    double bayDoorPosition_ = 0.0;
    std::array<double, 2> bayDoorDrag_{};
    std::array<double, 4> bayDoorLatchPosition_{};
    double radiatorPosition_ = 0.0;
    double kuAntennaPosition_ = 0.0;
    std::array<double, 2> kuGimbal_{};  //!< alpha, beta
    std::array<double, 2> airDataProbe_{};
    std::array<double, 2> etUmbDoor_{};

    // Attachment points (AtlantisAttachments.cpp), null until the first mesh build makes them.
    struct AttachmentPoints {
        ATTACHMENTHANDLE platform = nullptr, tow = nullptr;  //!< parent points
        ATTACHMENTHANDLE arm = nullptr, stbdMPM = nullptr;
        std::array<ATTACHMENTHANDLE, 2> side{};  //!< port, starboard "XS"
        ATTACHMENTHANDLE docking = nullptr;      //!< "APAS"
        std::array<ATTACHMENTHANDLE, 3> latch{};
        std::array<ATTACHMENTHANDLE, 4> centreline{}, port{}, stbd{};
        ATTACHMENTHANDLE tank = nullptr;
        std::array<ATTACHMENTHANDLE, 2> srb{};
    } attach_;
    //! The vessel at the other end of an own point, of any class; null for none.
    VESSEL* VesselOn(ATTACHMENTHANDLE attachment) const;
    //! The last answer of a stack-part lookup (boosters 0, 1, then the tank): the class and module test
    //! is asked again only when the point, the vessel on it or its interface differ from the last time.
    struct StackPartLookup {
        ATTACHMENTHANDLE point = nullptr;
        OBJHANDLE on = nullptr;
        VESSEL* vessel = nullptr;
        VESSEL* part = nullptr;  //!< vessel when it passed the test, else null
    };
    mutable std::array<StackPartLookup, 3> stackLookup_{};
    template <class Test>
    VESSEL* LookUpStackPart(std::size_t slot, ATTACHMENTHANDLE point, Test passes) const;
    //! A child point with no system behind it, so that the points after it keep their numbers.
    ATTACHMENTHANDLE CreatePlaceholderAttachment();
    //! The point the mechanism (arm or starboard MPM) makes, or a placeholder without one; an existing
    //! point (current) is kept.
    ATTACHMENTHANDLE MechanismAttachment(LatchSystem* mechanism, ATTACHMENTHANDLE current);
    //! Creates the point, or moves it when it exists.
    void PlaceAttachment(ATTACHMENTHANDLE& attachment, bool toParent, const VECTOR3& pos, const VECTOR3& dir,
                         const VECTOR3& rot, const char* id);

    // Pre-step (AtlantisPreStep.cpp).
    //! The parts of the stack that hang on the orbiter: boosters 0 and 1 and the tank.
    enum StackPart : int { PART_SRB0 = 0, PART_SRB1, PART_TANK, STACK_PARTS };
    //! The booster or tank the stack status counts on; null, logged once per part and vessel, when its
    //! point is empty or holds a vessel of another class.
    VESSEL* ExpectedStackPart(StackPart part);
    //! Once after a load: empty mass, booster thrust and propellant from the booster vessels.
    void CompleteStackSetup();
    //! Once after a load, after the first centre of gravity: the stack's touchdown points on the ground
    //! below the launch platform it stands on.
    void SetTouchdownPointsOnPlatform();
    //! Moves the host's centre of gravity by shift (vessel frame); geometryOnly keeps the vessel's
    //! position, which then stands for the new centre of gravity.
    void ShiftStackCoG(const VECTOR3& shift, bool geometryOnly);
    //! Returns the vessel to the unshifted orbiter geometry, in which the configurations build.
    void UndoCoGShift();
    void UpdateRCSFromCommands();
    void UpdateAerosurfaces();
    void UpdatePLBCameraView();
    void UpdateLights();
    void SetLight(int light, bool on);
    void AddFloodlight(int light, const VECTOR3& pos, const VECTOR3& dir, double coneAngle_deg);
    bool setupPending_ = true;     //!< the one-shot set-up of the first pre-step
    bool preStepLogged_ = false;   //!< "In clbkPreStep" is written once
    bool cogEstablished_ = false;  //!< the first centre of gravity of the vessel's life is applied
    VECTOR3 stackCoG_;             //!< last applied centre of gravity, vessel frame ("STACK_COG")
    //! The centre of gravity the scenario gave, applied at the end of the load; the pre-step then moves
    //! it only when the parts move farther than COG_TOLERANCE_m from it, as in the run that saved it.
    std::optional<VECTOR3> loadedStackCoG_;
    std::array<int, 6> rcsAxisMemory_{};   //!< last commanded sense +1, -1 or 0 per "THRUSTER_CMD" line
    std::array<double, 6> rcsCommands_{};  //!< X, Y, Z translation, pitch, yaw, roll
    int singleJointMemory_ = 0;            //!< +1, -1 or 0
    bool cameraWasInternal_ = false;
    double elevonAnimation_ = 0.5;  //!< 0..1, the elevon animation state (no animation is defined for it)
    std::array<bool, STACK_PARTS> stackPartLogged_{};
    struct Floodlight {
        VECTOR3 pos, colour;
        BEACONLIGHTSPEC beacon;  //!< the host keeps a pointer to it and to pos and colour
        LightEmitter* spot = nullptr;
    };
    std::array<Floodlight, LIGHTS> lights_{};

    // Propellant and booster thrusters of the stack configurations (none while orbiter alone).
    PROPELLANT_HANDLE etPropellant_ = nullptr;
    std::array<THRUSTER_HANDLE, 2> srbThrusters_{};

    // Stack configurations (AtlantisStack.cpp).
    //! The host settings of a configuration's table row.
    void ApplyStackShape(int status);
    void CreateBoosterThrusters();
    void DeleteBoosterThrusters();
    //! The OMS engines once, then one flame per engine (an earlier one is replaced).
    void SetOMSFlames(SURFHANDLE texture, double width);
    void CreateStackDragElements(bool withSpeedbrake);
    //! A vessel of the class at the vessel-frame point, free-flying with this vessel's state plus a
    //! velocity (vessel frame); null
    //! (logged) when the host cannot create it.
    VESSEL* SpawnStackVessel(const char* name, const char* className, const VECTOR3& point,
                             const VECTOR3& velocity_m_s);
    PROPELLANT_HANDLE srbPropellant_ = nullptr;
    THGROUP_HANDLE srbGroup_ = nullptr;
    std::array<UINT, 2> srbExhaust_{NO_EXHAUST, NO_EXHAUST};
    std::array<PSTREAM_HANDLE, 4> srbStreams_{};  //!< exhaust and contrail of boosters 0, 1
    std::array<std::array<PSTREAM_HANDLE, 3>, 2> srbSmallStreams_{};
    SURFHANDLE srbExhaustTexture_ = nullptr;
    SURFHANDLE srbParticleTexture_ = nullptr;
    SURFHANDLE srbContrailTexture_ = nullptr;
    std::array<UINT, 2> omsExhaust_{NO_EXHAUST, NO_EXHAUST};
    PSTREAM_HANDLE reentryStream_ = nullptr;
    AIRFOILHANDLE stackAirfoil_ = nullptr;
    std::array<CTRLSURFHANDLE, CONTROL_SURFACES> controlSurfaces_{};
    bool controlSurfacesExist_ = false;
    bool separationRequested_ = false;
    double chuteInflation_ = 0.0;  //!< 0..1, the drag chute's drag element reads it
    Aerodynamics::AerosurfacePositions aerosurfaces_;

    // Post-step (AtlantisPostStep.cpp): the stack state machine, then the motions of the frame.
    void StepLaunchStack(double simT, double simDT);
    void StepOnPad(double simT);
    void StepBoosterFlight();
    void BurnBoosters();
    void StepTankStack();
    void StepOrbiterAlone(double simDT);
    void StepDragChute(double simDT, double airspeed_m_s);
    void SetCockpitLightsByMajorMode();
    void CheckEngineFailure();
    void SetETVentLevel(double level);
    void StepSpeedbrake(double simDT);
    void StepGear(double simDT);
    void StepCameraKeys();
    void StepPLBCameras(double simDT);
    void StepPositionCaption(double simDT);
    void StepPlasmaGlow();
    bool postStepLogged_ = false;    //!< the phases of the first post-step are logged, once per vessel
    bool srbBurnOutLogged_ = false;  //!< the burn-out line is written once per vessel
    std::size_t srbThrustSegment_ = 0;  //!< where the booster thrust curve was read last
    bool gearArmed_ = false;
    DragChute chute_;
    int vcPosition_ = 0;
    VISHANDLE visual_ = nullptr;
    DEVMESHHANDLE orbiterDevMesh_ = nullptr;
    DEVMESHHANDLE entryDevMesh_ = nullptr;

    // Keyboard and playback (AtlantisKeys.cpp).
    std::array<double, 3> keyTranslation_{};  //!< X, Y, Z
    bool armControl_ = false;
    std::array<std::array<bool, 4>, 5> cameraKeys_{};  //!< left, right, up, down per VC position 13..17

    // Propellant of the stack configurations, fed to the engines and jets.
    PROPELLANT_HANDLE omsPropellant_ = nullptr;
    std::array<PROPELLANT_HANDLE, 3> rcsPropellant_{};
    std::array<PROPELLANT_HANDLE, 2> omsEnablePropellant_{};  //!< left, right OMS feed enable tanks
    PROPELLANT_HANDLE dummyPropellant_ = nullptr;             //!< the control-input thrusters' tank
    std::array<PROPELLANT_HANDLE, 3> apuFuel_{};              //!< the APUs' tanks, once created

    // Engines (AtlantisEngines.cpp); each set is created once per vessel.
    //! Logs the missing-thruster line unless the shared latch holds; false.
    bool MissingSSME(const char* line);
    std::array<THRUSTER_HANDLE, 3> ssmeThrusters_{};  //!< engines 1, 2, 3
    std::array<VECTOR3, 3> ssmeNullDir_{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    std::array<UINT, 3> ssmeExhaust_{NO_EXHAUST, NO_EXHAUST, NO_EXHAUST};
    std::array<VECTOR3, 2> srbNullDir_{{{0, 0, 1}, {0, 0, 1}}};
    //! Pitch, yaw last commanded per main engine and booster, about their null directions; 0 again when
    //! the engines are aimed anew. Saved ("SSME_GIMBAL", "SRB_GIMBAL"), so a loaded stack pushes along
    //! the lines the saved one did until its guidance commands again.
    std::array<std::array<double, 2>, 3> ssmeGimbal_deg_{};
    GimbalTurn ssmeYawTurn_;  //!< the last main-engine yaw set
    std::array<std::array<double, 2>, 2> srbGimbal_deg_{};
    //! The angles a scenario gave, kept apart: the configuration the load applies aims the engines anew.
    std::optional<std::array<std::array<double, 2>, 3>> loadedSSMEGimbal_deg_;
    std::optional<std::array<std::array<double, 2>, 2>> loadedSRBGimbal_deg_;
    //! Applies the gimbal angles read from a scenario, about the null directions of the load.
    void ApplySavedGimbals();
    std::array<THRUSTER_HANDLE, 2> omsThrusters_{};         //!< left, right
    std::array<std::array<double, 2>, 2> omsGimbal_deg_{};  //!< pitch, yaw last applied per engine
    std::array<THRUSTER_HANDLE, 3> etVents_{};
    std::array<THRUSTER_HANDLE, CONTROL_INPUT_COUNT> controlInputThrusters_{};
    bool mainEnginesCreated_ = false;
    bool omsCreated_ = false;
    bool controlInputsCreated_ = false;

    // RCS (AtlantisThrusters.cpp).
    void CreateForwardRCSJets(const VECTOR3& offset);
    std::array<THRUSTER_HANDLE, RCS_JET_COUNT> rcsJets_{};
    std::array<THGROUP_HANDLE, RCS_GROUP_COUNT> rcsGroups_{};
    std::array<THRUSTER_HANDLE, JET_BANK_SLOTS> jetBanks_{};  //!< banks of 4, 4, 4, 2, 2 slots
    std::vector<UINT> rcsExhausts_;
    std::vector<PSTREAM_HANDLE> rcsPlumes_;
    bool rcsCreated_ = false;

    // Vessel meshes (AtlantisMeshes.cpp).
    enum MeshTemplate : int {
        MT_ORBITER = 0,
        MT_COCKPIT,
        MT_VC,
        MT_MIDDECK,
        MT_KUBAND,
        MT_EXTAL,
        MT_ODS,
        MT_CHUTE,
        MT_ENTRY,
        MESH_TEMPLATES
    };
    //! Adds the template's mesh at offset with the visibility; its index.
    UINT AddVesselMesh(MeshTemplate tmpl, const VECTOR3& offset, WORD visibility);
    MeshIndices meshIdx_;
    VCHUDSPEC vcHUD_{NO_MESH, 60, {}, 0.176558};
    bool hasExtAL_ = false;
    bool midDeckShown_ = false;

    // Meshes, textures (templates in MeshTemplate order).
    std::array<MESHHANDLE, MESH_TEMPLATES> meshTemplates_{};
    SURFHANDLE rcsExhaustTexture_ = nullptr;
    SURFHANDLE rcsParticleTexture_ = nullptr;
    PARTICLESTREAMSPEC rcsPlume_;

    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> animationComponents_;
    AnimationIds anim_;
    bool animationsDefined_ = false;
    //! Calls visit(animation, state) for every state ApplyAnimationStates hands the host, in its
    //! order (the cameras' last): the one list both the apply and its record of it go by.
    template <class Visit>
    void VisitKeptAnimations(Visit&& visit) const;
    template <class Visit>
    void VisitPLBCameraAnimations(Visit&& visit) const {
        for (std::size_t c = 0; c < static_cast<std::size_t>(PLBD_CAMERAS); ++c) {
            visit(anim_.cameraPan[c], (GetPLBCameraPan(static_cast<int>(c)) + 170.0) / 340.0);
            visit(anim_.cameraTilt[c], (GetPLBCameraTilt(static_cast<int>(c)) + 170.0) / 340.0);
        }
    }
    using KeptAnimationStates = std::array<double, 18 + 2 * PLBD_CAMERAS>;
    KeptAnimationStates KeptAnimations() const;
    //! What the last ApplyAnimationStates left the host at: while neither the host's animations
    //! (GetAnimationChanges) nor a kept position changed since, the host holds every kept state.
    struct AppliedAnimations {
        unsigned long long hostChanges = 0;  //!< 0: never applied
        KeptAnimationStates kept{};
    } applied_;
    std::array<VECTOR3, 3> ssmeCarrier_{};  //!< the points the main-engine yaw carriers turn
    FILEHANDLE animationLog_ = nullptr;
    //! Shows the cockpit or the payload-bay camera meshes, the mid deck and the aft panels for a position.
    void ShowCockpitMeshesFor(int position);
    int soundID_ = -1;
    bool missingThrusterLogged_ = false;

    // The vessel's own ports (connected in clbkPostCreation).
    struct OwnPorts {
        discsignals::DiscInPort bodyFlapIn;
        std::array<discsignals::DiscOutPort, 2> bodyFlapOut;
        discsignals::DiscInPort spdbkThrotIn;
        std::array<discsignals::DiscOutPort, 2> spdbkThrotOut;
        std::array<discsignals::DiscInPort, 4> controllers;
        std::array<discsignals::DiscOutPort, 7> hcInput;  //!< rotation 0-2, translation 3-5, 6
        std::array<discsignals::DiscInPort, 2> aerosurfaceCmd;
        std::array<discsignals::DiscInPort, 6> thrusterCmd;  //!< rotation 0-2, translation 3-5
        std::array<discsignals::DiscOutPort, 2> rmsEE;
        std::array<discsignals::DiscOutPort, 6> rmsHCInput;
        discsignals::DiscInPort rmsModeIn;
        discsignals::DiscOutPort rmsModeOut;
        std::array<discsignals::DiscOutPort, 2> rmsSingleJoint;  //!< lines 8 and 9
        std::array<discsignals::DiscOutPort, 3> ssmePB;
        std::array<discsignals::DiscInPort, 5> loms;
        std::array<discsignals::DiscInPort, 5> roms;
        struct Camera {
            std::array<discsignals::DiscInPort, 5> in;
            std::array<discsignals::DiscOutPort, 4> out;
        };
        std::array<Camera, 5> cameras;                      //!< PLBD_CAM_A..D, RMS_ELBOW_CAM
        std::array<discsignals::DiscInPort, 9> plbdLights;  //!< 0-5 floodlights, 6 bulkhead, 7-8 docking
    } ports_;
};
