// Construction, destruction, class capabilities, post-creation and the frame steps of the orbiter.
#include "Atlantis.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/sound.h>

#include <algorithm>
#include <cstdint>

#include "OrvexVessel.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "dps/MasterTimingUnit.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "mps/EIU.h"
#include "mps/SSME.h"
#include "panels/AftMDU.h"
#include "panels/MDU.h"
#include "panels/PanelC3.h"
#include "panels/PanelO17.h"
#include "panels/PanelR2.h"
#include "systems/AirDataProbeSystem.h"
#include "systems/ACPower.h"
#include "systems/APU.h"
#include "systems/ETUmbDoorSystem.h"
#include "systems/MCA.h"
#include "systems/MechActuator.h"
#include "systems/WSB.h"

namespace {

// Mesh templates, loaded once per process by the host and shared by every orbiter.
constexpr const char* kMeshTemplates[] = {
    "Orvex/Orbiter", "Orvex/Cockpit", "Orvex/VC",        "Orvex/MidDeck",     "Orvex/Ku_band_DA",
    "Orvex/ExtAL",   "Orvex/ODS",     "Orvex/parachute", "Orvex/Orvex_entry",
};

//! A sound wave the vessel loads: kit slot, file, kit sound type.
struct WaveSlot {
    int slot;
    const char* file;
    int type;
};
constexpr WaveSlot kRCSWave = {Atlantis::WAVE_RCS_JET, "RCS_Jet_Fire.wav", 1};
constexpr WaveSlot kEngineWaves[] = {
    {Atlantis::WAVE_SSME_IGNITION, "SSME_ignition.wav", 3},
    {Atlantis::WAVE_SSME_SUSTAIN, "SSME_sustain.wav", 3},
    {3, "APU_start_up.wav", 6},
    {4, "APU_continues.wav", 6},
    {5, "APU_shut_down.wav", 6},
};
constexpr const char* kWaveDirectory = "Sound\\_CustomVesselsSounds\\OrvexVessel\\";

// Payload positions [m] along the bay of the payload table's entries 0..15.
constexpr double kPayloadPositions_m[Atlantis::PAYLOAD_ENTRIES] = {8,  0,  -8, 4, 2,  -6, 7, 3,
                                                                   -2, -8, 7,  3, -2, -8, 0, 0};

//! The director's subsystem of that name when it is a T, else null.
template <class T>
T* FindAs(const AtlantisSubsystemDirector& director, const std::string& name) {
    return dynamic_cast<T*>(director.FindSubsystem(name));
}

}  // namespace

Atlantis::Atlantis(OBJHANDLE hVessel, int flightModel)
    : VESSEL3(hVessel, flightModel), mission_(orvexGetDefaultMission()) {
    // Panel groups, the animation-component list and the own ports are members, built empty and
    // unconnected before this body runs.
    options_ = std::make_unique<OrvexOptions>(OrvexOptions::DEFAULT_ROM_PATH);
    bundleManager_ = std::make_unique<discsignals::DiscreteBundleManager>();
    mdus_.fill(nullptr);
    CreatePanels();
    director_ = std::make_unique<AtlantisSubsystemDirector>(this);
    CreateSubsystems();
    WireDataBusesAndACNetwork();
    // Panel A7/A8 (docking system) joins the aft group here, after the wiring, once its class exists.
    AssignDisplayProcessors();

    mfdToMDU_.fill(-1);
    for (int i = 0; i < PAYLOAD_ENTRIES; ++i)
        payloads_[static_cast<std::size_t>(i)].position_m = kPayloadPositions_m[i];
    gear_.Set(AnimState::CLOSED, 0.0);
    LoadMeshTemplates();
    wingName_ = "Atlantis";
    positionAnnotation_ = oapiCreateAnnotation(true, 1.0, _V(1, 1, 1));
    if (positionAnnotation_) oapiAnnotationSetPos(positionAnnotation_, 0.4, 0.05, 0.6, 0.15);
    soundID_ = -1;
    missingThrusterLogged_ = false;
    CreateLateSubsystems();
    CreateLights();
    RegisterExhaustTextures();
}

Atlantis::~Atlantis() {
    director_.reset();  // deletes every subsystem
    // The old-style panels are deleted here once they exist, then the CRT keyboards.
    for (auto& keyboard : keyboards_) keyboard.reset();
    animationComponents_.clear();
    busManager_ = nullptr;
    bundleManager_.reset();
    options_.reset();
    // The ports, then the panel groups (last to first, each with its panels), go with the members.
}

void Atlantis::CreatePanels() {
    // Old-style panels (payload-bay operations, A4, CRT select), then the concrete panels, each added
    // to its group at once so the group order is the creation order:
    //   forward: F2, F4, F6, F7, F8; C3; R2 (kept for the hydraulic-pressure query); O6; O17;
    //   aft: A6, AftMDU, A7U; R11.
    // The display units that F6, F7, F8, R11 and AftMDU build register themselves in the table.
    // Then the old-style panel O3 and the two CRT keyboards (ids 0 and 1).
    // Each is created here as its class is built.
    panelC3_ = new vc::PanelC3(this);
    panelGroups_[PG_C3].AddPanel(panelC3_);
    panelR2_ = new vc::PanelR2(this);
    panelGroups_[PG_R2].AddPanel(panelR2_);
    panelGroups_[PG_O17].AddPanel(new vc::PanelO17(this));
    panelGroups_[PG_AFT].AddPanel(new vc::AftMDU(this));
    keyboards_[Keyboard::LEFT] = std::make_unique<Keyboard>(this, Keyboard::LEFT);
    keyboards_[Keyboard::RIGHT] = std::make_unique<Keyboard>(this, Keyboard::RIGHT);
}

void Atlantis::CreateSubsystems() {
    // The roster in director order. Subsystems, panels and software are stepped, saved, offered the
    // scenario lines and realized in this order, so each entry is added at its own place:
    //   1-3    mps::SSME_BLOCK_II "MPS_C", "MPS_L", "MPS_R" (engines 1..3, "AD08")
    ssmes_[0] = Add(new mps::SSME_BLOCK_II(director_.get(), "MPS_C", 1, 2, "AD08"));
    ssmes_[1] = Add(new mps::SSME_BLOCK_II(director_.get(), "MPS_L", 2, 2, "AD08"));
    ssmes_[2] = Add(new mps::SSME_BLOCK_II(director_.get(), "MPS_R", 3, 2, "AD08"));
    //   4-13   MCA "FMC1".."FMC3", "MMC1".."MMC4", "AMC1".."AMC3"
    for (const char* name : {"FMC1", "FMC2", "FMC3", "MMC1", "MMC2", "MMC3", "MMC4", "AMC1", "AMC2", "AMC3"})
        Add(new MCA(director_.get(), name));
    //   14-37  dps::MDM "FF1".."FF4", "FA1".."FA4", "PL1", "PL2", "LF1", "LM1", "LA1", "OF1".."OF4",
    //          "OA1".."OA3", "LL1", "LL2", "LR1", "LR2"
    LoadPROMImages();
    //   38-40  mps::EIU "EIU1".."EIU3" (with main engines 1..3)
    for (unsigned short n = 1; n <= 3; ++n)
        eius_[n - 1u] = Add(new mps::EIU(director_.get(), "EIU" + std::to_string(n), n, ssmes_[n - 1u]));
    mtu_ = Add(new dps::MasterTimingUnit(director_.get()));  // 41
    for (unsigned short n = 1; n <= IDP_COUNT; ++n)  // 42-45
        idps_[n - 1u] = Add(new dps::IDP(director_.get(), "IDP" + std::to_string(n), n));
    //   46-48  gnc::IMU "IMU1".."IMU3" (bus id 5)
    //   49-53  dps::AP101S "GPC1".."GPC5"
    //   54-55  dps::MMU "MMU1", "MMU2", then their tape files "Data/Orvex/MMU1_TEST.dat", "MMU2_TEST.dat"
    gpcSystem_ = Add(new dps::SimpleGPCSystem(director_.get()));  // 56
    //   57     eva_docking::ODS "ODS"
    Add(new AirDataProbeSystem(director_.get()));  // 58
    Add(new ETUmbDoorSystem(director_.get()));  // 59
    //   60-61  MechActuator "-YStarTrackerDoorMotor", "-ZStarTrackerDoorMotor" (8 s)
    Add(new MechActuator(director_.get(), "-YStarTrackerDoorMotor", 8.0));
    Add(new MechActuator(director_.get(), "-ZStarTrackerDoorMotor", 8.0));
    Add(new eps::ACBusSystem(director_.get()));  // 62
    for (int n = 1; n <= 3; ++n)  // 63-65
        Add(new eps::Inverter(director_.get(), "INVERTER" + std::to_string(n)));
}

void Atlantis::CreateLateSubsystems() {
    for (int n = 1; n <= 3; ++n)  // 66-68
        apus_[static_cast<std::size_t>(n - 1)] = Add(new APU(director_.get(), "APU" + std::to_string(n), n));
    for (int n = 1; n <= 3; ++n)  // 69-71
        Add(new WSB(director_.get(), "WSB" + std::to_string(n), static_cast<std::int16_t>(n)));
    //   72-74  ActiveLatchGroup "LATCH0".."LATCH2" at (0, -1.8, 0), direction (0, 1, 0), rotation (0, 0, 1)
}

void Atlantis::SetupAPUFuelTanks() {
    for (std::size_t i = 0; i < apus_.size(); ++i) {
        if (apuFuel_[i] == nullptr) apuFuel_[i] = CreatePropellantResource(APU::FUEL_TANK_kg);
        if (apus_[i]) apus_[i]->SetFuelTank(apuFuel_[i]);
    }
}

void Atlantis::LoadPROMImages() {
    // Every MDM gets its image from the options' ROM directory, in this order: for i = 1..4 FFi "FF.rom",
    // FAi "FA.rom", OFi "OF.rom"; OA1..OA3 "OF.rom"; for i = 1..2 PLi "PL.rom", LLi "LL.rom", LRi "LR.rom";
    // LF1 "LF1.rom", LM1 "LM1.rom", LA1 "LA1.rom". No MDM exists yet.
}

void Atlantis::WireDataBusesAndACNetwork() {
    // Data buses, star-tracker door lines and the AC network, once their units exist.
    discsignals::DiscreteBundle* starTracker = bundleManager_->CreateBundle("FMC1_STARTRACKER", 16);
    if (auto* y = FindAs<MechActuator>(*director_, "-YStarTrackerDoorMotor")) {
        y->closedSwitch.Connect(starTracker, 2);
        y->openSwitch.Connect(starTracker, 3);
    }
    if (auto* z = FindAs<MechActuator>(*director_, "-ZStarTrackerDoorMotor")) {
        z->closedSwitch.Connect(starTracker, 6);
        z->openSwitch.Connect(starTracker, 7);
    }
    auto* acBuses = FindAs<eps::ACBusSystem>(*director_, "ACBusSystem");
    if (acBuses == nullptr) return;
    for (int n = 1; n <= 3; ++n)
        if (auto* inverter = FindAs<eps::Inverter>(*director_, "INVERTER" + std::to_string(n)))
            acBuses->GetBus("AC" + std::to_string(n))->ConnectToSource(inverter);
    eps::ACBus* ac1 = acBuses->GetBus("AC1");
    if (auto* fmc1 = FindAs<MCA>(*director_, "FMC1")) {
        fmc1->GetChannel(0)->controller.ConnectToSource(ac1);
        fmc1->GetChannel(1)->controller.ConnectToSource(ac1);
    }
    if (auto* fmc3 = FindAs<MCA>(*director_, "FMC3")) fmc3->GetChannel(0)->controller.ConnectToSource(ac1);
}

void Atlantis::AssignDisplayProcessors() {
    for (int id = 0; id < MDU_COUNT; ++id) {
        vc::MDU* mdu = mdus_[static_cast<std::size_t>(id)];
        if (mdu)
            mdu->SetPrimaryIDP(
                GetIDP(static_cast<unsigned short>(MDU_PRIMARY_IDP[static_cast<std::size_t>(id)])));
    }
}

void Atlantis::LoadMeshTemplates() {
    for (std::size_t i = 0; i < meshTemplates_.size(); ++i)
        meshTemplates_[i] = oapiLoadMeshGlobal(kMeshTemplates[i]);
}

void Atlantis::RegisterExhaustTextures() {
    rcsExhaustTexture_ = oapiRegisterExhaustTexture("Orvex\\Exhaust_atrcs");
    rcsParticleTexture_ = oapiRegisterParticleTexture("Orvex\\ps-rcs2");
    rcsPlume_ = RCSPlumeSpec(rcsParticleTexture_);
}

ANIMATIONCOMPONENT_HANDLE Atlantis::AddManagedAnimationComponent(UINT anim, double state0, double state1,
                                                                 MGROUP_TRANSFORM* transform,
                                                                 ANIMATIONCOMPONENT_HANDLE parent) {
    if (transform == nullptr) return nullptr;
    animationComponents_.emplace_back(transform);
    return AddAnimationComponent(anim, state0, state1, transform, parent);
}

// ---- class capabilities and post-creation ----

void Atlantis::clbkSetClassCaps(FILEHANDLE cfg) {
    const std::string romPathBefore = options_->GetROMPath();
    options_->Parse(cfg);
    // The images were loaded from the default directory during construction; a configured directory
    // takes effect by loading them again.
    if (options_->GetROMPath() != romPathBefore) LoadPROMImages();
    if (!oapiReadItem_bool(cfg, "UseRealRCS", realRCS_)) realRCS_ = false;
    if (!oapiReadItem_bool(cfg, "EnableMCADebug", mcaDebug_)) mcaDebug_ = false;
    director_->SetClassCaps(cfg);
}

void Atlantis::clbkPostCreation() {
    VESSEL3::clbkPostCreation();
    ConnectSound();
    // Once per vessel (a stack configuration may have made them already), before the units read their
    // fuel at realization.
    SetupAPUFuelTanks();
    director_->RealizeAll();
    for (PanelGroupIndex group :
         {PG_FORWARD, PG_EMPTY1, PG_R2, PG_C3, PG_O6, PG_O17, PG_EMPTY2, PG_AFT, PG_R11}) {
        panelGroups_[group].Realize();
    }
    ConnectOwnPorts();
}

void Atlantis::ConnectSound() {
    soundID_ = ConnectToOrbiterSoundDLL(GetHandle());
    if (soundID_ == -1) return;
    SetMyDefaultWaveDirectory(kWaveDirectory);
    SoundOptionOnOff3(soundID_, 7, 0);
    RequestLoadVesselWave3(soundID_, kRCSWave.slot, kRCSWave.file, kRCSWave.type);
    SoundOptionOnOff3(soundID_, 5, 0);
    SoundOptionOnOff3(soundID_, 22, 0);
    for (const WaveSlot& wave : kEngineWaves)
        RequestLoadVesselWave3(soundID_, wave.slot, wave.file, wave.type);
}

void Atlantis::ConnectOwnPorts() {
    discsignals::DiscreteBundleManager* bm = bundleManager_.get();
    auto connect = [](discsignals::DiscretePort& port, discsignals::DiscreteBundle* bundle, int line) {
        port.Connect(bundle, static_cast<unsigned short>(line));
    };
    // Ports of one array on consecutive lines from firstLine.
    auto connectAll = [&connect](auto& ports, discsignals::DiscreteBundle* bundle, int firstLine, int count) {
        for (int i = 0; i < count; ++i) connect(ports[static_cast<std::size_t>(i)], bundle, firstLine + i);
    };

    discsignals::DiscreteBundle* bundle = bm->CreateBundle("BODYFLAP_CONTROLS", 16);
    connect(ports_.bodyFlapIn, bundle, 0);
    connectAll(ports_.bodyFlapOut, bundle, 0, 2);

    bundle = bm->CreateBundle("SPDBKTHROT_CONTROLS", 16);
    connect(ports_.spdbkThrotIn, bundle, 0);
    connectAll(ports_.spdbkThrotOut, bundle, 1, 2);
    {
        // Speedbrake/throttle starts in its automatic mode unless a panel already chose a manual one.
        discsignals::DiscInPort line1, line2;
        discsignals::DiscOutPort line0;
        connect(line1, bundle, 1);
        connect(line2, bundle, 2);
        connect(line0, bundle, 0);
        if (!line1.IsSet() && !line2.IsSet()) line0.SetLine();
    }

    connectAll(ports_.controllers, bm->CreateBundle("Controllers", 16), 0, 4);

    connectAll(ports_.hcInput, bm->CreateBundle("HC_INPUT", 16), 0, 7);
    for (int i = 0; i < 6; ++i) ports_.hcInput[static_cast<std::size_t>(i)].SetVoltage(0.0f);

    connectAll(ports_.aerosurfaceCmd, bm->CreateBundle("AEROSURFACE_CMD", 16), 0, 2);

    bundle = bm->CreateBundle("THRUSTER_CMD", 16);
    connectAll(ports_.thrusterCmd, bundle, 0, 6);
    for (int i = 0; i < 6; ++i) {
        discsignals::DiscOutPort reset;
        connect(reset, bundle, i);
        reset.ResetLine();
    }

    connectAll(ports_.rmsEE, bm->CreateBundle("RMS_EE", 16), 0, 2);
    connectAll(ports_.rmsHCInput, bm->CreateBundle("RMS_HC_INPUT", 16), 0, 6);
    bundle = bm->CreateBundle("RMS_MODE", 16);
    connect(ports_.rmsModeIn, bundle, 12);
    connect(ports_.rmsModeOut, bundle, 12);
    connectAll(ports_.rmsSingleJoint, bm->CreateBundle("RMS_SINGLE_JOINT", 16), 8, 2);
    connectAll(ports_.ssmePB, bm->CreateBundle("SSME", 8), 0, 3);
    connectAll(ports_.loms, bm->CreateBundle("LOMS", 5), 0, 5);
    connectAll(ports_.roms, bm->CreateBundle("ROMS", 5), 0, 5);

    const char* const cameras[] = {"PLBD_CAM_A", "PLBD_CAM_B", "PLBD_CAM_C", "PLBD_CAM_D", "RMS_ELBOW_CAM"};
    for (std::size_t c = 0; c < ports_.cameras.size(); ++c) {
        bundle = bm->CreateBundle(cameras[c], 16);
        connectAll(ports_.cameras[c].in, bundle, 0, 5);
        connectAll(ports_.cameras[c].out, bundle, 0, 4);
    }

    // The bulkhead floodlight and the docking lights are wired only when the mission carries them.
    const int lights = mission_ && mission_->HasBulkheadFloodlights() ? 9 : 6;
    connectAll(ports_.plbdLights, bm->CreateBundle("PLBD_LIGHTS", 16), 0, lights);
}

// ---- frame steps ----

// clbkPreStep: AtlantisPreStep.cpp. clbkPostStep: AtlantisPostStep.cpp.

// ---- virtual cockpit ----

bool Atlantis::clbkLoadVC(int position) {
    // The four seats of the forward flight deck reach both CRT keyboards. Eye points, neighbours, the
    // panel groups' areas and the display units' MFDs of each position are added here as they are built.
    vcPosition_ = position;  // remembered also for a position that is refused
    const bool forwardSeat = position >= 0 && position <= 3;
    if (forwardSeat) {
        for (auto& keyboard : keyboards_) keyboard->RegisterVC();
    }
    const bool crewPosition = forwardSeat || (position >= 7 && position <= 11);
    if (crewPosition) BindDisplayUnitMFDs(position);
    const bool armCamera = position == 17 || position == 18;
    return forwardSeat || (position >= 7 && position <= 16) || (armCamera && hasRMS_) || position == 100 ||
           position == 200;
}

void Atlantis::BindDisplayUnitMFDs(int position) {
    // The display units each crew position sees without an MFD of their own.
    auto withoutMFD = [position](int id) {
        switch (position) {
            case 0:
            case 1:
                return id == MDUID_AFD || id == MDUID_CRT4;
            case 2:
            case 3:
                return id == MDUID_AFD;
            case 7:
            case 8:
            case 11:
                return id == MDUID_CDR1 || id == MDUID_CDR2;
            case 9:
            case 10:
                return id == MDUID_PLT1 || id == MDUID_PLT2;
            default:
                return true;
        }
    };
    mfdToMDU_.fill(-1);
    int next = 0;
    for (int id = 0; id < MDU_COUNT; ++id) {
        vc::MDU* mdu = mdus_[static_cast<std::size_t>(id)];
        if (mdu) {
            if (withoutMFD(id)) {
                mdu->SetMFD(-1);
            } else {
                mfdToMDU_[static_cast<std::size_t>(next)] = id;
                mdu->SetMFD(next++);
            }
        }
        oapiVCTriggerRedrawArea(-1, id + 1);
    }
}

void Atlantis::clbkMFDMode(int mfd, int) {
    // Only MFDs bound to a display unit have a button strip to repaint.
    if (mfd < 0 || mfd >= MDU_COUNT) return;
    const int id = mfdToMDU_[static_cast<std::size_t>(mfd)];
    if (id >= 0) oapiVCTriggerRedrawArea(-1, id + 1);
}

bool Atlantis::clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    bool drawn = false;
    for (auto& group : panelGroups_)
        if (group.OnVCRedrawEvent(id, event, surf)) drawn = true;
    return drawn;
}

bool Atlantis::clbkVCMouseEvent(int id, int event, VECTOR3& p) {
    bool taken = false;
    for (PanelGroupIndex group : {PG_FORWARD, PG_EMPTY1, PG_R2, PG_C3, PG_O6, PG_O17, PG_AFT, PG_R11}) {
        if (panelGroups_[group].OnVCMouseEvent(id, event, p)) {
            taken = true;
            break;
        }
    }
    // Areas of the parts outside the panel groups answer for themselves.
    switch (id) {
        case Keyboard::AREA_LEFT:
            return keyboards_[Keyboard::LEFT]->OnVCMouseEvent(id, event, p);
        case Keyboard::AREA_RIGHT:
            return keyboards_[Keyboard::RIGHT]->OnVCMouseEvent(id, event, p);
        default:
            return taken;
    }
}
