/*
 * Builds the launch site from five meshes and then runs it as a set of small state machines. Keys,
 * dialog buttons and countdown calls mostly just set an action on an AnimState or a stream level;
 * clbkPreStep turns the actions into motion step by step, while the host picks up a changed level
 * through the pointer it was given. Class caps have to run first, because they create the meshes,
 * animations and vents the other callbacks use. Loading a scenario then overwrites the default
 * states together with their animations, and clbkPostCreation puts the vents in their final place.
 */
#include "SLC6.h"

#include <interop/Lookup.h>
#include <orvex/scenario_lines.h>

#include <cmath>

#include "LaunchPlatform.h"

HINSTANCE SLC6::moduleInstance_ = nullptr;

namespace {

constexpr const char* kHoldDownPoint = "XHDP";

// This list and kMeshOffsets are both indexed by SLC6::Mesh, so all three must keep the same
// order. Entry 3, for example, is the mesh that is moved as MESH_SAB.
const char* const kMeshNames[SLC6::MESH_COUNT] = {
    "VandenbergAFB/SLC-6_STS_LaunchMount", "VandenbergAFB/SLC-6_STS_AT", "VandenbergAFB/SLC-6_STS_PCR",
    "VandenbergAFB/SLC-6_STS_MAS", "VandenbergAFB/SLC-6_STS_MST"};
const VECTOR3 kMeshOffsets[SLC6::MESH_COUNT] = {
    {0, -2, 0}, {22.54, -2, 15.84}, {0, -1.8, 241.7}, {0, -2, 138.25}, {0, -2, -113.5}};

//! [m] the site's ground in its own frame: the meshes stand on it.
constexpr double kGround_m = -2.0;

// GOX vent points in access-tower mesh coordinates: vent 1 at A, vent 2 at B, aimed from A towards C.
const VECTOR3 kGOXPointA{2.146, 59.1415, -5.8853};
const VECTOR3 kGOXPointB{4.426, 59.1415, -5.8853};
// C serves only to give a direction. C - A is (0, 1.4145, 0.5893), so both vents blow about 67
// degrees above the horizontal, towards +z.
const VECTOR3 kGOXPointC{2.146, 60.556, -5.296};

// Mesh groups of the moving parts. The host keeps pointers to these lists for the life of the
// animations.
UINT kOAAGroups[] = {3};
UINT kVentArmGroups[] = {4, 5, 6, 7};
UINT kVentHoodGroups[] = {8, 9, 10, 11, 12};
UINT kGH2Groups[] = {13, 14, 15};
UINT kIAAGroups[] = {16};
UINT kMSTTowerGroups[] = {17, 18, 19, 20, 21, 22, 23, 24, 25};
// Group numbers count within one mesh. These belong to the mount and the door groups below to the
// SAB, so the numbers they share do not clash, but each list must be used with its own mesh index.
UINT kUmbGroups[] = {1, 2, 3, 4};
UINT kSABDoorGroups[] = {1, 2, 3, 4, 5, 6, 7};

const VECTOR3 kLightPos[10] = {{-56.546, 19.834, -33.016},  {-45.87, 19.834, -24.424},
                               {-56.546, 19.834, -68.738},  {-56.546, 19.834, -96.067},
                               {-56.546, 19.834, -125.517}, {-45.87, 19.834, 17.91},
                               {30.134, 19.834, 33.993},    {46.991, 19.834, -27.596},
                               {39.889, 19.834, -33.455},   {30.134, 19.834, 81.783}};
// Lights at negative x shine towards +x and those at positive x towards -x, so each faces the
// middle of the site. Entry i belongs to kLightPos[i].
const VECTOR3 kLightDir[10] = {{1, 0, 0}, {1, 0, 0},  {1, 0, 0},  {1, 0, 0},  {1, 0, 0},
                               {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};

//! The key each structure toggles, and what it reads and calls: the open operation when the
//! structure stands CLOSED, the close operation otherwise.
struct StructureKey {
    DWORD key;
    const AnimState& (SLC6::*state)() const;
    void (SLC6::*open)();
    void (SLC6::*close)();
};
const StructureKey kStructureKeys[] = {
    {OAPI_KEY_Y, &SLC6::SAB, &SLC6::ExtendSAB, &SLC6::RetractSAB},
    {OAPI_KEY_D, &SLC6::SABDoor, &SLC6::OpenSABDoor, &SLC6::CloseSABDoor},
    {OAPI_KEY_C, &SLC6::PCR, &SLC6::ExtendPCR, &SLC6::RetractPCR},
    {OAPI_KEY_M, &SLC6::MST, &SLC6::ExtendMST, &SLC6::RetractMST},
};

//! The site takes any class whose name begins with the orbiter's as the stack.
IOrvexOrbiter* AsStack(VESSEL* v) {
    return interop::AsOrbiter(v, true);
}

float Deg(double d) {
    return static_cast<float>(d * RAD);
}

}  // namespace

// The array size must equal the number of rows: with fewer rows the array would end in entries
// with id 0 and a null operation, which OnDialogCommand would call for id 0. Nine mechanisms with
// three buttons each, less a halt button for the GH2 vent line, give 26.
const std::array<SLC6::DialogCommand, 26>& SLC6::DialogCommands() {
    // Tower commands go through the tower interface (virtual), as every other caller's do.
    // One row of the dialog a line.
    // clang-format off
    static const std::array<DialogCommand, 26> commands{{
        {1001, &SLC6::ExtendOAA},         {1003, &SLC6::HaltOAA},      {1002, &SLC6::RetractOAA},
        {1007, &SLC6::ExtendVentArm},     {1006, &SLC6::HaltVentArm},  {1005, &SLC6::RetractVentArm},
        {1004, &SLC6::LowerVentHood},     {1009, &SLC6::HaltVentHood}, {1008, &SLC6::RaiseVentHood},
        {1010, &SLC6::DetachGH2Ventline}, {1012, &SLC6::AttachGH2Ventline},
        {1013, &SLC6::DeployIAA},         {1015, &SLC6::HaltIAA},      {1014, &SLC6::RetractIAA},
        {1028, &SLC6::ExtendPCR},         {1030, &SLC6::HaltPCR},      {1029, &SLC6::RetractPCR},
        {1031, &SLC6::ExtendSAB},         {1033, &SLC6::HaltSAB},      {1032, &SLC6::RetractSAB},
        {1034, &SLC6::OpenSABDoor},       {1036, &SLC6::HaltSABDoor},  {1035, &SLC6::CloseSABDoor},
        {1037, &SLC6::ExtendMST},         {1039, &SLC6::HaltMST},      {1038, &SLC6::RetractMST},
    }};
    // clang-format on
    return commands;
}

SLC6::SLC6(OBJHANDLE hVessel, int flightmodel) : TowerSide(hVessel, flightmodel), stack_("stack", AsStack) {
    for (int m = 0; m < MESH_COUNT; ++m) meshes_[m] = oapiLoadMeshGlobal(kMeshNames[m]);

    sparkSpec_ = groundvessels::IgnitionSparkSpec();
    // Sound-suppression water jets on the mount.
    waterSpec_ =
        groundvessels::StreamSpec(0.05, 100, 12, 0.1, 0.3, 3, 2, PARTICLESTREAMSPEC::EMISSIVE,
                                  PARTICLESTREAMSPEC::LVL_FLAT, 1, 1, PARTICLESTREAMSPEC::ATM_FLAT, 1, 1);
    // Water and steam plumes out of the flame ducts; texture at class caps.
    plumeSpec_ = groundvessels::StreamSpec(8, 20, 250, 0.3, 10, 3, 5, PARTICLESTREAMSPEC::DIFFUSE,
                                           PARTICLESTREAMSPEC::LVL_PSQRT, 0, 0.1,
                                           PARTICLESTREAMSPEC::ATM_PLOG, 1e-6, 1);
    goxSpec_ = groundvessels::GOXVentSpec();  // texture at class caps
}

SLC6::~SLC6() = default;

// ---- class capabilities ----
void SLC6::clbkSetClassCaps(FILEHANDLE) {
    // The meshes are added before DefineAnimations runs, since every animation component there
    // needs the mesh index stored here.
    for (int m = 0; m < MESH_COUNT; ++m) meshIndex_[m] = AddMesh(meshes_[m], &kMeshOffsets[m]);
    // The ground under the meshes: the orbiter takes its own touchdown points on the mount from it.
    SetTouchdownPoints(_V(1, kGround_m, 0), _V(-1, kGround_m, 1), _V(-1, kGround_m, -1));
    // The guard keeps an existing attachment point, so a repeated call would not add a second one
    // and leave the stack on the old handle.
    if (!ahHDP_) ahHDP_ = CreateAttachment(false, _V(0, 6, -1.9), _V(0, 1, 0), _V(0, 0, 1), kHoldDownPoint);

    DefineAnimations();
    CreateStreams();
    CreateGOXVents();
    // The tower rates are fractions of the full travel per second: 0.02222 gives about 45 s for
    // the access arm, 2.0 gives half a second for the GH2 vent line, and 0.004762 gives 210 s for
    // the IAA, which is 1 degree per second over its 210 degrees.
    SetOAARate(0.02222);
    SetVentArmRate(0.02381);
    SetVentHoodRate(0.04166667);
    SetGH2VentlineRate(2.0);
    SetIAARate(0.004762);
    // The count must not exceed the length of either array.
    CreateLights(kLightPos, kLightDir, 10);
}

void SLC6::DefineAnimations() {
    const UINT tower = meshIndex_[MESH_TOWER], mount = meshIndex_[MESH_MOUNT];

    // In this method the state's position and the value passed to CreateAnimation must agree. The
    // latter tells the host which position the unmodified mesh shows; a mismatch would shift the
    // moving part from where its state says it is.
    accessArmState.Set(AnimState::CLOSED, 0.0);
    accessArmAnim = CreateAnimation(0.0);
    AddAnimationComponent(accessArmAnim, 0, 1, DefineTranslation(tower, kOAAGroups, 1, _V(-19.75, 0, 3.476)));

    ventArmState.Set(AnimState::CLOSED, 0.0);
    ventArmAnim = CreateAnimation(0.0);
    // The handle is kept because the vent hood is attached to the arm as a child component and so
    // swings along with it.
    ANIMATIONCOMPONENT_HANDLE arm = AddAnimationComponent(
        ventArmAnim, 0, 1,
        DefineRotation(tower, kVentArmGroups, 4, _V(3.3, 60.876, -23.148), _V(0, -1, 0), Deg(77.5)));

    // Unlike the other mechanisms the hood starts OPEN at 1, because its mesh is drawn in that
    // position.
    ventHoodState.Set(AnimState::OPEN, 1.0);
    ventHoodAnim = CreateAnimation(1.0);
    AddAnimationComponent(
        ventHoodAnim, 0, 1,
        DefineRotation(tower, kVentHoodGroups, 5, _V(3.327, 62.599, 1.888), _V(1, 0, 0), Deg(48)), arm);

    gh2VentlineState.Set(AnimState::CLOSED, 0.0);
    gh2VentlineAnim = CreateAnimation(0.0);
    AddAnimationComponent(gh2VentlineAnim, 0, 1,
                          DefineRotation(tower, kGH2Groups, 3, _V(-11.928, 45.48, -24.215),
                                         _V(0.495629, 0, 0.868534), Deg(90)));

    iaaState.Set(AnimState::CLOSED, 0.0);
    iaaAnim = CreateAnimation(0.0);
    AddAnimationComponent(
        iaaAnim, 0, 1,
        DefineRotation(tower, kIAAGroups, 1, _V(-7.725, 43.15, -28.065), _V(0, 1, 0), Deg(210)));

    // Connected at 1: the carriers swing first as the position runs down, then the arms.
    t0UmbState_.Set(AnimState::CLOSED, 0.0);
    // It starts swung clear; in this class only a T0_UMB scenario line can put it in the connected
    // position. At 1.5 per second the full swing takes 2/3 s, and the two ranges overlap between
    // 0.5 and 0.55, so the arms start just before the carriers finish.
    t0UmbAnim_ = CreateAnimation(0.0);
    AddAnimationComponent(t0UmbAnim_, 0.5, 1,
                          DefineRotation(mount, &kUmbGroups[0], 1, _V(5.30725, 9.1715, 6.0545),
                                         _V(-0.0867, 0, 0.9962), Deg(17)));
    AddAnimationComponent(t0UmbAnim_, 0.5, 1,
                          DefineRotation(mount, &kUmbGroups[1], 1, _V(-5.30725, 9.1715, 6.0545),
                                         _V(-0.0867, 0, -0.9962), Deg(17)));
    AddAnimationComponent(
        t0UmbAnim_, 0, 0.55,
        DefineRotation(mount, &kUmbGroups[2], 1, _V(5.75, 16.36, 6.088), _V(0.0867, 0, -0.9962), Deg(90)));
    AddAnimationComponent(
        t0UmbAnim_, 0, 0.55,
        DefineRotation(mount, &kUmbGroups[3], 1, _V(-5.75, 16.36, 6.088), _V(0.0867, 0, 0.9962), Deg(90)));

    pcrState_.Set(AnimState::CLOSED, 0.0);
    pcrAnim_ = CreateAnimation(0.0);
    // A null group list moves the whole mesh. The PCR starts at z = 241.7 and ends at 241.7 - 223
    // = 18.7 m.
    AddAnimationComponent(pcrAnim_, 0, 1,
                          DefineTranslation(meshIndex_[MESH_PCR], nullptr, 0, _V(0, 0, -223)));

    sabState_.Set(AnimState::CLOSED, 0.0);
    sabAnim_ = CreateAnimation(0.0);
    // The SAB goes from z = 138.25 to 33.75 m. Its door panels are groups of the same mesh and are
    // carried along.
    AddAnimationComponent(sabAnim_, 0, 1,
                          DefineTranslation(meshIndex_[MESH_SAB], nullptr, 0, _V(0, 0, -104.5)));

    mstState_.Set(AnimState::CLOSED, 0.0);
    mstAnim_ = CreateAnimation(0.0);
    // The MST comes from the other side, from z = -113.5 to 1.5 m.
    AddAnimationComponent(mstAnim_, 0, 1, DefineTranslation(meshIndex_[MESH_MST], nullptr, 0, _V(0, 0, 115)));
    // These tower groups make their quarter turn in the first 5 % of the travel, which is 120 of
    // the 2400 s, and turn back in the last 120 s when the MST retracts.
    AddAnimationComponent(
        mstAnim_, 0, 0.05,
        DefineRotation(tower, kMSTTowerGroups, 9, _V(4.348, 0, -25.298), _V(0, 1, 0), Deg(-90)));

    // Seven door panels, the lowest last: panel k rises 7.5 m for each panel above it, from k/7 on.
    sabDoorState_.Set(AnimState::CLOSED, 0.0);
    sabDoorAnim_ = CreateAnimation(0.0);
    // All moving panels rise at one speed, since panel k covers 7.5 * (7 - k) m in (7 - k)/7 of
    // the travel, or 52.5 m per full travel. Panel 0 rises 52.5 m from the start; panel 6 rises
    // 7.5 m from 6/7 on.
    for (UINT k = 0; k < 7; ++k)
        AddAnimationComponent(
            sabDoorAnim_, k / 7.0, 1,
            DefineTranslation(meshIndex_[MESH_SAB], &kSABDoorGroups[k], 1, _V(0, 7.5 * (7 - k), 0)));
}

void SLC6::CreateStreams() {
    for (const auto& [pos, dir] :
         {std::pair{_V(-4.09, 9.66, 7.59), _V(1, 0, 0)}, std::pair{_V(4.09, 9.66, 7.59), _V(-1, 0, 0)},
          std::pair{_V(-3.82, 9.66, 4.42), _V(1, 0, 0)}, std::pair{_V(3.82, 9.66, 4.42), _V(-1, 0, 0)}})
        AddParticleStream(&sparkSpec_, pos, dir, &sparkLevel_);

    // Twenty pairs of jets face each other across x = 0, from z = 4 to 11.6 m.
    for (int i = 0; i < 20; ++i) {
        const double z = 4 + 0.4 * i;
        AddParticleStream(&waterSpec_, _V(-4.11, 6.48, z), _V(1, 0, 0), &levelA_);
        AddParticleStream(&waterSpec_, _V(4.11, 6.48, z), _V(-1, 0, 0), &levelA_);
    }
    // Eleven rows of four jets, from z = -2.73 to 0.27 m, form two facing pairs, one on each side
    // of the mount.
    for (int i = 0; i <= 10; ++i) {
        const double z = 0.3 * i - 2.73;
        AddParticleStream(&waterSpec_, _V(-9.52, 6.48, z), _V(1, 0, 0), &levelA_);
        AddParticleStream(&waterSpec_, _V(-1.75, 6.48, z), _V(-1, 0, 0), &levelA_);
        AddParticleStream(&waterSpec_, _V(9.52, 6.48, z), _V(-1, 0, 0), &levelA_);
        AddParticleStream(&waterSpec_, _V(1.75, 6.48, z), _V(1, 0, 0), &levelA_);
    }

    // The texture has to be in the specification before the plume streams are created from it.
    plumeSpec_.tex = oapiRegisterParticleTexture("contrail4");
    const double s10 = std::sin(10.0 * RAD), c10 = std::cos(10.0 * RAD);
    AddParticleStream(&plumeSpec_, _V(-63, -7, 50), _V(-c10, s10, 0), &levelB_);
    AddParticleStream(&plumeSpec_, _V(-75, -5, -10), _V(-c10, s10, 0), &levelC_);
    AddParticleStream(&plumeSpec_, _V(50, -5, -10), _V(c10, s10, 0), &levelC_);
}

// ---- GOX vents ----
void SLC6::CreateGOXVents() {
    // The texture is set before the early return, so it is registered on every call, while the
    // resource and thrusters are created just once.
    goxSpec_.tex = oapiRegisterParticleTexture("Orvex\\GOX_stream");
    if (goxResource_) return;
    goxResource_ = CreatePropellantResource(kGOXMass_kg, kGOXMass_kg, 1.0);
    const VECTOR3 dir = unit(kGOXPointC - kGOXPointA);
    for (int i = 0; i < 2; ++i) {
        // With a maximum thrust of 0 a vent exerts no force; its level serves only to drive the
        // exhaust stream. The position is still in tower mesh coordinates here, until
        // UpdateGOXVents adds the mesh offset.
        goxVents_[i] = CreateThruster(i == 0 ? kGOXPointA : kGOXPointB, dir, 0.0, goxResource_, 0.0, 0.0,
                                      ISP_REF_PRESSURE);
        AddExhaustStream(goxVents_[i], &goxSpec_);
    }
}

// The vents are fixed to the tower mesh, so their place is the mesh point plus the mesh offset:
// vent 1 ends up at (24.686, 57.1415, 9.9547). The direction is a difference of two points and
// needs no offset.
void SLC6::UpdateGOXVents() {
    if (!goxVents_[0]) return;
    const VECTOR3& tower = kMeshOffsets[MESH_TOWER];
    const VECTOR3 dir = unit(kGOXPointC - kGOXPointA);
    SetThrusterRef(goxVents_[0], kGOXPointA + tower);
    SetThrusterRef(goxVents_[1], kGOXPointB + tower);
    for (THRUSTER_HANDLE th : goxVents_) SetThrusterDir(th, dir);
}

// ---- structure commands ----
void SLC6::ExtendPCR() {
    // As in the other structure commands, only the action changes here; the position follows in
    // clbkPreStep, so a command can interrupt or reverse a motion at any point.
    pcrState_.action = AnimState::OPENING;
}
void SLC6::HaltPCR() {
    pcrState_.action = AnimState::STOPPED;
}
void SLC6::RetractPCR() {
    pcrState_.action = AnimState::CLOSING;
}
void SLC6::ExtendSAB() {
    sabState_.action = AnimState::OPENING;
}
void SLC6::HaltSAB() {
    sabState_.action = AnimState::STOPPED;
}
void SLC6::RetractSAB() {
    sabState_.action = AnimState::CLOSING;
}
void SLC6::OpenSABDoor() {
    sabDoorState_.action = AnimState::OPENING;
}
void SLC6::HaltSABDoor() {
    sabDoorState_.action = AnimState::STOPPED;
}
void SLC6::CloseSABDoor() {
    sabDoorState_.action = AnimState::CLOSING;
}
// A refusal is silent and leaves the action as it was. With the default states, for example, the
// vent line is still CLOSED, so the MST stays put until the line has been detached and has reached
// OPEN.
void SLC6::ExtendMST() {
    // The MST rolls up around the stack: the intertank arm and the GH2 vent line must stand clear.
    if (iaaState.action == AnimState::CLOSED && gh2VentlineState.action == AnimState::OPEN)
        mstState_.action = AnimState::OPENING;
}
void SLC6::HaltMST() {
    mstState_.action = AnimState::STOPPED;
}
// No condition is tested here, but clbkPreStep applies the same one to closing, so the MST waits
// until the arms are clear.
void SLC6::RetractMST() {
    mstState_.action = AnimState::CLOSING;
}

// ---- the platform's and the tower's operations ----
void SLC6::OnGPCStart() {
    // Counted from this call, the water comes on after 15 s, plume group B after 24.4 s and group
    // C after 31 s, and everything stops after 36 s.
    timer_s_ = kTimerStart_s;
    timerRunning_ = true;
    // A recycled countdown starts its streams from the beginning, not with the last ones running.
    levelA_ = levelB_ = levelC_ = 0.0;
}

void SLC6::ActivateSparks() {
    // A further call while the sparks burn restarts their time limit.
    sparkLevel_ = 1.0;
    sparkStart_s_ = oapiGetSimTime();
}

void SLC6::ActivateSSS() {
    // This works without the timer. The level returns to 0 when a running timer ends or a new GPC
    // start resets it.
    levelA_ = 1.0;
}

void SLC6::OnTowerT0() {
    DetachGH2Ventline();
}

void SLC6::OnPlatformT0() {
    DetachGH2Ventline();
    groundvessels::ReleaseHoldDown(*this, ahHDP_, 0.0, true, "SLC6::OnT0");
    t0UmbState_.action = AnimState::CLOSING;
}

// ---- scenario ----
void SLC6::clbkSaveState(FILEHANDLE scn) {
    // The keys written below must match those in clbkLoadStateEx. Only mechanism states are
    // written here, so the stream timer and levels begin anew after a load.
    BaseOrvexPad::clbkSaveState(scn);
    WriteScenario_state(scn, "ACCESS_ARM", accessArmState);
    WriteScenario_state(scn, "VENT_ARM", ventArmState);
    WriteScenario_state(scn, "VENT_HOOD", ventHoodState);
    WriteScenario_state(scn, "GH2_VENTLINE", gh2VentlineState);
    WriteScenario_state(scn, "T0_UMB", t0UmbState_);
    WriteScenario_state(scn, "IAA", iaaState);
    WriteScenario_state(scn, "PCR", pcrState_);
    WriteScenario_state(scn, "SAB", sabState_);
    WriteScenario_state(scn, "MST", mstState_);
    WriteScenario_state(scn, "SABDoor", sabDoorState_);
}

void SLC6::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    struct StateKey {
        const char* key;
        AnimState* state;
        UINT* anim;
    };
    // "SABDoor" before "SAB": a key is a whole word, but the order keeps the longer key first anyway.
    const StateKey keys[] = {
        {"ACCESS_ARM", &accessArmState, &accessArmAnim},
        {"VENT_ARM", &ventArmState, &ventArmAnim},
        {"VENT_HOOD", &ventHoodState, &ventHoodAnim},
        {"GH2_VENTLINE", &gh2VentlineState, &gh2VentlineAnim},
        {"T0_UMB", &t0UmbState_, &t0UmbAnim_},
        {"IAA", &iaaState, &iaaAnim},
        {"PCR", &pcrState_, &pcrAnim_},
        {"SABDoor", &sabDoorState_, &sabDoorAnim_},
        {"SAB", &sabState_, &sabAnim_},
        {"MST", &mstState_, &mstAnim_},
    };
    char* line = nullptr;
    // The first matching key ends the search for a line, and each line is handled on its own, so
    // the order of lines in the scenario does not matter.
    while (oapiReadScenario_nextline(scn, line)) {
        const StateKey* hit = nullptr;
        const char* value = nullptr;
        for (const StateKey& k : keys) {
            if ((value = orvex::ScenarioKeyValue(line, k.key))) {
                hit = &k;
                break;
            }
        }
        if (!hit) {
            // Lines with none of these keys go to the host, which reads its own vessel state from
            // them.
            ParseScenarioLineEx(line, status);
        } else if (sscan_state(value, *hit->state)) {
            // The animation is set at once, so a structure saved halfway appears there instead of
            // in its class-caps position.
            SetAnimation(*hit->anim, hit->state->pos);
        } else {
            orvex::LogBadScenarioLine("SLC6::clbkLoadStateEx", GetName(), hit->key, line, "state kept");
        }
    }
}

void SLC6::clbkPostCreation() {
    UpdateGOXVents();
    // Refills the resource whatever level loading the scenario has left in it.
    SetPropellantMass(goxResource_, kGOXMass_kg);
}

// ---- steps ----
void SLC6::FindStack() {
    // This runs once, in the first pre-step. A vessel attached to the mount later is not picked up
    // as the stack, and an empty mount leaves the link without a vessel.
    OBJHANDLE h = ahHDP_ ? GetAttachmentStatus(ahHDP_) : nullptr;
    VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
    stack_.Bind(v ? v->GetName() : "");
}

void SLC6::clbkPreStep(double simt, double simdt, double mjd) {
    BaseOrvexPad::clbkPreStep(simt, simdt, mjd);

    if (stackLookupPending_) {
        stackLookupPending_ = false;
        FindStack();
    }

    if (timerRunning_) {
        timer_s_ -= simdt;
        // The end is tested first, so one very long step, say from 31 s to -9 s, switches
        // everything off without starting the streams.
        if (timer_s_ < kTimerEnd_s) {
            timerRunning_ = false;
            levelA_ = levelB_ = levelC_ = 0.0;
        } else {
            // Levels are only raised here, so each group, once on, runs until the timer ends. The
            // tests are independent, and a long step may start several groups together.
            if (timer_s_ < kWaterTimer_s) levelA_ = 1.0;
            if (timer_s_ < kPlumeBTimer_s) levelB_ = 1.0;
            if (timer_s_ < kPlumeCTimer_s) levelC_ = 1.0;
        }
    }

    MoveMechanism(t0UmbState_, t0UmbAnim_, kUmbilicalRate, simdt);
    MoveMechanism(pcrState_, pcrAnim_, kStructureRate, simdt);
    MoveMechanism(sabState_, sabAnim_, kStructureRate, simdt);
    MoveMechanism(sabDoorState_, sabDoorAnim_, kSABDoorRate, simdt);
    // A moving MST stops where it stands while the arms are in its path, and goes on once they are clear.
    if (iaaState.action == AnimState::CLOSED && gh2VentlineState.action == AnimState::OPEN)
        MoveMechanism(mstState_, mstAnim_, kStructureRate, simdt);

    // Starting from 0 in each step shuts the vents as soon as the hood leaves OPEN, the stack is
    // gone or the load falls below the limit.
    double level = 0.0;
    IOrvexOrbiter* stack = stack_.Get(*this, "SLC6::clbkPreStep");
    if (ventHoodState.action == AnimState::OPEN && stack) {
        const short p = stack->GetETPropellantPercent();
        if (p >= kGOXMinPercent) {
            // A full tank gives 0.2 and the 60 % limit gives 0.12; at 59 % the level stays 0.
            level = p / 100.0 / 5.0;
            UpdateGOXVents();
        }
    }
    for (THRUSTER_HANDLE th : goxVents_) SetThrusterLevel(th, level);

    // The level is either 0 or 1, so the comparison with 0.01 merely asks whether the sparks are
    // on. The limit counts simulation time and so shortens in real time under time acceleration.
    if (sparkLevel_ > 0.01 && simt - sparkStart_s_ > kSparkDuration_s) sparkLevel_ = 0.0;
}

// ---- keys and dialog ----
int SLC6::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    if (!down) return 0;
    // The key state is tested for null before the modifier is read from it.
    if (key == OAPI_KEY_SPACE && kstate && KEYMOD_CONTROL(kstate)) {
        OpenControlDialog(moduleInstance_, kDialogResource, SLC6DialogProc);
        return 1;
    }
    // With or without a modifier; the tower's own keys are not taken on this site.
    for (const StructureKey& k : kStructureKeys) {
        if (k.key != key) continue;
        // Any state other than CLOSED leads to the close operation, so a structure that is opening
        // or halted midway is sent back, and one already closing carries on.
        if ((this->*k.state)().action == AnimState::CLOSED)
            (this->*k.open)();
        else
            (this->*k.close)();
        // The key counts as used even when the operation was refused, as ExtendMST can do, so the
        // host does not act on it as well.
        return 1;
    }
    return 0;
}

bool SLC6::OnDialogCommand(int id) {
    for (const DialogCommand& c : DialogCommands()) {
        if (c.id != id) continue;
        (this->*c.operation)();
        return true;
    }
    // An id outside the table is reported as not handled.
    return false;
}

INT_PTR SLC6::SLC6DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ControlDialogMessage(hDlg, uMsg, wParam, lParam);
}
