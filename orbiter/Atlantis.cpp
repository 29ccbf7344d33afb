// Construction, destruction, class capabilities, post-creation and the frame steps of the orbiter.
#include "Atlantis.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/sound.h>

#include <algorithm>
#include <cstdint>

#include "DataBusWiring.h"
#include "MDUDisplayMode.h"
#include "OrbiterWiring.h"
#include "OrvexVessel.h"
#include "dps/GPC.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "dps/MDM.h"
#include "dps/MMU.h"
#include "dps/MasterTimingUnit.h"
#include "dps/ShuttleBus.h"
#include "eva_docking/ODS.h"
#include "gnc/IMU.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "mps/EIU.h"
#include "mps/SSME.h"
#include "panels/AftMDU.h"
#include "panels/MDU.h"
#include "panels/PanelA4.h"
#include "panels/PanelA6.h"
#include "panels/PanelA7A8ODS.h"
#include "panels/PanelA7U.h"
#include "panels/PanelC2.h"
#include "panels/PanelC3.h"
#include "panels/PanelF2.h"
#include "panels/PanelF4.h"
#include "panels/PanelF7.h"
#include "panels/PanelO17.h"
#include "panels/PanelO3.h"
#include "panels/PanelO6.h"
#include "panels/PanelR11.h"
#include "panels/PanelR2.h"
#include "panels/PayloadBayOperations.h"
#include "panels/SeatDisplayPanel.h"
#include "systems/ACPower.h"
#include "systems/APU.h"
#include "systems/AirDataProbeSystem.h"
#include "systems/ETUmbDoorSystem.h"
#include "systems/LatchSystem.h"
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

}  // namespace

Atlantis::Atlantis(OBJHANDLE hVessel, int flightModel)
    : VESSEL3(hVessel, flightModel), mission_(orvexGetDefaultMission()) {
    // Panel groups, the animation-component list and the own ports are members, built empty and
    // unconnected before this body runs.
    options_ = std::make_unique<OrvexOptions>(OrvexOptions::DEFAULT_ROM_PATH);
    bundleManager_ = std::make_unique<discsignals::DiscreteBundleManager>();
    busManager_ = std::make_unique<dps::ShuttleBusManager>();
    mdus_.fill(nullptr);
    CreatePanels();
    director_ = std::make_unique<AtlantisSubsystemDirector>(this);
    CreateSubsystems();
    WireDataBusesAndACNetwork();
    panelA7A8ODS_ = panelGroups_[PG_AFT].AddPanel(std::make_unique<vc::PanelA7A8ODS>(this));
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
    oldPanels_.Clear();
    for (auto& keyboard : keyboards_) keyboard.reset();
    animationComponents_.clear();
    busManager_.reset();
    bundleManager_.reset();
    options_.reset();
    // The ports, then the panel groups (last to first, each with its panels), go with the members.
}

void Atlantis::CreatePanels() {
    // The old-style panels of payload-bay operations, A4 and CRT select first; then the concrete
    // panels, each joining its group at once, so a group's order is the creation order (R2 kept for
    // the hydraulic-pressure query; the display units of F6, F7, F8, AftMDU and R11 register
    // themselves in the table); the two spare groups stay empty. Then the old-style O3 and the two
    // CRT keyboards (ids 0 and 1).
    payloadBayOps_ = oldPanels_.Add(OldStylePanels::PAYLOAD_BAY, std::make_unique<PayloadBayOperations>(this));
    oldPanels_.Add(OldStylePanels::A4, std::make_unique<PanelA4>(this));
    oldPanels_.Add(OldStylePanels::CRT_SELECT, std::make_unique<PanelC2>(this));
    panelGroups_[PG_FORWARD].AddPanel(std::make_unique<vc::PanelF2>(this));
    panelGroups_[PG_FORWARD].AddPanel(std::make_unique<vc::PanelF4>(this));
    panelGroups_[PG_FORWARD].AddPanel(std::make_unique<vc::PanelF6>(this));
    panelGroups_[PG_FORWARD].AddPanel(std::make_unique<vc::PanelF7>(this));
    panelGroups_[PG_FORWARD].AddPanel(std::make_unique<vc::PanelF8>(this));
    panelC3_ = panelGroups_[PG_C3].AddPanel(std::make_unique<vc::PanelC3>(this));
    panelR2_ = panelGroups_[PG_R2].AddPanel(std::make_unique<vc::PanelR2>(this));
    panelGroups_[PG_O6].AddPanel(std::make_unique<vc::PanelO6>(this));
    panelGroups_[PG_O17].AddPanel(std::make_unique<vc::PanelO17>(this));
    panelGroups_[PG_AFT].AddPanel(std::make_unique<vc::PanelA6>(this));
    panelGroups_[PG_AFT].AddPanel(std::make_unique<vc::AftMDU>(this));
    panelGroups_[PG_AFT].AddPanel(std::make_unique<vc::PanelA7U>(this));
    panelGroups_[PG_R11].AddPanel(std::make_unique<vc::PanelR11>(this));
    oldPanels_.Add(OldStylePanels::O3, std::make_unique<PanelO3>(this));
    keyboards_[Keyboard::LEFT] = std::make_unique<Keyboard>(this, Keyboard::LEFT);
    keyboards_[Keyboard::RIGHT] = std::make_unique<Keyboard>(this, Keyboard::RIGHT);
}

void Atlantis::CreateSubsystems() {
    // The roster in director order. Subsystems and software are stepped, saved, offered the scenario
    // lines and realized in this order, so each entry is added at its own place (numbers: position in
    // the director).
    //   1-3    mps::SSME_BLOCK_II "MPS_C", "MPS_L", "MPS_R" (engines 1..3, "AD08")
    ssmes_[0] = Add(std::make_unique<mps::SSME_BLOCK_II>(director_.get(), "MPS_C", 1, 2, "AD08"));
    ssmes_[1] = Add(std::make_unique<mps::SSME_BLOCK_II>(director_.get(), "MPS_L", 2, 2, "AD08"));
    ssmes_[2] = Add(std::make_unique<mps::SSME_BLOCK_II>(director_.get(), "MPS_R", 3, 2, "AD08"));
    //   4-13   MCA "FMC1".."FMC3", "MMC1".."MMC4", "AMC1".."AMC3"
    for (const char* name : {"FMC1", "FMC2", "FMC3", "MMC1", "MMC2", "MMC3", "MMC4", "AMC1", "AMC2", "AMC3"})
        Add(std::make_unique<MCA>(director_.get(), name));
    //   14-37  dps::MDM with the bus id of both terminals (kMDMs), then their PROM images
    for (const wiring::MDMEntry& m : wiring::kMDMs)
        mdms_.push_back(Add(std::make_unique<dps::MDM>(director_.get(), m.name, m.busID, m.busID)));
    LoadPROMImages();
    //   38-40  mps::EIU "EIU1".."EIU3" (with main engines 1..3)
    for (unsigned short n = 1; n <= 3; ++n)
        eius_[n - 1u] =
            Add(std::make_unique<mps::EIU>(director_.get(), "EIU" + std::to_string(n), n, ssmes_[n - 1u]));
    mtu_ = Add(std::make_unique<dps::MasterTimingUnit>(director_.get()));  // 41
    for (unsigned short n = 1; n <= IDP_COUNT; ++n)                        // 42-45
        idps_[n - 1u] = Add(std::make_unique<dps::IDP>(director_.get(), "IDP" + std::to_string(n), n));
    for (unsigned short n = 1; n <= 3; ++n)  // 46-48, all on bus id 5
        imus_[n - 1u] = Add(std::make_unique<gnc::IMU>(director_.get(), "IMU" + std::to_string(n), 5));
    for (unsigned short n = 1; n <= 5; ++n)  // 49-53
        gpcs_[n - 1u] = Add(std::make_unique<dps::AP101S>(director_.get(), "GPC" + std::to_string(n), n));
    for (unsigned short n = 1; n <= 2; ++n)  // 54-55, then their tapes
        mmus_[n - 1u] = Add(std::make_unique<dps::MMU>(director_.get(), "MMU" + std::to_string(n)));
    mmus_[0]->OpenTapeFile("Data/Orvex/MMU1_TEST.dat");
    mmus_[1]->OpenTapeFile("Data/Orvex/MMU2_TEST.dat");
    gpcSystem_ = Add(std::make_unique<dps::SimpleGPCSystem>(director_.get()));   // 56
    ods_ = Add(std::make_unique<eva_docking::ODS>(director_.get()));             // 57
    Add(std::make_unique<AirDataProbeSystem>(director_.get()));                  // 58
    Add(std::make_unique<ETUmbDoorSystem>(director_.get()));                     // 59
    //   60-61  MechActuator "-YStarTrackerDoorMotor", "-ZStarTrackerDoorMotor" (8 s)
    Add(std::make_unique<MechActuator>(director_.get(), "-YStarTrackerDoorMotor", 8.0));
    Add(std::make_unique<MechActuator>(director_.get(), "-ZStarTrackerDoorMotor", 8.0));
    Add(std::make_unique<eps::ACBusSystem>(director_.get()));  // 62
    for (int n = 1; n <= 3; ++n)                               // 63-65
        Add(std::make_unique<eps::Inverter>(director_.get(), "INVERTER" + std::to_string(n)));
}

void Atlantis::CreateLateSubsystems() {
    for (int n = 1; n <= 3; ++n)  // 66-68
        apus_[static_cast<std::size_t>(n - 1)] =
            Add(std::make_unique<APU>(director_.get(), "APU" + std::to_string(n), n));
    for (int n = 1; n <= 3; ++n)  // 69-71
        Add(std::make_unique<WSB>(director_.get(), "WSB" + std::to_string(n), static_cast<std::int16_t>(n)));
    // 72-74: the payload-bay latch groups; the attachment set-up moves them to the mission's places.
    for (int g = 0; g < 3; ++g)
        latchGroups_[static_cast<std::size_t>(g)] = Add(std::make_unique<ActiveLatchGroup>(
            director_.get(), g, _V(0.0, ActiveLatchGroup::BAY_FLOOR_Y_m, 0.0), _V(0.0, 1.0, 0.0), _V(0.0, 0.0, 1.0)));
}

void Atlantis::SetupAPUFuelTanks() {
    for (std::size_t i = 0; i < apus_.size(); ++i) {
        if (apuFuel_[i] == nullptr) apuFuel_[i] = CreatePropellantResource(APU::FUEL_TANK_kg);
        if (apus_[i]) apus_[i]->SetFuelTank(apuFuel_[i]);
    }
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
    options_->Parse(cfg);
    // The images were loaded at construction from the default directory; a class's own takes effect.
    if (options_->GetROMPath() != promPath_) LoadPROMImages();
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
    for (PanelGroupIndex group : PANEL_GROUP_REALIZE_ORDER) panelGroups_[group].Realize();
    ConnectOwnPorts();
    // The display units' pages reach the host's MFD screens through the orbiter's own MFD mode.
    mdu_display_mode::Register();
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

    discsignals::DiscreteBundle* bundle = bm->CreateBundle(wiring::kBodyFlapControls);
    connect(ports_.bodyFlapIn, bundle, 0);
    connectAll(ports_.bodyFlapOut, bundle, 0, 2);

    bundle = bm->CreateBundle(wiring::kSpdbkThrotControls);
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

    connectAll(ports_.controllers, bm->CreateBundle(wiring::kControllers), 0, 4);

    connectAll(ports_.hcInput, bm->CreateBundle(wiring::kHCInput), 0, 7);
    for (int i = 0; i < 6; ++i) ports_.hcInput[static_cast<std::size_t>(i)].SetVoltage(0.0f);

    connectAll(ports_.aerosurfaceCmd, bm->CreateBundle(wiring::kAerosurfaceCmd), 0, 2);

    bundle = bm->CreateBundle(wiring::kThrusterCmd);
    connectAll(ports_.thrusterCmd, bundle, 0, 6);
    for (int i = 0; i < 6; ++i) {
        discsignals::DiscOutPort reset;
        connect(reset, bundle, i);
        reset.ResetLine();
    }

    connectAll(ports_.rmsEE, bm->CreateBundle(wiring::kRMSEE), 0, 2);
    connectAll(ports_.rmsHCInput, bm->CreateBundle(wiring::kRMSHCInput), 0, 6);
    bundle = bm->CreateBundle(wiring::kRMSMode);
    connect(ports_.rmsModeIn, bundle, wiring::kRMSModeLine);
    connect(ports_.rmsModeOut, bundle, wiring::kRMSModeLine);
    connectAll(ports_.rmsSingleJoint, bm->CreateBundle(wiring::kRMSSingleJoint),
               wiring::kRMSSingleJointFirstLine, 2);
    connectAll(ports_.ssmePB, bm->CreateBundle(wiring::kSSMEPB), 0, 3);
    connectAll(ports_.loms, bm->CreateBundle(wiring::kLOMS), 0, 5);
    connectAll(ports_.roms, bm->CreateBundle(wiring::kROMS), 0, 5);

    for (std::size_t c = 0; c < ports_.cameras.size(); ++c) {
        bundle = bm->CreateBundle(wiring::kPLBDCameras[c]);
        connectAll(ports_.cameras[c].in, bundle, 0, 5);
        connectAll(ports_.cameras[c].out, bundle, 0, 4);
    }

    // The bulkhead floodlight and the docking lights are wired only when the mission carries them.
    const int lights = mission_ && mission_->HasBulkheadFloodlights() ? wiring::kPLBDLightsWithBulkhead
                                                                      : wiring::kPLBDFloodlights;
    connectAll(ports_.plbdLights, bm->CreateBundle(wiring::kPLBDLights), 0, lights);
}

// ---- frame steps ----

// clbkPreStep: AtlantisPreStep.cpp. clbkPostStep: AtlantisPostStep.cpp.

// ---- virtual cockpit (clbkLoadVC, mouse and redraw events: AtlantisVC.cpp) ----

void Atlantis::clbkMFDMode(int mfd, int) {
    // Only MFDs bound to a display unit have a button strip to repaint.
    if (mfd < 0 || mfd >= MDU_COUNT) return;
    const int id = mfdToMDU_[static_cast<std::size_t>(mfd)];
    if (id >= 0) oapiVCTriggerRedrawArea(-1, id + 1);
}

bool Atlantis::clbkDrawHUD(int, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    if (gpcSystem_ && hps && skp) gpcSystem_->OnDrawHUD(hps, skp);
    return true;
}
