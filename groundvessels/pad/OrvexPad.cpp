/*
 * Runs a launch pad's moving structures, its GOX vents and its link to an orbiter, in two variants
 * chosen by pad1985_. Class capabilities read that flag first, because it decides the meshes,
 * group lists and animations. Keys, dialog buttons and OnT0 command the RSS, OWP and RBUS by
 * changing the action of an AnimState; clbkPreStep then advances the position and hands it to the
 * animation. The vent points turn with the vent arm, and the vents are placed again whenever those
 * points change. A scenario restores the states and the orbiter's name, which is bound after
 * creation.
 */
#include "OrvexPad.h"

#include <interop/Lookup.h>
#include <orvex/scenario_lines.h>
#include <orvex/sound.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "LaunchPlatform.h"

// Shared by all pads and handed over when the control dialog is opened, so it must be set before
// Ctrl+Space is used.
HINSTANCE OrvexPad::moduleInstance_ = nullptr;

namespace {

constexpr double kGOXMaxMass_kg = 719115.0;
constexpr double kGOXVentMass_kg = 100.0;   //!< [kg] kept in the vent resource while venting
constexpr double kGOXTestMass_kg = 8e15;    //!< key O: the resource as full as it gets
// Rates are shares of the full travel per second, so 1/rate is the time from end to end: about 420
// s here, 200 s for the FSS OWP, 1500 s for the RSS and just under 3 s for the RBUS.
constexpr double kRSSOWPRate = 0.002381;    //!< [1/s]
constexpr double kFSSOWPRate = 0.005;       //!< [1/s]
constexpr double kRSSRate = 0.00066666667;  //!< [1/s]
constexpr double kRBUSRate = 0.35;          //!< [1/s]
constexpr double kStrutFollowLimit = 0.5;   //!< the pre-step moves the strut up to this OWP position
// At kFSSOWPRate an opening from 0 turns for about 154 s and then slides for the remaining 46 s.
constexpr double kOWPRotationEnd = 0.769;   //!< FSS OWP: rotation over 0..this, then translation
constexpr const char* kWaveDirectory = "Sound\\_CustomVesselsSounds\\OrvexVessel\\";

// Mesh groups of the moving parts; the 1985 meshes number their groups differently. The host keeps
// pointers to these lists for the life of the animations.
struct MeshGroups {
    // The array lengths must agree with the group counts that DefineAnimations passes next to
    // them.
    UINT oaa[2], ventArm[3], ventHood[2], gh2[1], iaa[2];
    UINT fssOWP[2], fssOWPStrut[1], rssOWP[3], rssOWPTranslate[2], rbus[2];
    UINT rssFirstScale[1], rssLastScale[1];
};
// The {0, 0} for rbus is a filler: DefineAnimations uses that list on the 1985 pad only.
MeshGroups kNormalGroups = {{10, 11}, {12, 13, 14}, {15, 16}, {17},   {18, 19}, {20, 21},
                            {22},     {3, 4, 5},    {6, 7},   {0, 0}, {1},      {2}};
// The zero entries for the FSS and RSS OWP are fillers as well, since those animations are not
// created for this variant. Group 0 would move if one of them were used.
MeshGroups k1985Groups = {{30, 31}, {32, 33, 34}, {35, 36}, {37},     {38, 39}, {0, 0},
                          {0},      {0, 0, 0},    {0, 0},   {40, 41}, {8},      {9}};

// Floodlights and the beacon, in pad coordinates.
const VECTOR3 kLightPos[5] = {{-54.074, 31.25, -40.203},
                              {-2.626, 26.25, -42.362},
                              {49.017, 31.25, -40.315},
                              {58.891, 31.25, 31.315},
                              {-68.751, 31.25, 25.054}};
// Paired by index with kLightPos; a light added to one array needs an entry in the other and a new
// count in the CreateLights call.
const VECTOR3 kLightDir[5] = {
    {0.7071, 0, 0.7071}, {0, 0, -1}, {-0.7071, 0, 0.7071}, {-0.7071, 0, -0.7071}, {0.7071, 0, -0.7071}};
const VECTOR3 kBeaconPos[1] = {{126.8, 92.25, -102.7}};

//! Commanded towards the other end: CLOSED or CLOSING opens, anything else closes.
AnimState::Action Toggled(const AnimState& s) {
    return (s.action == AnimState::CLOSED || s.action == AnimState::CLOSING) ? AnimState::OPENING
                                                                             : AnimState::CLOSING;
}

// Leaves out STOPPED and the two end states, so a setter that tests with this can start or reverse
// a movement but not halt it or declare it finished.
bool IsMoveCommand(AnimState::Action a) {
    return a == AnimState::CLOSING || a == AnimState::OPENING;
}

//! The pad takes any class whose name begins with the orbiter's as the orbiter.
IOrvexOrbiter* AsPadOrbiter(VESSEL* v) {
    return interop::AsOrbiter(v, true);
}

}  // namespace

// The first two GOX points are the vent outlets; the third serves only to give the direction,
// taken from the first point to it. All three are rotated together, so the direction follows the
// arm.
OrvexPad::OrvexPad(OBJHANDLE hVessel, int flightmodel)
    : BaseOrvexPad(hVessel, flightmodel),
      goxPoints_{{-8.5, 78.2, 19.5}, {-8.5, 78.2, 22.0}, {-9.469907, 80.14687, 20.18538}},
      orbiter_("orbiter", AsPadOrbiter) {
    goxStream_ = groundvessels::GOXVentSpec();  // texture at class caps
}

OrvexPad::~OrvexPad() = default;

// ---- class capabilities ----
void OrvexPad::clbkSetClassCaps(FILEHANDLE cfg) {
    bool pad1985 = false;
    // Read into a local first, so a missing config file or item leaves pad1985_ as it was. This
    // has to come before the meshes are loaded and the animations defined.
    if (cfg && oapiReadItem_bool(cfg, "PAD_1985", pad1985)) pad1985_ = pad1985;
    SetEmptyMass(2.000001);
    SetSize(392.5);

    fssMesh_ = oapiLoadMeshGlobal(pad1985_ ? "Orvex/LC39A_FSS_1985" : "Orvex/LC39A_FSS");
    rssMesh_ = oapiLoadMeshGlobal(pad1985_ ? "Orvex/LC39A_RSS_1985" : "Orvex/LC39A_RSS");
    hardstandMesh_ = oapiLoadMeshGlobal("Orvex/LC39A_hardstand");
    waterTowerMesh_ = oapiLoadMeshGlobal("Orvex/LC-39_watertower");
    const VECTOR3 fssOfs = _V(0, 0, 0), rssOfs = _V(14, 15.5, 1), hardstandOfs = _V(-58.2, -1.75, 1.3),
                  waterTowerOfs = _V(100, 45, -63);
    // The mesh indices must be known before DefineAnimations, which builds its transforms on them.
    fssMeshIndex_ = AddMesh(fssMesh_, &fssOfs);
    rssMeshIndex_ = AddMesh(rssMesh_, &rssOfs);
    hardstandMeshIndex_ = AddMesh(hardstandMesh_, &hardstandOfs);
    waterTowerMeshIndex_ = AddMesh(waterTowerMesh_, &waterTowerOfs);
    SetTouchdownPoints(_V(1, -2, 0), _V(-1, -2, 1), _V(-1, -2, -1));

    DefineAnimations();
    // Creates the vents at the points' rest position; clbkLoadStateEx calls this again once the
    // arm state has been read.
    CreateGOXVents();
    SetOAARate(0.005263);
    SetVentArmRate(0.02381);
    SetVentHoodRate(0.04166667);
    SetGH2VentlineRate(2.0);
    SetIAARate(0.005);
    CreateBeacons(kBeaconPos, 1);
    CreateLights(kLightPos, kLightDir, 5);
    // A point for a child vessel, with the same id the launch platform gives its own parent point.
    CreateAttachment(false, _V(4.45, 20, 1.25), _V(0, -1, 0), _V(1, 0, 0), "XMLP");
}

void OrvexPad::DefineAnimations() {
    // A reference, not a copy: the transforms keep pointers into these lists, and a local copy
    // would be gone when this method returns.
    MeshGroups& g = pad1985_ ? k1985Groups : kNormalGroups;
    const UINT fss = fssMeshIndex_, rss = rssMeshIndex_;
    auto deg = [](double d) { return static_cast<float>(d * RAD); };

    accessArmState.Set(AnimState::CLOSED, 0.0);
    accessArmAnim = CreateAnimation(0.0);
    AddAnimationComponent(accessArmAnim, 0, 1,
                          DefineRotation(fss, g.oaa, 2, _V(-3, 64.791, 22), _V(0, -1, 0), deg(70)));

    ventArmState.Set(AnimState::CLOSED, 0.0);
    ventArmAnim = CreateAnimation(0.0);
    // Shared by the arm's mesh groups and the vent points, so both turn about the same line by the
    // same 73 degrees and the plumes stay at the arm.
    const VECTOR3 armRef = _V(3, -6.87, 21.709), armAxis = _V(0, -1, 0);
    ANIMATIONCOMPONENT_HANDLE arm =
        AddAnimationComponent(ventArmAnim, 0, 1, DefineRotation(fss, g.ventArm, 3, armRef, armAxis, deg(73)));
    // Rotates the coordinates in goxPoints_ themselves instead of mesh vertices. UpdateGOXVents
    // reads the moved values from there, so the array must stay in place as long as the animation
    // exists.
    AddAnimationComponent(
        ventArmAnim, 0, 1,
        DefineRotation(LOCALVERTEXLIST, MAKEGROUPARRAY(goxPoints_), 3, armRef, armAxis, deg(73)));

    // Unlike the others this starts at 1: the mesh is modelled with the hood in its OPEN position,
    // and the state and the animation's initial value have to agree on that.
    ventHoodState.Set(AnimState::OPEN, 1.0);
    ventHoodAnim = CreateAnimation(1.0);
    // With the arm as parent the hood is carried along when the arm swings, and its own 48 degrees
    // come on top.
    AddAnimationComponent(ventHoodAnim, 0, 1,
                          DefineRotation(fss, g.ventHood, 2, _V(-16, 82, 21.709), _V(0, 0, 1), deg(48)), arm);

    gh2VentlineState.Set(AnimState::CLOSED, 0.0);
    gh2VentlineAnim = CreateAnimation(0.0);
    AddAnimationComponent(
        gh2VentlineAnim, 0, 1,
        DefineRotation(fss, g.gh2, 1, _V(5.07, 65.5287, 11.6944), _V(-0.843, 0, 0.536), deg(90)));

    iaaState.Set(AnimState::CLOSED, 0.0);
    iaaAnim = CreateAnimation(0.0);
    AddAnimationComponent(iaaAnim, 0, 1,
                          DefineRotation(fss, g.iaa, 2, _V(8.98, 63.7142, 16), _V(0, 1, 0), deg(210)));

    if (!pad1985_) {
        fssOWPState_.Set(AnimState::CLOSED, 0.0);
        fssOWPAnim_ = CreateAnimation(0.0);
        // Kept as parent for the slide and the strut below, so both take part in the panel's
        // rotation.
        ANIMATIONCOMPONENT_HANDLE owp =
            AddAnimationComponent(fssOWPAnim_, 0, kOWPRotationEnd,
                                  DefineRotation(fss, g.fssOWP, 2, _V(-6.37, 0, 22), _V(0, 1, 0), deg(90)));
        AddAnimationComponent(fssOWPAnim_, kOWPRotationEnd, 1,
                              DefineTranslation(fss, g.fssOWP, 2, _V(7.2, 0, 0)), owp);
        // The 180 degree range is centred on the modelled position: 0.5 leaves the strut as drawn,
        // 0 and 1 turn it 90 degrees either way. UpdateFSSOWPStrut computes the value.
        fssOWPStrutAnim_ = CreateAnimation(0.5);
        AddAnimationComponent(
            fssOWPStrutAnim_, 0, 1,
            DefineRotation(fss, g.fssOWPStrut, 1, _V(5.524, 0, 22.468), _V(0, 1, 0), deg(180)), owp);

        rssOWPState_.Set(AnimState::CLOSED, 0.0);
        rssOWPAnim_ = CreateAnimation(0.0);
        // Three groups swing first, the third starting a little later at 0.05. All are done at
        // 0.35, nothing moves up to 0.38, and only then does the translation begin, so the stages
        // do not overlap.
        AddAnimationComponent(
            rssOWPAnim_, 0, 0.35,
            DefineRotation(rss, &g.rssOWP[0], 1, _V(0, 34.94, -4.57), _V(-1, 0, 0), deg(33)));
        AddAnimationComponent(
            rssOWPAnim_, 0, 0.35,
            DefineRotation(rss, &g.rssOWP[1], 1, _V(0, 45.71, 4.515), _V(1, 0, 0), deg(90)));
        AddAnimationComponent(
            rssOWPAnim_, 0.05, 0.35,
            DefineRotation(rss, &g.rssOWP[2], 1, _V(-20.75, 34.4, 6.06), _V(0, 1, 0), deg(105)));
        AddAnimationComponent(rssOWPAnim_, 0.38, 1,
                              DefineTranslation(rss, g.rssOWPTranslate, 2, _V(0, 0, 12.1)));
    } else {
        rbusState_.Set(AnimState::CLOSED, 0.0);
        rbusAnim_ = CreateAnimation(0.0);
        AddAnimationComponent(rbusAnim_, 0, 1, DefineTranslation(fss, g.rbus, 2, _V(0, -1.665, 15.42)));
    }

    rssState_.Set(AnimState::CLOSED, 0.0);
    rssAnim_ = CreateAnimation(0.0);
    const VECTOR3 hinge = _V(-28.838, 0, 23.024);
    // Runs in three stages with small gaps: one group is flattened to 1 percent of its height, the
    // structure turns, and another group is stretched a hundredfold in height.
    AddAnimationComponent(rssAnim_, 0, 0.05,
                          DefineScale(rss, g.rssFirstScale, 1, _V(-20.894, 50.993, 0.654), _V(1, 0.01, 1)));
    // A null group list means the whole mesh. The 120 degrees take 0.89 of the travel, which at
    // kRSSRate is about 1335 s.
    AddAnimationComponent(rssAnim_, 0.06, 0.95,
                          DefineRotation(rss, nullptr, 0, hinge, _V(0, 1, 0), deg(120)));
    AddAnimationComponent(rssAnim_, 0.96, 1,
                          DefineScale(rss, g.rssLastScale, 1, _V(-20.894, 50.993, 0.654), _V(1, 100, 1)));
}

// ---- GOX vents ----
void OrvexPad::CreateGOXVents() {
    goxStream_.tex = oapiRegisterParticleTexture("Orvex\\GOX_stream");
    // On a second call the resource and thrusters already exist; creating them again would double
    // the plumes, so they are just moved to the current points.
    if (goxResource_) {
        UpdateGOXVents();
        return;
    }
    const VECTOR3 dir = unit(goxPoints_[2] - goxPoints_[0]);
    goxResource_ = CreatePropellantResource(kGOXMaxMass_kg, kGOXMaxMass_kg, 1.0);
    for (int i = 0; i < 2; ++i) {
        // The maximum thrust is 0, so the vents exert no force on the pad; they exist to carry the
        // exhaust streams, whose strength follows the thruster level.
        goxVents_[i] = CreateThruster(goxPoints_[i], dir, 0.0, goxResource_, 250.0, 100.0, ISP_REF_PRESSURE);
        AddExhaustStream(goxVents_[i], &goxStream_);
    }
}

void OrvexPad::UpdateGOXVents() {
    if (!goxVents_[0]) return;
    // An exact bitwise comparison without tolerance, so even the smallest turn of the arm counts
    // as a change.
    const auto same = [](const VECTOR3& a, const VECTOR3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Called every step, but the arm rests most of the time; the thrusters are touched only on the
    // first call and when a point has moved.
    if (goxPlaced_ && same(goxPlacedFrom_[0], goxPoints_[0]) && same(goxPlacedFrom_[1], goxPoints_[1]) &&
        same(goxPlacedFrom_[2], goxPoints_[2]))
        return;
    const VECTOR3 dir = unit(goxPoints_[2] - goxPoints_[0]);
    for (int i = 0; i < 2; ++i) {
        SetThrusterRef(goxVents_[i], goxPoints_[i]);
        SetThrusterDir(goxVents_[i], dir);
    }
    for (int i = 0; i < 3; ++i) goxPlacedFrom_[i] = goxPoints_[i];
    goxPlaced_ = true;
}

void OrvexPad::UpdateFSSOWPStrut() {
    if (pad1985_) return;
    // Past kOWPRotationEnd the panel slides without turning, so the angle is held at its 90 degree
    // value.
    const double p = std::min(fssOWPState_.pos, kOWPRotationEnd);
    const double b = p / kOWPRotationEnd * PI / 2.0;
    // Solves the linkage for the strut's angle. With b between 0 and 90 degrees the argument runs
    // from about 0.057 to 0.745, well inside the domain of acos.
    const double c = std::acos((13.427 - 12.4 * std::cos(b)) / 18.02);
    // Converts degrees to the animation's range, where 180 degrees are 1 and 0.5 is the modelled
    // position. Closed: b = 0, c = 86.7 degrees, result 0.51. Fully turned: b = 90, c = 41.8,
    // result 0.26.
    const double strut = std::clamp((88.5 - (c + b) * DEG) / 180.0 + 0.5, 0.0, 1.0);
    SetAnimation(fssOWPStrutAnim_, strut);
}

// ---- structure commands ----
bool OrvexPad::SetRSSState(AnimState::Action action) {
    // Counterpart of the test in SetRSSOWPState: each setter demands that the other structure is
    // CLOSED. STOPPED is accepted here because the dialog can halt the RSS.
    if (!pad1985_ && rssOWPState_.action != AnimState::CLOSED) return false;
    rssState_.action = action;
    return true;
}

bool OrvexPad::SetRSSOWPState(AnimState::Action action) {
    // An RSS halted midway is STOPPED, not CLOSED, so this keeps refusing until the RSS has been
    // closed completely.
    if (pad1985_ || rssState_.action != AnimState::CLOSED || !IsMoveCommand(action)) return false;
    rssOWPState_.action = action;
    return true;
}

bool OrvexPad::SetFSSOWPState(AnimState::Action action) {
    // Unlike the RSS OWP this one does not depend on the RSS position.
    if (pad1985_ || !IsMoveCommand(action)) return false;
    fssOWPState_.action = action;
    return true;
}

bool OrvexPad::SetRBUSState(AnimState::Action action) {
    if (!pad1985_ || !IsMoveCommand(action)) return false;
    rbusState_.action = action;
    return true;
}

void OrvexPad::OnT0() {
    // These are commands only; for the RBUS the movement follows in clbkPreStep and takes about 3
    // s.
    DetachGH2Ventline();
    if (pad1985_) SetRBUSState(AnimState::OPENING);
}

// ---- scenario ----
void OrvexPad::clbkSaveState(FILEHANDLE scn) {
    BaseOrvexPad::clbkSaveState(scn);
    WriteScenario_state(scn, "ACCESS_ARM", accessArmState);
    WriteScenario_state(scn, "GVA", ventArmState);
    WriteScenario_state(scn, "VENTHOOD", ventHoodState);
    // Structures the variant lacks are not written; clbkLoadStateEx skips the same keys by its
    // normalOnly and only1985 flags.
    if (!pad1985_) {
        WriteScenario_state(scn, "FSS_OWP", fssOWPState_);
        WriteScenario_state(scn, "RSS_OWP", rssOWPState_);
    }
    WriteScenario_state(scn, "RSS", rssState_);
    WriteScenario_state(scn, "FSS_GH2", gh2VentlineState);
    WriteScenario_state(scn, "FSS_IAA", iaaState);
    if (pad1985_) WriteScenario_state(scn, "RBUS", rbusState_);
    oapiWriteScenario_string(scn, "SHUTTLE", shuttleName_.c_str());
}

void OrvexPad::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    struct StateKey {
        const char* key;
        AnimState* state;
        UINT* anim;
        bool normalOnly, only1985;
    };
    // Each row ties a key to the state it fills and the animation to refresh. The null state of
    // SHUTTLE marks a text line, so a new row without a state would be read as the shuttle name.
    const StateKey keys[] = {
        {"ACCESS_ARM", &accessArmState, &accessArmAnim, false, false},
        {"GVA", &ventArmState, &ventArmAnim, false, false},
        {"VENTHOOD", &ventHoodState, &ventHoodAnim, false, false},
        {"FSS_OWP", &fssOWPState_, &fssOWPAnim_, true, false},
        {"RSS_OWP", &rssOWPState_, &rssOWPAnim_, true, false},
        {"RSS", &rssState_, &rssAnim_, false, false},
        {"FSS_IAA", &iaaState, &iaaAnim, false, false},
        {"FSS_GH2", &gh2VentlineState, &gh2VentlineAnim, false, false},
        {"SHUTTLE", nullptr, nullptr, false, false},
        {"RBUS", &rbusState_, &rbusAnim_, false, true},
    };
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        const StateKey* hit = nullptr;
        const char* value = nullptr;
        for (const StateKey& k : keys) {
            // A key of the other variant counts as unknown here and goes on to
            // ParseScenarioLineEx, because its animation was not created for this pad.
            if ((k.normalOnly && pad1985_) || (k.only1985 && !pad1985_)) continue;
            if ((value = orvex::ScenarioKeyValue(line, k.key))) {
                hit = &k;
                break;
            }
        }
        if (!hit) {
            ParseScenarioLineEx(line, status);
        } else if (!hit->state) {
            shuttleName_ = orvex::ReadScenarioText(value, std::string::npos);
            oapiWriteLogV("Shuttle name: %s", shuttleName_.c_str());
        } else if (sscan_state(value, *hit->state)) {
            // Needed here because clbkPreStep sets an animation only while its state is moving; a
            // structure saved at rest would otherwise be drawn in its initial position.
            SetAnimation(*hit->anim, hit->state->pos);
            // The strut has no scenario key of its own; its position is derived from the FSS OWP
            // just read.
            if (hit->state == &fssOWPState_) UpdateFSSOWPStrut();
        } else {
            orvex::LogBadScenarioLine("OrvexPad::clbkLoadStateEx", GetName(), hit->key, line, "state kept");
        }
    }
    // The vents were created with the arm at rest, so they are placed again now that GVA may have
    // turned the points.
    CreateGOXVents();
}

void OrvexPad::clbkPostCreation() {
    BaseOrvexPad::clbkPostCreation();
    // An id of -1 means no sound connection; each later sound call is guarded by that test.
    soundID_ = ConnectToOrbiterSoundDLL(GetHandle());
    if (soundID_ != -1) {
        SetMyDefaultWaveDirectory(kWaveDirectory);
        RequestLoadVesselWave3(soundID_, kRSSWave, "RSS_Rotation.wav", 4);
        RequestLoadVesselWave3(soundID_, kCryoWave, "Cryo_noise.wav", 3);
    }
    // Done here, not while loading: the name comes from the scenario, and the vessel it refers to
    // may be created after the pad.
    orbiter_.Bind(shuttleName_);
}

// ---- steps ----
void OrvexPad::clbkPreStep(double simt, double simdt, double mjd) {
    BaseOrvexPad::clbkPreStep(simt, simdt, mjd);

    if (!pad1985_) {
        if (rssOWPState_.Moving()) {
            rssOWPState_.Move(kRSSOWPRate * simdt);
            SetAnimation(rssOWPAnim_, rssOWPState_.pos);
        }
        if (fssOWPState_.Moving()) {
            fssOWPState_.Move(kFSSOWPRate * simdt);
            SetAnimation(fssOWPAnim_, fssOWPState_.pos);
            // When opening from 0 the strut follows for the first 100 s, then stays near 0.29
            // while the panel goes on; when closing it joins in again at 0.5.
            if (fssOWPState_.pos <= kStrutFollowLimit) UpdateFSSOWPStrut();
        }
    }
    // The loop is requested in every step of the movement and stopped in every step without it, so
    // no separate start or end event is needed, whichever command halted the RSS.
    if (rssState_.Moving()) {
        rssState_.Move(kRSSRate * simdt);
        SetAnimation(rssAnim_, rssState_.pos);
        if (soundID_ != -1) PlayVesselWaveOBSound3(soundID_, kRSSWave, LOOP, 255);
    } else if (soundID_ != -1) {
        StopVesselWave3(soundID_, kRSSWave);
    }
    if (pad1985_ && rbusState_.Moving()) {
        rbusState_.Move(kRBUSRate * simdt);
        SetAnimation(rbusAnim_, rbusState_.pos);
    }

    // Comes after the base class step and before the levels are set, so the plumes start from the
    // current vent points.
    UpdateGOXVents();
    // Stays 0 unless the hood is fully OPEN, an orbiter is found and its tank percentage reaches
    // kGOXMinPercent. A hood still OPENING does not count.
    double level = 0.0;
    IOrvexOrbiter* orbiter = orbiter_.Get(*this, "OrvexPad::clbkPreStep");
    if (ventHoodState.action == AnimState::OPEN && orbiter) {
        const short p = orbiter->GetETPropellantPercent();
        if (p >= kGOXMinPercent) {
            // Refilled on each venting step, since an empty resource would silence the vents. It
            // also replaces the large amount set by key O.
            SetPropellantMass(goxResource_, kGOXVentMass_kg);
            // A full tank gives level 0.2 and a half full one 0.1, so the plumes fade as the
            // percentage drops.
            level = p / 100.0 / 5.0;
        }
    }
    // Written in every step, including the 0, so the vents shut off in the same step in which a
    // condition fails.
    for (THRUSTER_HANDLE th : goxVents_) SetThrusterLevel(th, level);

    if (soundID_ != -1) PlayVesselWaveOBSound3(soundID_, kCryoWave, LOOP, 255);
}

// ---- keys and dialog ----
int OrvexPad::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    // Key releases end here and do not reach the base class.
    if (!down) return 0;
    if (kstate && KEYMOD_CONTROL(kstate)) {
        switch (key) {
            case OAPI_KEY_Y:
                // Returning 0 reports the key as not consumed, as this variant has no such
                // structure.
                if (pad1985_) return 0;
                fssOWPState_.action = Toggled(fssOWPState_);
                return 1;
            case OAPI_KEY_K:
                rssState_.action = Toggled(rssState_);
                return 1;
            case OAPI_KEY_X:
                if (pad1985_) return 0;
                // The same condition on the RSS as in SetRSSOWPState. The key counts as consumed
                // even when the RSS is not closed and nothing happens.
                if (rssState_.action == AnimState::CLOSED) rssOWPState_.action = Toggled(rssOWPState_);
                return 1;
            case OAPI_KEY_SPACE:
                OpenControlDialog(moduleInstance_, kDialogResource, PadDialogProc);
                return 1;
            default:
                break;
        }
    }
    // Ctrl+O arrives here too, because the switch above leaves keys it does not handle to the code
    // below.
    if (key == OAPI_KEY_O) {
        SetPropellantMass(goxResource_, kGOXTestMass_kg);
        return 1;
    }
    return BaseOrvexPad::clbkConsumeBufferedKey(key, down, kstate);
}

void OrvexPad::OnDialogShown(HWND hDlg) {
    // Adapts one dialog template to both variants: the 1985 pad hides the OWP buttons and relabels
    // 1005, the other pad hides the two RBUS buttons.
    if (pad1985_) {
        SetWindowText(GetDlgItem(hDlg, 1005), "RBUS");
        for (int id : {1011, 1008, 1006, 1007, 1009, 1010}) ShowWindow(GetDlgItem(hDlg, id), SW_HIDE);
    } else {
        for (int id : {1026, 1027}) ShowWindow(GetDlgItem(hDlg, id), SW_HIDE);
    }
}

bool OrvexPad::OnDialogCommand(int id) {
    // True means the id is known, not that the command was carried out: the results of the setters
    // are dropped, so a refused movement shows no message.
    switch (id) {
        case 1003:
            SetRSSState(AnimState::OPENING);
            return true;
        case 1002:
            // The OWP and RBUS have no such halt button, and their setters refuse STOPPED.
            SetRSSState(AnimState::STOPPED);
            return true;
        case 1004:
            SetRSSState(AnimState::CLOSING);
            return true;
        case 1006:
            SetRSSOWPState(AnimState::OPENING);
            return true;
        case 1007:
            SetRSSOWPState(AnimState::CLOSING);
            return true;
        case 1026:
            SetRBUSState(AnimState::CLOSING);
            return true;
        case 1027:
            SetRBUSState(AnimState::OPENING);
            return true;
        case 1009:
            SetFSSOWPState(AnimState::OPENING);
            return true;
        case 1010:
            SetFSSOWPState(AnimState::CLOSING);
            return true;
        case 1012:
            DeployIAA();
            return true;
        case 1014:
            HaltIAA();
            return true;
        case 1013:
            RetractIAA();
            return true;
        case 1015:
            LowerVentHood();
            return true;
        case 1016:
            HaltVentHood();
            return true;
        case 1017:
            RaiseVentHood();
            return true;
        case 1018:
            ExtendVentArm();
            return true;
        case 1019:
            HaltVentArm();
            return true;
        case 1020:
            RetractVentArm();
            return true;
        case 1021:
            ExtendOAA();
            return true;
        case 1022:
            HaltOAA();
            return true;
        case 1023:
            RetractOAA();
            return true;
        case 1024:
            AttachGH2Ventline();
            return true;
        case 1025:
            DetachGH2Ventline();
            return true;
        default:
            // Tells the caller that the id is not one of the pad's commands.
            return false;
    }
}

INT_PTR OrvexPad::PadDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Receives no pad object, only the window and the message, so finding the right pad is left to
    // ControlDialogMessage.
    return ControlDialogMessage(hDlg, uMsg, wParam, lParam);
}
