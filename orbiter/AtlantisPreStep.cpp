// The orbiter's pre-step: the stack's centre of gravity, the set-up after a load, the subsystem and panel
// steps, and the cockpit and flight-software discretes turned into thruster, surface and light settings.
//
// Axis senses of the hand controllers and of "THRUSTER_CMD": pitch up, yaw right and roll right are
// positive; translation X forward, Y right and Z down are positive.
#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/sound.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "dps/MasterTimingUnit.h"
#include "mission/Mission.h"

namespace {

// ---- stack mass ----
// Propellant of a full tank: oxygen and hydrogen, together the tank's full load.
constexpr double kFullLOX_kg = 624252.0;
constexpr double kFullLH2_kg = 104463.23;
// Densities [kg/m^3] and the cross-section [m^2] that turn a propellant mass into a column height.
constexpr double kLOXDensity_kg_m3 = 1138.43342579;
constexpr double kLH2Density_kg_m3 = 70.8014107928;
constexpr double kTankSection_m2 = 55.41769440932395;

//! [m] the stack's touchdown points, given about its centre of gravity, lie this far below the platform's
//! ground as seen from the platform's hold-down point.
constexpr double kStackBelowPlatform_m = 25.71;

// ---- hand controllers ----
//! Arm joint rates are full at 5 V on the arm's hand-controller lines.
constexpr double kArmHCScale = 5.0;
//! A pitch deflection beyond this drives the arm's single-joint lines.
constexpr double kSingleJointThreshold = 0.5;
//! Below this altitude the orbiter alone flies its rotations on the control-surface inputs.
constexpr double kAeroHCAltitude_m = 100000.0;

//! One axis of a hand-controller station: the host group whose level counts positive and the one
//! that counts negative; for translations also the keyboard command (X 0, Y 1, Z 2) and its sign.
struct HCAxis {
    THGROUP_TYPE plus, minus;
    int keyAxis;
    double keySign;
};
//! Pitch, yaw, roll, X, Y, Z of one station.
using HCStation = std::array<HCAxis, 6>;
constexpr HCStation kForwardStation = {{
    {THGROUP_ATT_PITCHUP, THGROUP_ATT_PITCHDOWN, 0, 0.0},
    {THGROUP_ATT_YAWRIGHT, THGROUP_ATT_YAWLEFT, 0, 0.0},
    {THGROUP_ATT_BANKRIGHT, THGROUP_ATT_BANKLEFT, 0, 0.0},
    {THGROUP_ATT_FORWARD, THGROUP_ATT_BACK, 0, 1.0},
    {THGROUP_ATT_RIGHT, THGROUP_ATT_LEFT, 1, 1.0},
    {THGROUP_ATT_DOWN, THGROUP_ATT_UP, 2, 1.0},
}};
//! The aft station while "Controllers" line 0 is set, which swaps its axes.
constexpr HCStation kAftStationSwapped = {{
    {THGROUP_ATT_PITCHDOWN, THGROUP_ATT_PITCHUP, 0, 0.0},
    {THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT, 0, 0.0},
    {THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT, 0, 0.0},
    {THGROUP_ATT_UP, THGROUP_ATT_DOWN, 2, -1.0},
    {THGROUP_ATT_LEFT, THGROUP_ATT_RIGHT, 1, -1.0},
    {THGROUP_ATT_BACK, THGROUP_ATT_FORWARD, 0, -1.0},
}};
//! The aft station while "Controllers" line 0 is reset.
constexpr HCStation kAftStation = {{
    {THGROUP_ATT_PITCHDOWN, THGROUP_ATT_PITCHUP, 0, 0.0},
    {THGROUP_ATT_YAWRIGHT, THGROUP_ATT_YAWLEFT, 0, 0.0},
    {THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT, 0, 0.0},
    {THGROUP_ATT_BACK, THGROUP_ATT_FORWARD, 0, -1.0},
    {THGROUP_ATT_LEFT, THGROUP_ATT_RIGHT, 1, -1.0},
    {THGROUP_ATT_DOWN, THGROUP_ATT_UP, 2, 1.0},
}};
// "Controllers" lines: 0 swaps the aft station's axes; 1, 2, 3 power the commander's, the pilot's and the
// aft hand controllers.
constexpr std::size_t kAftSenseLine = 0;
constexpr std::size_t kCDRLine = 1;
constexpr std::size_t kPLTLine = 2;
constexpr std::size_t kAftLine = 3;
//! The thrust controller reaches "HC_INPUT" line 6 in these major modes.
constexpr unsigned kThrottleModes[] = {102, 103, 304, 305};

// ---- RCS ----
//! A "THRUSTER_CMD" line fires nothing up to this voltage either way.
constexpr double kRCSDeadband = 0.0001;
struct RCSAxis {
    Atlantis::RCSGroup plus, minus;
    bool rotation;  //!< proportional level; a translation fires its jets at full level
};
constexpr RCSAxis kRCSAxes[6] = {
    {Atlantis::RCS_PITCH_UP, Atlantis::RCS_PITCH_DOWN, true},
    {Atlantis::RCS_YAW_RIGHT, Atlantis::RCS_YAW_LEFT, true},
    {Atlantis::RCS_BANK_RIGHT, Atlantis::RCS_BANK_LEFT, true},
    {Atlantis::RCS_FORWARD, Atlantis::RCS_BACK, false},
    {Atlantis::RCS_RIGHT, Atlantis::RCS_LEFT, false},
    {Atlantis::RCS_DOWN, Atlantis::RCS_UP, false},
};

// ---- aerosurfaces ----
constexpr unsigned kAerosurfaceModes[] = {304, 305, 801};
constexpr double kElevonUp_deg = -33.0;
constexpr double kElevonDown_deg = 18.0;
constexpr double kElevonPerVolt_deg = 33.0;
constexpr double kAileronPerVolt_deg = 10.0;
constexpr double kAileronLimit_deg = 10.0;

// ---- lights ----
struct LightRow {
    VECTOR3 pos, dir;
    double cone_deg;
};
//! Payload-bay floodlights (each shines across the bay), the forward bulkhead light and the two docking
//! lights, in LightIndex order.
const LightRow kLights[Atlantis::LIGHTS] = {
    {{1.6, -1.1, 8.1}, {-1, 0, 0}, 135.0},   {{-1.6, -1.1, 8.1}, {1, 0, 0}, 135.0},
    {{1.6, -1.1, 2.08}, {-1, 0, 0}, 135.0},  {{-1.6, -1.1, 2.08}, {1, 0, 0}, 135.0},
    {{1.6, -1.1, -2.02}, {-1, 0, 0}, 135.0}, {{-1.6, -1.1, -2.02}, {1, 0, 0}, 135.0},
    {{0, 3.05, 11.98}, {0, 0, -1}, 120.0},   {{0, 3.33, 11.98}, {0, 1, 0}, 120.0},
    {{0, 3.33, 11.98}, {0, 1, 0}, 120.0},
};

template <std::size_t N>
bool InModes(int mode, const unsigned (&modes)[N]) {
    return std::find(std::begin(modes), std::end(modes), static_cast<unsigned>(mode)) != std::end(modes);
}

}  // namespace

void Atlantis::clbkPreStep(double simT, double simDT, double mjd) {
    // The vessels a scenario hangs on the stack points are attached only after every vessel has loaded,
    // so the set-up that counts them comes before the first centre of gravity; the touchdown points, which
    // are given about the centre of gravity, follow it.
    if (setupPending_) CompleteStackSetup();
    UpdateMassAndCoG();
    if (setupPending_) {
        setupPending_ = false;
        if (stackStatus_ == STACK_PAD || stackStatus_ == STACK_SRB) SetTouchdownPointsOnPlatform();
    }
    if (!preStepLogged_) {
        oapiWriteLog("In clbkPreStep");
        preStepLogged_ = true;
    }
    met_s_ = (stackStatus_ != STACK_PAD && mtu_) ? mtu_->GetMET(0) : 0.0;
    director_->PreStep(simT, simDT, mjd);
    for (PanelGroupIndex group : PANEL_GROUP_PRE_STEP_ORDER) panelGroups_[group].OnPreStep(simT, simDT, mjd);
    UpdateOMSEngine(0);
    UpdateOMSEngine(1);
    // The host's navigation autopilots would be switched off here every step; this host has none.
    UpdateHandControllers();
    UpdateRCSFromCommands();
    UpdateAerosurfaces();
    UpdatePLBCameraView();
    UpdateLights();
}

// ---- the stack ----

VESSEL* Atlantis::ExpectedStackPart(StackPart part) {
    const bool booster = part != PART_TANK;
    VESSEL* checked = booster ? GetSRBVessel(part) : GetTankVessel();
    if (checked || stackPartLogged_[part]) return checked;
    stackPartLogged_[part] = true;
    const std::string point =
        booster ? "booster point " + std::to_string(part) : std::string("the tank point");
    if (VESSEL* other = VesselOn(booster ? GetSRBAttachment(part) : attach_.tank))
        fw::WriteLog(400,
                     "(Atlantis) Vessel \"%s\" on %s is of class %s, no %s; the stack goes on without it.",
                     other->GetName(), point.c_str(), other->GetClassName(), booster ? "booster" : "tank");
    else
        fw::WriteLog(256, "(Atlantis) Nothing hangs on %s; the stack goes on without it.", point.c_str());
    return nullptr;
}

void Atlantis::CompleteStackSetup() {
    UpdateEmptyMass();
    if (stackStatus_ != STACK_PAD && stackStatus_ != STACK_SRB) return;
    for (StackPart part : {PART_SRB0, PART_SRB1}) {
        VESSEL* srb = ExpectedStackPart(part);
        if (srb == nullptr) continue;
        if (THRUSTER_HANDLE th = srb->GetGroupThruster(THGROUP_MAIN, 0))
            CopyThrusterParams(srbThrusters_[static_cast<std::size_t>(part)], srb, th);
    }
    // Both boosters carry the same load; the stack's booster propellant is twice booster 1's.
    if (VESSEL* srb = ExpectedStackPart(PART_SRB1); srb && srbPropellant_) {
        THRUSTER_HANDLE th = srb->GetGroupThruster(THGROUP_MAIN, 0);
        PROPELLANT_HANDLE ph = th ? srb->GetThrusterResource(th) : nullptr;
        const double load_kg = ph ? srb->GetPropellantMaxMass(ph) : 0.0;
        if (load_kg > 0.0) SetPropellantMaxMass(srbPropellant_, 2.0 * load_kg);
    }
}

void Atlantis::SetTouchdownPointsOnPlatform() {
    VESSEL* platform = VesselOn(attach_.platform);
    if (platform == nullptr) return;
    ATTACHMENTHANDLE holding = nullptr;
    for (DWORD i = 0; i < platform->AttachmentCount(false) && !holding; ++i) {
        ATTACHMENTHANDLE a = platform->GetAttachmentHandle(false, i);
        if (platform->GetAttachmentStatus(a) == GetHandle()) holding = a;
    }
    TOUCHDOWNVTX ground{};
    if (holding == nullptr || !platform->GetTouchdownPoint(ground, 0)) {
        fw::WriteLog(400,
                     "(Atlantis) Vessel \"%s\" holds the orbiter by none of its points; the touchdown "
                     "points stay.",
                     platform->GetName());
        return;
    }
    VECTOR3 pos, dir, rot;
    platform->GetAttachmentParams(holding, pos, dir, rot);
    const double z = ground.pos.y - pos.y - kStackBelowPlatform_m;
    SetTouchdownPoints(_V(0, -10, z), _V(-7, 7, z), _V(7, 7, z));
}

void Atlantis::CopyThrusterParams(THRUSTER_HANDLE own, const VESSEL* other, THRUSTER_HANDLE otherThruster) {
    if (!own || !other || !otherThruster) return;
    SetThrusterMax0(own, other->GetThrusterMax0(otherThruster));
    SetThrusterIsp(own, other->GetThrusterIsp0(otherThruster),
                   other->GetThrusterIsp(otherThruster, ISP_REF_PRESSURE),
                   ISP_REF_PRESSURE);
}

void Atlantis::UpdateMassAndCoG() {
    // The vessel's position after a load is the centre of gravity it was saved with.
    const bool firstOfLife = !cogEstablished_;
    cogEstablished_ = true;

    struct MassPoint {
        double m_kg;
        VECTOR3 pos;
    };
    std::array<MassPoint, 6> parts{};
    std::size_t n = 0;
    double orbiter_kg = GetMass();  // the empty mass holds the attached vessels
    auto add = [&](double m_kg, const VECTOR3& pos) {
        parts[n++] = {m_kg, pos};
        orbiter_kg -= m_kg;
    };
    if (stackStatus_ <= STACK_ET) {
        const VESSEL* tank = ExpectedStackPart(PART_TANK);
        add(tank ? tank->GetEmptyMass() : 0.0, ET_COG_POS);
        // Each propellant is a column standing on its base point.
        const double level = etPropellant_ ? GetPropellantLevel(etPropellant_) / 100.0 : 0.0;
        const double lox_kg = level * kFullLOX_kg;
        const double lh2_kg = level * kFullLH2_kg;
        const double lox_m = lox_kg / kLOXDensity_kg_m3 / kTankSection_m2;
        const double lh2_m = lh2_kg / kLH2Density_kg_m3 / kTankSection_m2;
        add(lox_kg, ET_LOX_BASE_POS + _V(0, 0, lox_m / 2.0));
        add(lh2_kg, ET_LH2_BASE_POS + _V(0, 0, lh2_m / 2.0));
    }
    if (stackStatus_ <= STACK_SRB) {
        const double halfLoad_kg = srbPropellant_ ? 0.5 * GetPropellantMass(srbPropellant_) : 0.0;
        const VECTOR3 cog[2] = {SRB_LEFT_COG_POS, SRB_RIGHT_COG_POS};
        for (StackPart part : {PART_SRB0, PART_SRB1}) {
            const VESSEL* srb = ExpectedStackPart(part);
            add((srb ? srb->GetEmptyMass() : 0.0) + halfLoad_kg, cog[part]);
        }
    }
    add(orbiter_kg, ORBITER_COG_POS);

    double total_kg = 0.0;
    VECTOR3 moment{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        total_kg += parts[i].m_kg;
        moment += parts[i].pos * parts[i].m_kg;
    }
    if (!(total_kg > 0.0)) return;  // nothing to balance; the last centre of gravity stays
    const VECTOR3 cog = moment / total_kg;
    if (!std::isfinite(cog.x + cog.y + cog.z)) return;
    if (length(cog - stackCoG_) <= COG_TOLERANCE_m) return;
    ApplyStackCoG(cog, firstOfLife);
}

void Atlantis::ApplyStackCoG(const VECTOR3& cog, bool geometryOnly) {
    ShiftStackCoG(cog - stackCoG_, geometryOnly);
    stackCoG_ = cog;
    orbiterOffset_ = -cog;
    if (stackAirfoil_) SetAirfoilRef(stackAirfoil_, _V(0, 0, 0));
    if (stackStatus_ <= STACK_ET) AimEnginesThroughCoG();
}

void Atlantis::ShiftStackCoG(const VECTOR3& shift, bool geometryOnly) {
    // A landed vessel is placed on its touchdown points again either way.
    if (geometryOnly && !(GetFlightStatus() & FLIGHTSTATUS_LANDED))
        ShiftCentreOfMass(shift);
    else
        ShiftCG(shift);
    // The host moves the lights; their glow goes with them.
    for (Floodlight& light : lights_)
        if (light.spot) light.pos = light.spot->GetPosition();
}

void Atlantis::UndoCoGShift() {
    if (stackCoG_.x == 0.0 && stackCoG_.y == 0.0 && stackCoG_.z == 0.0) return;
    ShiftStackCoG(-stackCoG_, false);
    stackCoG_ = _V(0, 0, 0);
    orbiterOffset_ = _V(0, 0, 0);
}

// ---- hand controllers ----

void Atlantis::UpdateHandControllers() {
    auto level = [this](THGROUP_TYPE group) { return GetThrusterGroupLevel(group); };
    auto axis = [&level](const HCAxis& a) { return level(a.plus) - level(a.minus); };
    // Translations come from the host's translation inputs unless only its rotation inputs are live.
    const bool hostTranslation = controlSurfacesExist_ || GetAttitudeMode() != RCS_ROT;

    if (armControl_) {
        for (std::size_t i = 0; i < 3; ++i)
            ports_.rmsHCInput[i].SetVoltage(static_cast<float>(axis(kForwardStation[i]) * kArmHCScale));
        for (std::size_t i = 3; i < 6; ++i) {
            const HCAxis& a = kForwardStation[i];
            const double command =
                hostTranslation ? axis(a) : a.keySign * keyTranslation_[static_cast<std::size_t>(a.keyAxis)];
            ports_.rmsHCInput[i].SetVoltage(static_cast<float>(command * kArmHCScale));
        }
        rcsCommands_ = {};
        const double pitch = axis(kForwardStation[0]);
        if (pitch > kSingleJointThreshold) {
            ports_.rmsSingleJoint[0].SetLine();
            ports_.rmsSingleJoint[1].ResetLine();
            singleJointMemory_ = 1;
        } else if (pitch < -kSingleJointThreshold) {
            ports_.rmsSingleJoint[0].ResetLine();
            ports_.rmsSingleJoint[1].SetLine();
            singleJointMemory_ = -1;
        } else if (singleJointMemory_ != 0) {
            ports_.rmsSingleJoint[0].ResetLine();
            ports_.rmsSingleJoint[1].ResetLine();
            singleJointMemory_ = 0;
        }
    } else {
        std::array<double, 6> command{};  // pitch, yaw, roll, X, Y, Z
        const int position = vcPosition_;
        const bool forwardPowered = (position == 0 && ports_.controllers[kCDRLine].IsSet()) ||
                                    (position == 1 && ports_.controllers[kPLTLine].IsSet());
        if (stackStatus_ == STACK_ORBITER && GetAltitude() < kAeroHCAltitude_m) {
            // In the atmosphere the rotations follow the host's control-surface inputs.
            if (forwardPowered)
                command = {GetControlSurfaceLevel(AIRCTRL_ELEVATOR),
                           GetControlSurfaceLevel(AIRCTRL_RUDDER),
                           GetControlSurfaceLevel(AIRCTRL_AILERON),
                           0.0,
                           0.0,
                           0.0};
        } else {
            const HCStation* station = nullptr;
            if (position == 0 || position == 1)
                station = forwardPowered ? &kForwardStation : nullptr;
            else if (position != 2 && position != 3 && ports_.controllers[kAftLine].IsSet())
                station = ports_.controllers[kAftSenseLine].IsSet() ? &kAftStationSwapped : &kAftStation;
            if (station) {
                for (std::size_t i = 0; i < 3; ++i) command[i] = axis((*station)[i]);
                for (std::size_t i = 3; i < 6; ++i) {
                    const HCAxis& a = (*station)[i];
                    command[i] = hostTranslation
                                     ? axis(a)
                                     : a.keySign * keyTranslation_[static_cast<std::size_t>(a.keyAxis)];
                }
            }
        }
        rcsCommands_ = {command[3], command[4], command[5], command[0], command[1], command[2]};
        for (std::size_t i = 0; i < 6; ++i) {
            ports_.rmsHCInput[i].SetVoltage(0.0f);
            ports_.hcInput[i].SetVoltage(static_cast<float>(command[i]));
        }
    }

    if (InModes(GetGPCMajorMode(), kThrottleModes))
        ports_.hcInput[6].SetVoltage(static_cast<float>(level(THGROUP_MAIN)));
    else
        ports_.hcInput[6].ResetLine();
}

// ---- RCS and aerosurfaces ----

void Atlantis::UpdateRCSFromCommands() {
    for (std::size_t k = 0; k < std::size(kRCSAxes); ++k) {
        const RCSAxis& a = kRCSAxes[k];
        const double v = ports_.thrusterCmd[k].GetVoltage();
        double plus = 0.0, minus = 0.0;
        int sense = 0;
        if (v > kRCSDeadband) {
            plus = a.rotation ? v : 1.0;
            sense = 1;
        } else if (v < -kRCSDeadband) {
            minus = a.rotation ? -v : 1.0;
            sense = -1;
        }
        // The UseRealRCS variant has no groups; its jets are driven elsewhere.
        if (THGROUP_HANDLE g = GetRCSGroup(a.plus)) SetThrusterGroupLevel(g, plus);
        if (THGROUP_HANDLE g = GetRCSGroup(a.minus)) SetThrusterGroupLevel(g, minus);
        // The jet sound starts once per firing in one sense, not every step.
        if (sense != 0 && rcsAxisMemory_[k] != sense && soundID_ != -1)
            PlayVesselWave3(soundID_, WAVE_RCS_JET, NOLOOP);
        rcsAxisMemory_[k] = sense;
    }
}

void Atlantis::UpdateAerosurfaces() {
    if (!InModes(GetGPCMajorMode(), kAerosurfaceModes)) return;
    const double elevon = ports_.aerosurfaceCmd[0].GetVoltage();
    const double aileron = ports_.aerosurfaceCmd[1].GetVoltage();
    if (HasHydraulicPressure()) {
        const double pitch_deg = std::clamp(elevon * kElevonPerVolt_deg, kElevonUp_deg, kElevonDown_deg);
        const double roll_deg =
            std::clamp(aileron * kAileronPerVolt_deg, -kAileronLimit_deg, kAileronLimit_deg);
        aerosurfaces_.leftElevon_deg = std::clamp(pitch_deg - roll_deg, kElevonUp_deg, kElevonDown_deg);
        aerosurfaces_.rightElevon_deg = std::clamp(pitch_deg + roll_deg, kElevonUp_deg, kElevonDown_deg);
        aerosurfaces_.bodyFlap_deg = 0.0;
        aerosurfaces_.speedbrake_pct = speedbrakePosition_ * 100.0;
    } else {
        // Without hydraulics the surfaces trail at neutral.
        aerosurfaces_ = {};
    }
    elevonAnimation_ = std::clamp((1.0 - elevon) * 0.5, 0.0, 1.0);
}

// ---- payload-bay cameras and lights ----

void Atlantis::UpdatePLBCameraView() {
    // Coming back into the cockpit at a payload-bay camera position shows that camera's view again.
    const bool internal = oapiCameraInternal();
    if (internal && !cameraWasInternal_ && vcPosition_ >= VC_FIRST_CAMERA && vcPosition_ <= VC_LAST_CAMERA)
        UpdatePLBCameras();
    cameraWasInternal_ = internal;
}

void Atlantis::CreateLights() {
    for (int i = 0; i < LIGHTS; ++i) AddFloodlight(i, kLights[i].pos, kLights[i].dir, kLights[i].cone_deg);
}

void Atlantis::AddFloodlight(int light, const VECTOR3& pos, const VECTOR3& dir, double coneAngle_deg) {
    Floodlight& f = lights_[static_cast<std::size_t>(light)];
    f.pos = pos;
    f.colour = _V(0.75, 0.75, 0.75);
    f.beacon.shape = BEACONSHAPE_DIFFUSE;
    f.beacon.pos = &f.pos;
    f.beacon.col = &f.colour;
    f.beacon.size = 0.25;
    f.beacon.falloff = 0.4;
    f.beacon.period = 0.0;
    f.beacon.duration = 0.0;
    f.beacon.tofs = 0.0;
    f.beacon.active = false;
    AddBeacon(&f.beacon);
    const double cone_rad = coneAngle_deg * RAD;
    f.spot = AddSpotLight(pos, dir, 20.0, 0.5, 0.8, 0.001, cone_rad, 1.1 * cone_rad,
                          COLOUR4{0.8f, 0.8f, 1.0f, 0.0f}, COLOUR4{0.2f, 0.2f, 0.2f, 0.0f},
                          COLOUR4{0.0f, 0.0f, 0.0f, 0.0f});
    if (f.spot) f.spot->Activate(false);  // off with its glow until the pre-step switches it
}

void Atlantis::SetLight(int light, bool on) {
    Floodlight& f = lights_[static_cast<std::size_t>(light)];
    if (f.spot) f.spot->Activate(on);
    f.beacon.active = on;
}

bool Atlantis::IsLightOn(int light) const {
    return light >= 0 && light < LIGHTS && lights_[static_cast<std::size_t>(light)].beacon.active;
}

void Atlantis::UpdateLights() {
    const bool bulkhead = mission_ && mission_->HasBulkheadFloodlights();
    const auto& lines = ports_.plbdLights;
    SetLight(LIGHT_BULKHEAD, bulkhead && lines[6].IsSet());
    // Docking light A alone, or both.
    const bool dockingA = bulkhead && (lines[7].IsSet() || lines[8].IsSet());
    const bool dockingB = bulkhead && !lines[7].IsSet() && lines[8].IsSet();
    SetLight(LIGHT_DOCKING_A, dockingA);
    SetLight(LIGHT_DOCKING_B, dockingB);
    for (int i = 0; i < 6; ++i) SetLight(LIGHT_PLB + i, lines[static_cast<std::size_t>(i)].IsSet());
}
