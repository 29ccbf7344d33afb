// The launch-stack configurations and the separations between them.
//
// While the boosters and the tank are attached their propellant and thrusters belong to the orbiter
// vessel; each configuration sets the host vessel's shape, tanks, thrusters, airfoils and drag
// elements for one stack status. Every one-time part (engines, RCS, control inputs, meshes, tanks)
// is guarded, so a configuration applied again creates nothing twice. The booster and tank vessels
// are reached through the host: the vessel on the attachment point when there is one, else one of
// their class created at the point; they are called only after their class name has been checked.
#include <discsignals/BoundedText.h>
#include <interop/Lookup.h>
#include <interop/SRBData.h>
#include <interop/SRBThrust.h>
#include <orvex/oapi.h>
#include <orvex/sound.h>
#include <strings.h>

#include <string>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "OrbiterWiring.h"
#include "aero/Airfoils.h"

namespace {

struct StackShape {
    double size_m;
    double cw[4];  // z+, z-, x, y
    VECTOR3 crossSections_m2;
    VECTOR3 rotDrag;
    VECTOR3 pmi_m2;
};
constexpr StackShape kPadShape{
    30.0, {0.2, 0.5, 1.5, 1.5}, {668.94, 676.94, 258.97}, {0.7, 0.1, 0.3}, {249.62, 239.97, 67.43}};
constexpr StackShape kTankShape{
    28.8, {0.2, 0.5, 1.5, 1.5}, {303.91, 422.33, 153.51}, {0.7, 0.1, 0.3}, {131.82, 131.49, 59.28}};
constexpr StackShape kOrbiterShape{
    19.6, {0.13, 0.5, 1.4, 1.4}, {304.62, 457.57, 149.27}, {0.43, 0.43, 0.29}, {120.2, 108.8, 13.497}};
constexpr double kTrimScale = 0.05;
constexpr double kPadGravityGradientDamping = 0.05;
constexpr double kOrbiterGravityGradientDamping = 20.0;
constexpr double kWheelbrakeForce_N = 125000.0;
constexpr int kOrbiterAttitudeMode = 7;

// Airfoils.
constexpr double kVerticalChord_m = 12.057888;
constexpr double kVerticalArea_m2 = 249.9091776;
constexpr double kVerticalAspect = 2.2649587866171;
constexpr double kHorizontalChord_m = 20.0;
constexpr double kHorizontalArea_m2 = 50.0;
constexpr double kHorizontalAspect = 1.5;

// Boosters.
constexpr double kSRBThrustPointShift_m = 21.8;  //!< thrust points lie this far aft of the attachments
constexpr double kSRBContrailShift_m = 135.0;
const VECTOR3 kSRBAttach[2] = {SRB_LEFT_ATTACH_POS, SRB_RIGHT_ATTACH_POS};

// Drag elements.
const VECTOR3 kSpeedbrakeDragPos{0.0, 7.5, -14.0};
const VECTOR3 kGearDragPos{0.0, -3.0, 0.0};
const VECTOR3 kBayDoorDragPos[2] = {{2.9, 0.0, 10.0}, {-2.9, 0.0, 10.0}};
constexpr double kSpeedbrakeDrag = 5.0;
constexpr double kGearDrag = 2.0;
constexpr double kBayDoorDrag = 7.0;
constexpr double kChuteDrag = 22.5;

// Control surfaces.
constexpr double kElevatorDelay_s = 5.0;
constexpr double kAileronDelay_s = 1.0;
constexpr double kRudderArea_m2 = 2.0;
constexpr double kRudderLift = 1.5;

constexpr double kTankSeparationVelocity_m_s = -1.0;

}  // namespace

// ---- shape, mass and tanks ----

void Atlantis::ApplyStackShape(int status) {
    const StackShape& s = status == STACK_ORBITER ? kOrbiterShape
                          : status == STACK_ET    ? kTankShape
                                                  : kPadShape;
    SetSize(s.size_m);
    SetCW(s.cw[0], s.cw[1], s.cw[2], s.cw[3]);
    SetCrossSections(s.crossSections_m2);
    SetPMI(s.pmi_m2);
    SetTrimScale(kTrimScale);
    if (status == STACK_ORBITER) {
        SetGravityGradientDamping(kOrbiterGravityGradientDamping);
        SetTouchdownPointsForGear();
        SetMaxWheelbrakeForce(kWheelbrakeForce_N);
        return;  // the orbiter sets its rotational drag after its airfoils are gone
    }
    SetRotDrag(s.rotDrag);
    SetLiftCoeffFunc(nullptr);
    if (status == STACK_ET) {
        SetTouchdownPoints(_V(0, -5, 30), _V(-10, -10, -30), _V(10, 0, -30));
    } else {
        SetGravityGradientDamping(kPadGravityGradientDamping);
        SetTouchdownPoints(_V(0, -10, -55.8), _V(-7, 7, -55.8), _V(7, 7, -55.8));
    }
}

void Atlantis::UpdateEmptyMass() {
    SetEmptyMass(EMPTY_MASS_BASE_kg + payloadMass_kg_ + GetAttachedMass());
}

double Atlantis::GetAttachedMass() const {
    double mass = 0.0;
    for (DWORD i = 0; i < AttachmentCount(false); ++i)
        if (OBJHANDLE child = GetAttachmentStatus(GetAttachmentHandle(false, i))) mass += oapiGetMass(child);
    return mass;
}

void Atlantis::CreatePropellantResources() {
    if (!omsPropellant_) omsPropellant_ = CreatePropellantResource(OMS_FULL_LOAD_kg);
    // The APU tanks are made once per vessel and reused: new full tanks on every configuration would
    // only add mass the units never draw on.
    SetupAPUFuelTanks();
    for (auto& tank : omsEnablePropellant_)
        if (!tank) tank = CreatePropellantResource(OMS_ENABLE_TANK_kg);
    for (auto& tank : rcsPropellant_)
        if (!tank) tank = CreatePropellantResource(RCS_FULL_LOAD_kg);
    if (!dummyPropellant_) dummyPropellant_ = CreatePropellantResource(DUMMY_TANK_kg);
}

// ---- thrusters, flames, drag ----

void Atlantis::CreateBoosterThrusters() {
    if (srbThrusters_[0]) return;
    for (std::size_t b = 0; b < srbThrusters_.size(); ++b)
        srbThrusters_[b] = CreateThruster(kSRBAttach[b] - _V(0, 0, kSRBThrustPointShift_m), SRB_THRUST_DIR,
                                          srb::kMaxThrust_N, srbPropellant_, srb::kIspVacuum_m_s,
                                          srb::kIspSeaLevel_m_s, ISP_REF_PRESSURE);
    srbGroup_ = CreateThrusterGroup(srbThrusters_.data(), 2, THGROUP_USER);

    if (!srbExhaustTexture_) srbExhaustTexture_ = oapiRegisterExhaustTexture(srb::kExhaustTexture);
    if (!srbParticleTexture_) srbParticleTexture_ = oapiRegisterParticleTexture(srb::kExhaustParticleTexture);
    if (!srbContrailTexture_)
        srbContrailTexture_ = oapiRegisterParticleTexture(srb::kContrailParticleTexture);
    PARTICLESTREAMSPEC exhaust = srb::ExhaustStream(srbParticleTexture_);
    PARTICLESTREAMSPEC contrail = srb::ContrailStream(srbContrailTexture_);
    static_assert(std::tuple_size_v<decltype(srbSmallStreams_)::value_type> == srb::kTrailCount);
    for (std::size_t b = 0; b < srbThrusters_.size(); ++b) {
        srbExhaust_[b] =
            AddExhaust(srbThrusters_[b], srb::kExhaustLength_m, srb::kExhaustWidth_m, srbExhaustTexture_);
        srbStreams_[b] = AddExhaustStream(srbThrusters_[b], &exhaust);
        srbStreams_[2 + b] =
            AddExhaustStream(srbThrusters_[b], kSRBAttach[b] - _V(0, 0, kSRBContrailShift_m), &contrail);
        for (std::size_t i = 0; i < srb::kTrailCount; ++i) {
            PARTICLESTREAMSPEC trail = srb::TrailStream(i);
            srbSmallStreams_[b][i] = AddExhaustStream(srbThrusters_[b], &trail);
        }
    }
    AimEnginesThroughCoG();
}

void Atlantis::DeleteBoosterThrusters() {
    for (auto& streams : srbSmallStreams_)
        for (PSTREAM_HANDLE& s : streams) {
            if (s) DelExhaustStream(s);
            s = nullptr;
        }
    // The flames and the big streams go with their thrusters: left behind they would name thrusters the
    // host no longer has.
    for (PSTREAM_HANDLE& s : srbStreams_) {
        if (s) DelExhaustStream(s);
        s = nullptr;
    }
    for (UINT& e : srbExhaust_) {
        if (e != NO_EXHAUST) DelExhaust(e);
        e = NO_EXHAUST;
    }
    if (srbGroup_) DelThrusterGroup(srbGroup_, true);
    srbGroup_ = nullptr;
    srbThrusters_ = {};
}

void Atlantis::SetOMSFlames(SURFHANDLE texture, double width) {
    CreateOMSEngines();
    for (std::size_t e = 0; e < omsThrusters_.size(); ++e) {
        // One flame per engine: each configuration replaces the flame of the one before.
        if (omsExhaust_[e] != NO_EXHAUST) DelExhaust(omsExhaust_[e]);
        omsExhaust_[e] = AddExhaust(omsThrusters_[e], 0.0, width, texture);
    }
    UpdateOMSEngine(0);
    UpdateOMSEngine(1);
}

void Atlantis::CreateStackDragElements(bool withSpeedbrake) {
    // The elements of an earlier configuration go first, or each re-application would add its drag again.
    ClearVariableDragElements();
    if (withSpeedbrake) CreateVariableDragElement(&speedbrakePosition_, kSpeedbrakeDrag, kSpeedbrakeDragPos);
    CreateVariableDragElement(&gear_.pos, kGearDrag, kGearDragPos);
    for (std::size_t d = 0; d < bayDoorDrag_.size(); ++d)
        CreateVariableDragElement(&bayDoorDrag_[d], kBayDoorDrag, kBayDoorDragPos[d]);
}

// ---- configurations ----

void Atlantis::ConfigurePadStack() {
    UndoCoGShift();  // every configuration builds in the unshifted orbiter geometry
    ApplyStackShape(STACK_PAD);
    UpdateEmptyMass();
    if (!etPropellant_) etPropellant_ = CreatePropellantResource(ET_FULL_LOAD_kg);
    if (!srbPropellant_) srbPropellant_ = CreatePropellantResource(SRB_FULL_LOAD_kg);
    CreatePropellantResources();
    SetDefaultPropellantResource(etPropellant_);
    // The host's own thrusters go; the vessel's, once made, stay: their handles are kept and each set is
    // created only once, so clearing them on a second pad configuration would leave none at all.
    const bool ownThrusters = mainEnginesCreated_ || omsCreated_ || rcsCreated_ || controlInputsCreated_ ||
                              srbThrusters_[0] || etVents_[0];
    if (!ownThrusters) ClearThrusterDefinitions();
    CreateMainEngines(_V(0, 0, 0));
    CreateBoosterThrusters();
    SetOMSFlames(nullptr, 0.5);
    CreateRCSThrusters(_V(0, 0, 0));
    CreateControlInputThrusters();
    ClearAirfoilDefinitions();
    stackAirfoil_ = CreateAirfoil2(LIFT_VERTICAL, _V(0, 0, 0), Aerodynamics::StackAirfoilCallback,
                                   kVerticalChord_m, kVerticalArea_m2, kVerticalAspect);
    CreateStackDragElements(true);
    AddOrbiterVisual(_V(0, 0, 0));
    stackStatus_ = STACK_PAD;
}

void Atlantis::ConfigureBoosterFlight(double met_s) {
    ConfigurePadStack();
    stackStatus_ = STACK_SRB;
    srbIgnitionTime_s_ = -met_s;
}

void Atlantis::ConfigureTankStack() {
    UndoCoGShift();  // every configuration builds in the unshifted orbiter geometry
    ApplyStackShape(STACK_ET);
    UpdateEmptyMass();
    if (!etPropellant_) etPropellant_ = CreatePropellantResource(ET_FULL_LOAD_kg);
    CreatePropellantResources();
    SetDefaultPropellantResource(etPropellant_);
    CreateMainEngines(_V(0, 0, 0));
    SetOMSFlames(nullptr, 0.5);
    CreateRCSThrusters(_V(0, 0, 0));
    CreateControlInputThrusters();
    ClearAirfoilDefinitions();
    stackAirfoil_ = nullptr;
    CreateStackDragElements(true);
    stackStatus_ = STACK_ET;
    AddOrbiterVisual(_V(0, 0, 0));
}

void Atlantis::ConfigureOrbiterAlone() {
    UndoCoGShift();  // every configuration builds in the unshifted orbiter geometry
    ApplyStackShape(STACK_ORBITER);
    UpdateEmptyMass();
    ClearAirfoilDefinitions();
    stackAirfoil_ = nullptr;
    SetRotDrag(kOrbiterShape.rotDrag);
    CreateAirfoil3(LIFT_VERTICAL, _V(0, 0, 0), Aerodynamics::VerticalAirfoilCallback, &aerosurfaces_,
                   kVerticalChord_m, kVerticalArea_m2, kVerticalAspect);
    CreateAirfoil3(LIFT_HORIZONTAL, _V(0, 0, 0), Aerodynamics::HorizontalAirfoilCallback, &aerosurfaces_,
                   kHorizontalChord_m, kHorizontalArea_m2, kHorizontalAspect);
    CreateStackDragElements(false);
    CreateVariableDragElement(&chuteInflation_, kChuteDrag, CHUTE_POS);
    SetAttitudeMode(kOrbiterAttitudeMode);

    if (reentryStream_) DelExhaustStream(reentryStream_);
    using PS = PARTICLESTREAMSPEC;
    PARTICLESTREAMSPEC reentry{0,           20.0,         20.0, 0.0, 0.03,         0.5, 100.0, 3.0,
                               PS::DIFFUSE, PS::LVL_FLAT, 1.0,  1.0, PS::ATM_PLIN, 6e7, 1.2e8, nullptr};
    reentryStream_ = AddReentryStream(&reentry);

    CreatePropellantResources();
    SetOMSFlames(oapiRegisterExhaustTexture("Orvex\\OMSExhaust"), 1.5);
    CreateETVents(_V(0, 0, 0));
    CreateRCSThrusters(_V(0, 0, 0));
    CreateControlInputThrusters();
    for (const discsignals::BundleSpec& bundle : wiring::kC2ToIDP) bundleManager_->CreateBundle(bundle);
    AddOrbiterVisual(_V(0, 0, 0));
    stackStatus_ = STACK_ORBITER;
}

// ---- control surfaces ----

void Atlantis::EnableControlSurfaces() {
    if (controlSurfacesExist_) return;
    // The host moves the body-flap and rudder animations with their surfaces (none before they exist).
    controlSurfaces_[0] = CreateControlSurface3(AIRCTRL_ELEVATOR, 0.0, 0.0, _V(0, 0, -15), AIRCTRL_AXIS_XPOS,
                                                kElevatorDelay_s, NO_ANIMATION);
    controlSurfaces_[1] = CreateControlSurface3(AIRCTRL_ELEVATORTRIM, 0.0, 0.0, _V(0, 0, -17),
                                                AIRCTRL_AXIS_XPOS, 1.0, anim_.bodyFlap);
    controlSurfaces_[2] = CreateControlSurface3(AIRCTRL_RUDDER, kRudderArea_m2, kRudderLift, _V(0, 3, -16),
                                                AIRCTRL_AXIS_YPOS, 1.0, anim_.rudder);
    controlSurfaces_[3] = CreateControlSurface3(AIRCTRL_AILERON, 0.0, 0.0, _V(7, -0.5, -15),
                                                AIRCTRL_AXIS_XPOS, kAileronDelay_s, NO_ANIMATION);
    controlSurfaces_[4] = CreateControlSurface3(AIRCTRL_AILERON, 0.0, 0.0, _V(-7, -0.5, -15),
                                                AIRCTRL_AXIS_XNEG, kAileronDelay_s, NO_ANIMATION);
    controlSurfacesExist_ = true;
}

void Atlantis::DisableControlSurfaces() {
    if (!controlSurfacesExist_) return;
    ClearControlSurfaceDefinitions();
    controlSurfaces_ = {};
    controlSurfacesExist_ = false;
}

// ---- gear ----

void Atlantis::SetTouchdownPointsForGear() {
    if (gear_.action == AnimState::OPEN) {
        SetTouchdownPoints(_V(0, -3.8, 17), _V(-3.96, -5.1, -4.3), _V(3.96, -5.1, -4.3));
        SetSurfaceFrictionCoeff(0.0175, 0.5);
    } else {
        SetTouchdownPoints(_V(0, -2.5, 14), _V(-8, -2.8, -9), _V(8, -2.8, -9));
        SetSurfaceFrictionCoeff(0.4, 0.4);
    }
}

// ---- vessels of the stack ----

VESSEL* Atlantis::SpawnStackVessel(const char* name, const char* className, const VECTOR3& point,
                                   const VECTOR3& velocity_m_s) {
    VESSELSTATUS2 vs;
    GetStatusEx(&vs);
    VECTOR3 offset, dv;
    GlobalRot(point, offset);
    GlobalRot(velocity_m_s, dv);
    vs.status = 0;
    vs.rpos += offset;
    vs.rvel += dv;
    vs.nfuel = 0;
    vs.fuel = nullptr;
    vs.nthruster = 0;
    vs.thruster = nullptr;
    vs.ndockinfo = 0;
    vs.dockinfo = nullptr;
    OBJHANDLE h = oapiCreateVesselEx(name, className, &vs);
    if (!h) {
        fw::WriteLog(400, "(Atlantis) No vessel \"%s\" of class %s could be created; it is left out.", name,
                     className);
        return nullptr;
    }
    return oapiGetVesselInterface(h);
}

// ---- separations ----

void Atlantis::HandOverSRB(int booster, double thrustLevel, double propellantFraction) {
    const StackPart part = booster == 0 ? PART_SRB0 : PART_SRB1;
    const ATTACHMENTHANDLE point = GetSRBAttachment(part);
    VESSEL* srb = VesselOn(point);
    if (!srb) {
        // Nothing to hand over: the stack flew without this booster's mass, and a booster made now would
        // bring one from nowhere. Said once per point, whether at the set-up or here.
        ExpectedStackPart(part);
        return;
    }
    DetachChildAndUpdateMass(point, 0.0);
    if (!interop::HandOverBooster(srb, srbIgnitionTime_s_, thrustLevel, propellantFraction)) {
        fw::WriteLog(400,
                     "(Atlantis::HandOverSRB) Vessel \"%s\" on booster point %d is of class %s, no booster; "
                     "its burn is not handed over.",
                     srb->GetName(), static_cast<int>(part), srb->GetClassName());
    }
}

void Atlantis::SeparateSRBs(double met_s) {
    if (stackStatus_ > STACK_SRB) return;  // the boosters are gone already
    double level = 0.0, fraction = 0.0;
    InterpolateSRBThrust(met_s, &level, &fraction);
    const double srbMaxMass = srbPropellant_ ? GetPropellantMaxMass(srbPropellant_) : 0.0;
    const double srbMass = srbPropellant_ ? GetPropellantMass(srbPropellant_) : 0.0;
    fraction = srbMaxMass > 0.0 ? srbMass / srbMaxMass : 0.0;
    HandOverSRB(0, level, fraction);
    HandOverSRB(1, level, fraction);
    fw::WriteLog(256, "QL_Atlantis: Residual SRB propellant mass is %f kg\n", srbMass);
    if (srbPropellant_) DelPropellantResource(srbPropellant_);
    srbPropellant_ = nullptr;
    DeleteBoosterThrusters();
    RecordEvent("JET", "SRB");
    ConfigureTankStack();
    oapiWriteLog("Boosters separated");
    if (soundID_ != -1) StopVesselWave3(soundID_, WAVE_SSME_SUSTAIN);
    if (VESSEL* v = VesselOn(attach_.tank)) {
        if (!interop::ScorchTank(v))
            fw::WriteLog(400,
                         "(Atlantis::SeparateSRBs) Vessel \"%s\" on the tank point is of class %s, no tank.",
                         v->GetName(), v->GetClassName());
    }
}

void Atlantis::SeparateTank() {
    if (stackStatus_ != STACK_ET) {
        // With the boosters still on, the tank cannot go first; with no tank there is nothing to do.
        fw::WriteLog(256, "(Atlantis::SeparateTank) No tank separation in stack status %d.", stackStatus_);
        separationRequested_ = false;
        return;
    }
    if (VesselOn(attach_.tank)) {
        DetachChildAndUpdateMass(attach_.tank, kTankSeparationVelocity_m_s);
    } else {
        const std::string name = std::string(GetName()) + "-ET";
        // The tank point faces up (+y): the separation velocity pushes the tank down.
        // A tank spawned after the boosters went is as scorched as one that rode along.
        if (VESSEL* tank = SpawnStackVessel(name.c_str(), TANK_CLASS, ET_ATTACH_POS + orbiterOffset_,
                                            _V(0, kTankSeparationVelocity_m_s, 0)))
            interop::ScorchTank(tank);
    }
    if (etPropellant_) DelPropellantResource(etPropellant_);
    etPropellant_ = nullptr;
    RecordEvent("JET", "ET");
    ConfigureOrbiterAlone();
    separationRequested_ = false;
}
