// The exterior animations: trucks tilting with the ground, the jacking system raising the body with
// its hydraulic cylinders, and the tread wheels turning.
#include "Crawler.h"

using namespace crawler;

namespace {

constexpr UINT kTruckGroupCount = 127;  //!< groups 0..126 of a truck mesh
constexpr UINT kCylinderGroup = 63;     //!< scaled on its own
constexpr UINT kUnanimatedGroup = 62;
constexpr UINT kTreadGroupInner = 3, kTreadGroupOuter = 126;
constexpr double kTreadAxleY_m = -0.97, kTreadAxleZ_m = 0.54;

// Main body groups moved by each truck's jack: rotation group, scale group; rotation group, scale group.
constexpr UINT kBodyGroups1980[4][4] = {{10, 14, 9, 13}, {2, 6, 3, 7}, {11, 15, 8, 12}, {1, 5, 0, 4}};
constexpr UINT kBodyGroupsStd[4][4] = {
    {26, 30, 25, 29}, {46, 50, 47, 51}, {27, 31, 24, 28}, {45, 49, 44, 48}};

}  // namespace

ANIMATIONCOMPONENT_HANDLE Crawler::AddManagedAnimationComponent(UINT anim, double state0, double state1,
                                                                MGROUP_TRANSFORM* transform,
                                                                ANIMATIONCOMPONENT_HANDLE parent) {
    transforms_.emplace_back(transform);
    return AddAnimationComponent(anim, state0, state1, transform, parent);
}

void Crawler::DefineAnimations(bool use1980Mesh) {
    truckGroups_.clear();
    for (UINT g = 0; g < kTruckGroupCount; ++g)
        if (g != kUnanimatedGroup && g != kCylinderGroup) truckGroups_.push_back(g);
    if (use1980Mesh) {
        DefineAnimations1980Mesh();
    } else {
        DefineAnimationsStdMesh();
    }
    animationsDefined_ = true;
    treadJackHeight_ = {};  // the new wheels stand at the height of their making
}

void Crawler::DefineAnimations1980Mesh() {
    DefineTruckAnimations(kBodyGroups1980);
}

void Crawler::DefineAnimationsStdMesh() {
    DefineTruckAnimations(kBodyGroupsStd);
}

void Crawler::DefineTruckAnimations(const UINT bodyGroups[4][4]) {
    const auto group = [this](UINT g) {
        singleGroups_.push_back(g);
        return &singleGroups_.back();
    };
    animTread_ = CreateAnimation(0.0);

    for (int k = 0; k < 4; ++k) {
        VECTOR3 truckOfs;
        GetMeshOffset(meshTrucks_[k], truckOfs);
        const bool starboard = k == 0 || k == 2;  // trucks 0 and 2 use the reversed truck mesh
        const double side = starboard ? 1.0 : -1.0;
        const bool front = k < 2;

        // The truck tilts about its own pivot: a hierarchy node without a visible group.
        animTruckAngle_[k] = CreateAnimation(0.5);
        truckAngleVertex_[k] = truckOfs;
        ANIMATIONCOMPONENT_HANDLE tilt = AddManagedAnimationComponent(
            animTruckAngle_[k], 0, 1,
            new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(&truckAngleVertex_[k]), 1, _V(0, 0, 0),
                              _V(-1, 0, 0), static_cast<float>(20.0 * RAD)));

        animJack_[k] = CreateAnimation(0.0);
        AddManagedAnimationComponent(
            animJack_[k], 0, 1,
            new MGROUP_TRANSLATE(meshTrucks_[k], truckGroups_.data(), static_cast<UINT>(truckGroups_.size()),
                                 _V(0, -1.8, 0)),
            tilt);
        AddManagedAnimationComponent(
            animJack_[k], 0, 1,
            new MGROUP_SCALE(meshTrucks_[k], group(kCylinderGroup), 1, _V(0, 2.548, 0), _V(1, 1.44, 1)),
            tilt);

        // The jacking cylinders on the main body swing out and stretch. Truck 0's points are those
        // of the body mesh; the other trucks mirror them about the crawler's centre line and their
        // own truck centre.
        const double zNear = front ? 18.126 : truckOfs.z - (18.126 - 13.5);
        const double zFar = front ? 8.279 : truckOfs.z + (13.5 - 8.279);
        const double z[2] = {zNear, zFar};
        const double rotX[2] = {8.289, 8.286};
        for (int pair = 0; pair < 2; ++pair) {
            ANIMATIONCOMPONENT_HANDLE rot = AddManagedAnimationComponent(
                animJack_[k], 0, 1,
                new MGROUP_ROTATE(meshBody_, group(bodyGroups[k][2 * pair]), 1,
                                  _V(side * rotX[pair], 2.394, z[pair]), _V(0, 0, -side),
                                  static_cast<float>(22.5 * RAD)));
            AddManagedAnimationComponent(animJack_[k], 0, 1,
                                         new MGROUP_SCALE(meshBody_, group(bodyGroups[k][2 * pair + 1]), 1,
                                                          _V(side * 12.447, 2.905, z[pair]), _V(1.45, 1, 1)),
                                         rot);
        }

        // Tread wheels; their centres follow the jacking height (UpdateTreadWheelCentres).
        const double x1 = starboard ? 0.3 : -0.3, x2 = starboard ? 1.96 : -1.96;
        const double turn = starboard ? 1.0 : -1.0;
        const double y = kTreadAxleY_m - jackHeight_;
        auto* inner = new MGROUP_ROTATE(meshTrucks_[k], group(kTreadGroupInner), 1, _V(x1, y, kTreadAxleZ_m),
                                        _V(0, 0, 1), static_cast<float>(turn * 360.0 * RAD));
        auto* outer = new MGROUP_ROTATE(meshTrucks_[k], group(kTreadGroupOuter), 1, _V(x2, y, kTreadAxleZ_m),
                                        _V(0, 0, 1), static_cast<float>(-turn * 360.0 * RAD));
        treadWheels_[2 * k] = inner;
        treadWheels_[2 * k + 1] = outer;
        treadWheelX_[2 * k] = x1;
        treadWheelX_[2 * k + 1] = x2;
        AddManagedAnimationComponent(animTread_, 0, 1, inner);
        AddManagedAnimationComponent(animTread_, 0, 1, outer);
    }
}

void Crawler::UpdateTreadWheelCentres() {
    for (int i = 0; i < 8; ++i) {
        if (treadWheels_[i])
            treadWheels_[i]->ref = _V(treadWheelX_[i], kTreadAxleY_m - jackHeight_, kTreadAxleZ_m);
    }
}
