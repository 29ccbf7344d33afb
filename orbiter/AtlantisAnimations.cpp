// The orbiter's exterior animations: payload-bay doors with their linkages, latches and radiators,
// landing gear, KU-band antenna, drag chute, aerosurfaces, payload-bay cameras, ET umbilical doors,
// main engines, air data probes and star-tracker doors.
//
// The animations are created once per vessel, when the first stack configuration builds the meshes.
// Until then (and for the KU-band ids without the antenna) every id is NO_ANIMATION: the setters keep
// their state in the vessel and skip the host. ApplyAnimationStates brings the host animations to the
// kept states: right after they are defined, when a visual is created, and from clbkAnimate, which the
// host calls every frame for a vessel with a visual.
//
// Angles below are degrees; the host takes radians. A component's parent is always added before it.
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "systems/MechActuator.h"

namespace {

//! A transform that owns the list of mesh groups it moves (the host only reads the list).
template <class Transform>
struct GroupTransform : Transform {
    template <class... Args>
    GroupTransform(UINT mesh, std::initializer_list<UINT> groups, Args&&... args)
        : Transform(mesh, nullptr, static_cast<UINT>(groups.size()), std::forward<Args>(args)...),
          list(groups) {
        this->grp = list.data();
    }
    std::vector<UINT> list;
};

MGROUP_TRANSFORM* Rotate(UINT mesh, std::initializer_list<UINT> groups, const VECTOR3& ref,
                         const VECTOR3& axis, double deg) {
    return new GroupTransform<MGROUP_ROTATE>(mesh, groups, ref, axis, static_cast<float>(deg * RAD));
}

MGROUP_TRANSFORM* Translate(UINT mesh, std::initializer_list<UINT> groups, const VECTOR3& shift) {
    return new GroupTransform<MGROUP_TRANSLATE>(mesh, groups, shift);
}

MGROUP_TRANSFORM* Scale(UINT mesh, std::initializer_list<UINT> groups, const VECTOR3& ref,
                        const VECTOR3& factors) {
    return new GroupTransform<MGROUP_SCALE>(mesh, groups, ref, factors);
}

constexpr VECTOR3 kZ{0, 0, 1};
constexpr VECTOR3 kXPos{1, 0, 0};
constexpr VECTOR3 kXNeg{-1, 0, 0};
constexpr VECTOR3 kYPos{0, 1, 0};

//! One payload-bay camera: pan animation (turns about y) with its tilt animation as the child.
struct CameraSpec {
    const char *pan, *tilt;
    UINT panGroup, tiltGroup;
    VECTOR3 panPivot, tiltPivot, tiltAxis;
};
// Created front left, front right, back left, back right; cameras A..D are front left, back left,
// back right, front right.
constexpr struct {
    int camera;
    CameraSpec spec;
} kCameras[] = {
    {0, {"anim_camFLyaw", "anim_camFLpitch", 28, 29, {-2.02, 1.72, 11.72}, {-2.02, 1.95, 11.72}, kXPos}},
    {3, {"anim_camFRyaw", "anim_camFRpitch", 33, 32, {2.02, 1.72, 11.72}, {2.02, 1.95, 11.72}, kXPos}},
    {1, {"anim_camBLyaw", "anim_camBLpitch", 31, 30, {-2.43, 1.79, -6.25}, {-2.43, 2.02, -6.25}, kXNeg}},
    {2, {"anim_camBRyaw", "anim_camBRpitch", 34, 35, {2.43, 1.79, -6.25}, {2.43, 2.02, -6.25}, kXNeg}},
};
constexpr double kCameraSweep_deg = 340.0;

//! Main engines centre, left, right: yaw animation (a carrier point), then the bell's pitch animation.
constexpr struct {
    const char *yaw, *pitch;
    VECTOR3 pivot;
    UINT bell;  //!< the mesh group of the engine bell
} kEngines[] = {
    {"anim_ssmeTyaw", "anim_ssmeTpitch", SSME_CENTER_POS, 14},
    {"anim_ssmeLyaw", "anim_ssmeLpitch", SSME_LEFT_POS, 71},
    {"anim_ssmeRyaw", "anim_ssmeRpitch", SSME_RIGHT_POS, 72},
};
constexpr double kEngineYaw_deg = 21.0, kEnginePitch_deg = 17.0;

//! The VC device mesh's panel-light materials, lit by ApplyAnimationStates.
constexpr DWORD kVCLitMaterialFirst = 10, kVCLitMaterialLast = 19;

}  // namespace

void Atlantis::SetAnimationState(UINT anim, double state) {
    // The orbiter's transforms keep their parameters, so the same state again would move nothing.
    if (anim != NO_ANIMATION && GetAnimation(anim) != state) SetAnimation(anim, state);
}

void Atlantis::OpenAnimationLog() {
    if (animationLog_) oapiCloseFile(animationLog_, FILE_OUT);
    animationLog_ = oapiOpenFile("OrvexAnimation.log", FILE_OUT, ROOT);
    if (animationLog_) oapiWriteLine(animationLog_, "ANIMATION LOG");
}

void Atlantis::LogAnimation(const char* name, UINT id) {
    if (animationLog_ == nullptr || name == nullptr) return;
    char line[160];
    std::snprintf(line, sizeof line, "%.100s\t%u ( 0x%X)", name, id, id);
    oapiWriteLine(animationLog_, line);
}

void Atlantis::DefineAnimations() {
    if (animationsDefined_) return;
    animationsDefined_ = true;
    OpenAnimationLog();
    auto create = [this](double initial, const char* name) {
        const UINT id = CreateAnimation(initial);
        if (name) LogAnimation(name, id);
        return id;
    };
    auto add = [this](UINT anim, double s0, double s1, MGROUP_TRANSFORM* t,
                      ANIMATIONCOMPONENT_HANDLE parent = nullptr) {
        return AddManagedAnimationComponent(anim, s0, s1, t, parent);
    };
    const UINT orb = meshIdx_.orbiter;

    // Payload-bay doors: the +x door opens during 0 .. 0.4632, the -x door during 0.5368 .. 1; each
    // carries its radiator, and the latches ride on the +x door.
    anim_.door = create(0.0, "anim_door");
    anim_.radiator = create(0.0, "anim_rad");
    for (UINT& latch : anim_.latch) latch = create(0.0, nullptr);
    const ANIMATIONCOMPONENT_HANDLE d1 =
        add(anim_.door, 0.0, 0.4632, Rotate(orb, {70, 5, 59}, {2.8, 1.39, 0}, kZ, -175.5));
    add(anim_.radiator, 0.0, 1.0, Rotate(orb, {58}, {2.71, 1.82, 0}, kZ, 35.5), d1);
    for (int i = 0; i < BAY_DOOR_LATCHES; ++i)
        add(anim_.latch[static_cast<std::size_t>(i)], 0.0, 1.0,
            Rotate(orb, {static_cast<UINT>(66 + i)}, {-0.03, 3.4, 0}, kZ, 90.0), d1);
    add(anim_.door, 0.0, 0.4632, Translate(orb, {44}, {0, 0.175, 0}));
    const ANIMATIONCOMPONENT_HANDLE l1 =
        add(anim_.door, 0.0, 0.1181, Rotate(orb, {45}, {2.725796, 1.269572, 0}, {0, 0, -1}, 13.0));
    add(anim_.door, 0.0, 0.12, Rotate(orb, {46}, {2.501652, 1.462607, 0}, kZ, 13.3), l1);
    const ANIMATIONCOMPONENT_HANDLE l2 =
        add(anim_.door, 0.1181, 0.4632, Rotate(orb, {45}, {2.725796, 1.269572, 0}, {0, 0, -1}, 67.5), l1);
    add(anim_.door, 0.2687, 0.4632, Rotate(orb, {46}, {2.542652, 1.488807, 0}, kZ, -30.5), l2);
    const ANIMATIONCOMPONENT_HANDLE d2 =
        add(anim_.door, 0.5368, 1.0, Rotate(orb, {9, 7, 60}, {-2.8, 1.39, 0}, kZ, 175.5));
    add(anim_.radiator, 0.0, 1.0, Rotate(orb, {57}, {-2.71, 1.82, 0}, kZ, -35.5), d2);
    add(anim_.door, 0.5368, 1.0, Translate(orb, {41}, {0, 0.175, 0}));
    const ANIMATIONCOMPONENT_HANDLE l3 =
        add(anim_.door, 0.5368, 0.6549, Rotate(orb, {42}, {-2.725796, 1.269572, 0}, kZ, 13.0));
    add(anim_.door, 0.5368, 0.6568, Rotate(orb, {43}, {-2.501652, 1.462607, 0}, kZ, -13.3), l3);
    const ANIMATIONCOMPONENT_HANDLE l4 =
        add(anim_.door, 0.6549, 1.0, Rotate(orb, {42}, {-2.725796, 1.269572, 0}, kZ, 67.5), l3);
    add(anim_.door, 0.8055, 1.0, Rotate(orb, {43}, {-2.542652, 1.488807, 0}, kZ, 30.5), l4);

    // Landing gear: doors open in 0 .. 0.5, struts swing down in 0.4 .. 1.
    anim_.gear = create(0.0, "anim_gear");
    const VECTOR3 noseDoorAxis{0, 0.1896375, 0.9540225};
    add(anim_.gear, 0.0, 0.5, Rotate(orb, {15}, {-0.651575, -2.090875, 16.5325}, noseDoorAxis, -60.0));
    add(anim_.gear, 0.0, 0.5, Rotate(orb, {18}, {0.651575, -2.090875, 16.5325}, noseDoorAxis, 60.0));
    add(anim_.gear, 0.4, 1.0, Rotate(orb, {19, 20}, {0.5835, -1.945, 17.6995}, kXPos, 94.5));
    add(anim_.gear, 0.0, 0.5, Rotate(orb, {17}, {4.25, -2.39, -1.65}, {0, 0.02, 0.9}, 96.2));
    add(anim_.gear, 0.0, 0.5, Rotate(orb, {16}, {-4.25, -2.39, -1.65}, {0, 0.02, 0.9}, -96.2));
    add(anim_.gear, 0.4, 1.0, Rotate(orb, {21, 22, 23, 24}, {0, -2.26, -3.63}, kXPos, 94.5));

    if (hasKUBand_ && meshIdx_.kuBand != NO_MESH) DefineKuBandAnimations();

    // Drag chute: it grows out of its bag to the reefed shape, then shrinks to 1 % (stowed); the spin
    // swings with the shrinking.
    const UINT chute = meshIdx_.chute;
    anim_.chuteDeploy = create(0.0, "anim_chute_deploy");
    add(anim_.chuteDeploy, 0.0, 0.6, Scale(chute, {0}, {0, 0, -11.53}, {0.5, 0.5, 1.1}));
    add(anim_.chuteDeploy, 0.0, 0.6, Scale(chute, {1, 2, 3}, {0, 0, -29.03}, {0.5, 0.5, 1.2}));
    const ANIMATIONCOMPONENT_HANDLE c1 =
        add(anim_.chuteDeploy, 0.6, 0.9, Scale(chute, {0, 1, 2, 3}, {0, 0, 0}, {0.01, 0.01, 0.01}));
    anim_.chuteSpin = create(0.0, "anim_chute_spin");
    add(anim_.chuteSpin, 0.0, 0.5,
        Rotate(chute, {0, 1, 2, 3}, {0, 0, 0}, {0.00609621, -0.0146035, -0.999875}, 400.0), c1);
    add(anim_.chuteSpin, 0.5, 1.0,
        Rotate(chute, {0, 1, 2, 3}, {0, 0, 0}, {-0.00965286, -0.00698363, -0.999929}, 400.0), c1);

    // Aerosurfaces (neutral at 0.5).
    anim_.elevons = create(0.5, "anim_elev");
    add(anim_.elevons, 0.5, 1.0, Rotate(orb, {10, 65, 64, 56}, {-3.058, -1.88, -8.54}, kXPos, 34.0));
    add(anim_.elevons, 0.0, 0.5, Rotate(orb, {10, 65, 64, 56}, {-3.058, -1.88, -8.54}, kXPos, 18.0));
    add(anim_.elevons, 0.5, 1.0, Rotate(orb, {63, 62, 8, 40}, {0, -1.7, -8}, kXPos, 18.0));
    add(anim_.elevons, 0.0, 0.5, Rotate(orb, {63, 62, 8, 40}, {0, -1.7, -8}, kXPos, 5.0));
    anim_.bodyFlap = create(0.5, "anim_bf");
    add(anim_.bodyFlap, 0.0, 1.0, Rotate(orb, {4}, {0, -2.034, -12.256}, kXPos, 22.5));
    anim_.leftAileron = create(0.5, "anim_laileron");
    add(anim_.leftAileron, 0.0, 0.5, Rotate(orb, {65, 64}, {0, -1.88, -8.54}, kXNeg, 34.0));
    add(anim_.leftAileron, 0.0, 0.5, Rotate(orb, {63, 62}, {0, -1.7, -8}, kXNeg, 18.0));
    add(anim_.leftAileron, 0.5, 1.0, Rotate(orb, {65, 64}, {0, -2.137, -8.776}, kXNeg, 18.0));
    add(anim_.leftAileron, 0.5, 1.0, Rotate(orb, {63, 62}, {0, -1.798, -8.246}, kXNeg, 5.0));
    anim_.rightAileron = create(0.5, "anim_raileron");
    add(anim_.rightAileron, 0.0, 0.5, Rotate(orb, {10, 56}, {0, -2.137, -8.776}, kXPos, 18.0));
    add(anim_.rightAileron, 0.0, 0.5, Rotate(orb, {8, 40}, {0, -1.798, -8.246}, kXPos, 5.0));
    add(anim_.rightAileron, 0.5, 1.0, Rotate(orb, {10, 56}, {0, -1.88, -8.54}, kXPos, 34.0));
    add(anim_.rightAileron, 0.5, 1.0, Rotate(orb, {8, 40}, {0, -1.7, -8}, kXPos, 18.0));
    anim_.rudder = create(0.5, "anim_rudder");
    add(anim_.rudder, 0.0, 1.0,
        Rotate(orb, {74, 75}, {0, 5.611325, -11.835325}, {0.037, -0.833, 0.552}, 54.2));
    anim_.speedbrake = create(0.0, "anim_spdb");
    add(anim_.speedbrake, 0.0, 1.0,
        Rotate(orb, {74}, {0.3112, 5.611325, -11.835325}, {-0.037, 0.833, -0.552}, -49.3));
    add(anim_.speedbrake, 0.0, 1.0,
        Rotate(orb, {75}, {-0.3112, 5.611325, -11.835325}, {0.037, 0.833, -0.552}, 49.3));

    // Payload-bay cameras: pan about y, tilt (the pan's child) about x, 340 degrees over 0 .. 1.
    for (std::size_t i = 0; i < std::size(kCameras); ++i) {
        const CameraSpec& c = kCameras[i].spec;
        const auto camera = static_cast<std::size_t>(kCameras[i].camera);
        UINT& pan = anim_.cameraPan[camera];
        UINT& tilt = anim_.cameraTilt[camera];
        pan = create(0.5, c.pan);
        const ANIMATIONCOMPONENT_HANDLE panComponent =
            add(pan, 0.0, 1.0, Rotate(orb, {c.panGroup}, c.panPivot, kYPos, kCameraSweep_deg));
        tilt = create(0.5, c.tilt);
        add(tilt, 0.0, 1.0, Rotate(orb, {c.tiltGroup}, c.tiltPivot, c.tiltAxis, kCameraSweep_deg),
            panComponent);
    }

    anim_.etUmbDoor[0] = create(0.0, "anim_letumbdoor");
    add(anim_.etUmbDoor[0], 0.0, 1.0, Rotate(orb, {12}, ET_UMB_DOOR_LEFT_PIVOT, ET_UMB_DOOR_AXIS, 180.0));
    anim_.etUmbDoor[1] = create(0.0, "anim_retumbdoor");
    add(anim_.etUmbDoor[1], 0.0, 1.0, Rotate(orb, {11}, ET_UMB_DOOR_RIGHT_PIVOT, ET_UMB_DOOR_AXIS, -180.0));

    // Main engines: the yaw component turns one point of the vessel's own, so that the bell of the
    // pitch component follows the yaw.
    for (std::size_t e = 0; e < std::size(kEngines); ++e) {
        ssmeCarrier_[e] = kEngines[e].pivot;
        anim_.ssmeYaw[e] = create(0.5, kEngines[e].yaw);
        const ANIMATIONCOMPONENT_HANDLE yaw =
            add(anim_.ssmeYaw[e], 0.0, 1.0,
                new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(&ssmeCarrier_[e]), 1, kEngines[e].pivot,
                                  kYPos, static_cast<float>(kEngineYaw_deg * RAD)));
        anim_.ssmePitch[e] = create(0.5, kEngines[e].pitch);
        add(anim_.ssmePitch[e], 0.0, 1.0,
            Rotate(orb, {kEngines[e].bell}, kEngines[e].pivot, kXPos, kEnginePitch_deg), yaw);
    }

    anim_.airDataProbe[0] = create(1.0, "anim_adpl");
    add(anim_.airDataProbe[0], 0.0, 1.0, Rotate(orb, {26}, ADP_LEFT_PIVOT, ADP_AXIS, 180.0));
    anim_.airDataProbe[1] = create(1.0, "anim_adpr");
    add(anim_.airDataProbe[1], 0.0, 1.0, Rotate(orb, {27}, ADP_RIGHT_PIVOT, ADP_AXIS, -180.0));

    anim_.starTrackerZ = create(1.0, "anim_stzd");
    add(anim_.starTrackerZ, 0.0, 1.0, Rotate(orb, {38}, STZD_PIVOT, STZD_AXIS, STAR_TRACKER_DOOR_ANGLE));
    anim_.starTrackerY = create(1.0, "anim_styd");
    add(anim_.starTrackerY, 0.0, 1.0, Rotate(orb, {39}, STYD_PIVOT, STYD_AXIS, STAR_TRACKER_DOOR_ANGLE));
    // From here on the door actuators drive these two themselves.
    if (auto* z = dynamic_cast<MechActuator*>(director_->FindSubsystem("-ZStarTrackerDoorMotor")))
        z->SetAnimationIndex(anim_.starTrackerZ);
    if (auto* y = dynamic_cast<MechActuator*>(director_->FindSubsystem("-YStarTrackerDoorMotor")))
        y->SetAnimationIndex(anim_.starTrackerY);
    // The old-style panels' switches live on the cockpit mesh.
    oldPanels_.DefineVCAnimations(meshIdx_.vc);

    if (animationLog_) {
        oapiCloseFile(animationLog_, FILE_OUT);
        animationLog_ = nullptr;
    }
}

void Atlantis::DefineKuBandAnimations() {
    if (anim_.kuDeploy != NO_ANIMATION) return;
    const UINT ku = meshIdx_.kuBand;
    // One state sweep deploys (0 .. 0.5), then turns beta (0.61 .. 0.8), then alpha (0.81 .. 1).
    anim_.kuDeploy = CreateAnimation(0.0);
    LogAnimation("anim_kubd", anim_.kuDeploy);
    const ANIMATIONCOMPONENT_HANDLE deploy = AddManagedAnimationComponent(
        anim_.kuDeploy, 0.0, 0.5, Rotate(ku, {6}, {2.59, 1.155, 11.82}, kYPos, -145.0));
    anim_.kuAlpha = CreateAnimation(0.0);
    LogAnimation("anim_kualpha", anim_.kuAlpha);
    const ANIMATIONCOMPONENT_HANDLE alpha = AddManagedAnimationComponent(
        anim_.kuAlpha, 0.81, 1.0, Rotate(ku, {5}, {2.327, 1.979, 10.859}, {0.504249, 0, 0.863558}, -116.5),
        deploy);
    anim_.kuBeta = CreateAnimation(0.0);
    LogAnimation("anim_kubeta", anim_.kuBeta);
    AddManagedAnimationComponent(
        anim_.kuBeta, 0.61, 0.8,
        Rotate(ku, {4, 3, 1, 2}, {2.275, 1.966, 10.751}, {-0.460305, 0.866073, 0.195029}, 23.25), alpha);
}

template <class Visit>
void Atlantis::VisitKeptAnimations(Visit&& visit) const {
    visit(anim_.speedbrake, speedbrakePosition_);
    visit(anim_.door, bayDoorPosition_);
    for (std::size_t i = 0; i < anim_.latch.size(); ++i) visit(anim_.latch[i], bayDoorLatchPosition_[i]);
    visit(anim_.radiator, radiatorPosition_);
    visit(anim_.kuDeploy, kuAntennaPosition_);
    visit(anim_.kuAlpha, kuGimbal_[0]);
    visit(anim_.kuBeta, kuGimbal_[1]);
    visit(anim_.gear, gear_.pos);
    // The states the subsystems and the frame steps set before the animations existed are kept too,
    // so a visual that appears late shows them.
    visit(anim_.chuteDeploy, chute_.deploy);
    visit(anim_.chuteSpin, chute_.spin);
    visit(anim_.elevons, elevonAnimation_);
    for (std::size_t i = 0; i < 2; ++i) {
        visit(anim_.etUmbDoor[i], etUmbDoor_[i]);
        visit(anim_.airDataProbe[i], airDataProbe_[i]);
    }
    VisitPLBCameraAnimations(visit);
}

Atlantis::KeptAnimationStates Atlantis::KeptAnimations() const {
    KeptAnimationStates kept{};
    std::size_t n = 0;
    VisitKeptAnimations([&](UINT, double state) { kept.at(n++) = state; });
    return kept;
}

void Atlantis::ApplyAnimationStates() {
    // The positions have many writers, so they are compared rather than tracked. A host state is
    // set only when it differs, so with the host's animations and every kept value as the last
    // apply left them there is nothing to set (a NaN never compares equal and is handed on again).
    const KeptAnimationStates kept = KeptAnimations();
    if (applied_.hostChanges == 0 || applied_.hostChanges != GetAnimationChanges() ||
        !(kept == applied_.kept)) {
        VisitKeptAnimations([this](UINT anim, double state) { SetAnimationState(anim, state); });
        applied_ = {GetAnimationChanges(), kept};
    }
    AimPLBCameraView();
    if (visual_ == nullptr || meshIdx_.vc == NO_MESH) return;
    DEVMESHHANDLE vcMesh = GetDevMesh(visual_, meshIdx_.vc);
    MESHHANDLE tmpl = meshTemplates_[MT_VC];
    if (vcMesh == nullptr || tmpl == nullptr) return;
    const DWORD materials = oapiMeshMaterialCount(tmpl);
    for (DWORD i = kVCLitMaterialFirst; i <= kVCLitMaterialLast && i < materials; ++i) {
        const MATERIAL* source = oapiMeshMaterial(tmpl, i);
        if (source == nullptr) continue;
        MATERIAL lit = *source;
        lit.emissive.r = lit.emissive.g = lit.emissive.b = 1.0f;
        oapiSetMaterial(vcMesh, i, &lit);
    }
}

void Atlantis::clbkAnimate(double) {
    ApplyAnimationStates();
}

// ---- the setters of the mechanisms' positions ----

void Atlantis::SetBayDoorPosition(double position) {
    bayDoorPosition_ = position;
    bayDoorDrag_[0] = std::sqrt(std::min(1.0, 3.0 * position));
    bayDoorDrag_[1] = std::sqrt(std::min(1.0, std::max(0.0, 3.0 * (position - 0.3656))));
    SetAnimationState(anim_.door, position);
}

bool Atlantis::SetBayDoorLatchPosition(int group, double position) {
    if (group < 0 || group >= BAY_DOOR_LATCHES) return false;
    bayDoorLatchPosition_[static_cast<std::size_t>(group)] = position;
    SetAnimationState(anim_.latch[static_cast<std::size_t>(group)], position);
    return true;
}

void Atlantis::SetRadiatorPosition(double position) {
    radiatorPosition_ = position;
    SetAnimationState(anim_.radiator, position);
}

void Atlantis::SetKuAntennaPosition(double position) {
    kuAntennaPosition_ = position;
    kuGimbal_ = {position, position};
    SetAnimationState(anim_.kuDeploy, position);
    SetAnimationState(anim_.kuAlpha, position);
    SetAnimationState(anim_.kuBeta, position);
}

void Atlantis::SetKuGimbalAngles(double alpha, double beta) {
    if (!hasKUBand_) return;
    kuGimbal_ = {alpha, beta};
    SetAnimationState(anim_.kuAlpha, alpha);
    SetAnimationState(anim_.kuBeta, beta);
}

void Atlantis::SetETUmbDoorPosition(double position, int door) {
    const std::size_t d = door == 0 ? 0 : 1;
    etUmbDoor_[d] = position;
    SetAnimationState(anim_.etUmbDoor[d], position);
}

void Atlantis::SetAirDataProbeAnimation(int probe, double state) {
    if (probe != 0 && probe != 1) return;
    airDataProbe_[static_cast<std::size_t>(probe)] = state;
    SetAnimationState(anim_.airDataProbe[static_cast<std::size_t>(probe)], state);
}
