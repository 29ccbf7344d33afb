/*
 * Builds a trailer with two lamp heads and steers both from one countdown. Setup adds the mesh,
 * then a pan and a tilt animation per head, then a spotlight and a glow exhaust at each head's
 * light point. When the countdown expires, the step callback keeps or looks for a target, turns
 * its position into a direction in the trailer frame, aims both heads along it and switches the
 * lights if day or night has changed. The light points tie the parts together: the animations move
 * them in place, and the glow thrusters are set to them in every step.
 */
#include "XenonLights.h"

#include "SunAngle.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace {

// Mesh groups of the trailer mesh: per head the pan base, then the four parts the tilt carries.
// The host keeps pointers to these lists for the life of the animations.
UINT kPanGroup[XenonLights::kHeads][1] = {{1}, {6}};
UINT kTiltGroups[XenonLights::kHeads][4] = {{2, 3, 4, 5}, {7, 8, 9, 10}};

constexpr double kHeadPivotX_m[XenonLights::kHeads] = {-2.397, 2.397};  //!< [m] trailer frame
constexpr double kPanPivotY_m = 0.552;
constexpr double kTiltPivotY_m = 1.343;
constexpr double kPivotZ_m = -0.049;

// Spotlight and glow of one head.
constexpr double kSpotRange_m = 450.0;
constexpr double kSpotAtt0 = 0.001, kSpotAtt1 = 0.0, kSpotAtt2 = 0.00005;
constexpr double kSpotUmbra_rad = 4.5 * RAD;
constexpr double kSpotPenumbra_rad = 10.0 * RAD;
constexpr double kGlowIsp_m_s = 1.0;
constexpr double kGlowRefPressure_Pa = 101400.0;
constexpr double kGlowExhaustLength = 0.0;
constexpr double kGlowExhaustWidth = 0.5;

// Compares without regard to case. A null vessel or class name gives false, so callers may pass a
// lookup result unchecked.
bool ClassIs(VESSEL* v, const char* name) {
    const char* cls = v ? v->GetClassName() : nullptr;
    return cls && strcasecmp(cls, name) == 0;
}

//! The vessel on the first parent point (in point order) that holds one; null when none does.
OBJHANDLE ParentOf(const VESSEL& v) {
    const DWORD n = v.AttachmentCount(true);
    for (DWORD i = 0; i < n; ++i) {
        if (OBJHANDLE p = v.GetAttachmentStatus(v.GetAttachmentHandle(true, i))) return p;
    }
    return nullptr;
}

}  // namespace

XenonLights::XenonLights(OBJHANDLE hVessel, int flightmodel) : VESSEL3(hVessel, flightmodel) {}

XenonLights::~XenonLights() = default;

void XenonLights::clbkSetClassCaps(FILEHANDLE) {
    // Must come first: the rotations in DefineAnimations are built with this mesh index.
    meshIndex_ = AddMesh(kMeshName);
    DefineAnimations();
    CreateLights();
}

void XenonLights::DefineAnimations() {
    for (int h = 0; h < kHeads; ++h) {
        const double x = kHeadPivotX_m[h];
        // State 0 is the mesh as modelled, facing +z; a full turn about +y maps to 0..1, so 0.25
        // faces +x.
        panAnim_[h] = CreateAnimation(0.0);
        auto* pan = new MGROUP_ROTATE(meshIndex_, kPanGroup[h], 1, _V(x, kPanPivotY_m, kPivotZ_m),
                                      _V(0, 1, 0), static_cast<float>(360.0 * RAD));
        // The animation component uses this record for as long as it exists, so transforms_ owns
        // it for the life of the vessel.
        transforms_.emplace_back(pan);
        ANIMATIONCOMPONENT_HANDLE panComponent = AddAnimationComponent(panAnim_[h], 0.0, 1.0, pan);

        tiltAnim_[h] = CreateAnimation(0.0);
        // Turning about -x lifts +z towards +y, so state 1 points straight up. With the pan
        // component as parent, the tilted parts also follow the pan.
        auto* tilt = new MGROUP_ROTATE(meshIndex_, kTiltGroups[h], 4, _V(x, kTiltPivotY_m, kPivotZ_m),
                                       _V(-1, 0, 0), static_cast<float>(90.0 * RAD));
        transforms_.emplace_back(tilt);
        ANIMATIONCOMPONENT_HANDLE tiltComponent =
            AddAnimationComponent(tiltAnim_[h], 0.0, 1.0, tilt, panComponent);

        // The light point turns with the head through its parents only.
        auto* point = new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(&headLight_[h]), 1, _V(0, 0, 0),
                                        _V(1, 0, 0), 0.0f);
        transforms_.emplace_back(point);
        AddAnimationComponent(tiltAnim_[h], 0.0, 1.0, point, tiltComponent);
    }
}

void XenonLights::CreateLights() {
    lightResource_ = CreatePropellantResource(1.0, 1.0, 1.0);
    const COLOUR4 diffuse{1, 1, 1, 0}, specular{0, 0, 0, 0}, ambient{0.1f, 0.1f, 0.1f, 0.1f};
    for (int h = 0; h < kHeads; ++h) {
        spotlights_[h] =
            AddSpotLight(headLight_[h], _V(0, 0, 1), kSpotRange_m, kSpotAtt0, kSpotAtt1, kSpotAtt2,
                         kSpotUmbra_rad, kSpotPenumbra_rad, diffuse, specular, ambient);
        // Maximum thrust is 0, so the thruster level only drives the exhaust glow and does not
        // push the trailer.
        glowThrusters_[h] = CreateThruster(headLight_[h], _V(0, 0, 1), 0.0, lightResource_, kGlowIsp_m_s,
                                           kGlowIsp_m_s, kGlowRefPressure_Pa);
        AddExhaust(glowThrusters_[h], kGlowExhaustLength, kGlowExhaustWidth);
    }
    // A new spotlight shines; the trailer starts dark until its first day/night decision.
    for (LightEmitter* le : spotlights_) {
        if (le) le->Activate(false);
    }
}

void XenonLights::clbkPreStep(double, double simdt, double) {
    retargetTimer_ -= simdt;
    if (retargetTimer_ < 0.0) {
        retargetTimer_ = kRetargetPeriod_s;
        // Without a target in range the heads go back to straight ahead and level.
        VECTOR3 d = _V(0, 0, 1);
        // A target deleted since the last aim is forgotten, and a new one is looked for.
        if (targetFound_ && !oapiIsVessel(target_)) {
            targetFound_ = false;
            target_ = nullptr;
        }
        // A held target is kept without a new scan; FindTarget runs only when there is none.
        if (targetFound_ || FindTarget()) {
            VECTOR3 global;
            oapiGetRelativePos(target_, GetHandle(), &global);
            MATRIX3 R;
            GetRotationMatrix(R);
            // R turns trailer axes into global ones, so its transpose brings the offset into the
            // trailer frame.
            const VECTOR3 p = tmul(R, global);
            if (length(p) > kTargetRange_m) {
                // The search for another target waits for the next expiry; this time the heads
                // face ahead.
                targetFound_ = false;
            } else {
                // Only the bearing and ground distance come from the target. For p.x = 30, p.z =
                // 40 and aim height 50, the pan is atan2(30, 40) = 36.9 degrees and the tilt 45
                // degrees, as the ground distance is also 50.
                d = unit(_V(p.x, aimHeight_, p.z));
            }
        }
        AimLights(d);
        const bool day = IsDaytime();
        if (day && lightsOn_) SwitchLights(false);
        if (!day && !lightsOn_) SwitchLights(true);
    }
    for (int h = 0; h < kHeads; ++h) SetThrusterRef(glowThrusters_[h], headLight_[h]);
}

// Takes the first match in vessel index order, not the nearest. The range is measured to the top
// of the chain, and an orbiter whose top is too far away does not end the scan.
bool XenonLights::FindTarget() {
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        VESSEL* top = oapiGetVesselInterface(oapiGetVesselByIndex(static_cast<int>(i)));
        if (!ClassIs(top, kOrbiterClass)) continue;
        // The host refuses attachment loops, so the climb ends.
        while (OBJHANDLE parent = ParentOf(*top)) {
            VESSEL* next = oapiGetVesselInterface(parent);
            if (!next) break;
            top = next;
        }
        VECTOR3 rel;
        GetRelativePos(top->GetHandle(), rel);
        if (length(rel) < kTargetRange_m) {
            target_ = top->GetHandle();
            targetFound_ = true;
            aimHeight_ = ClassIs(top, kCrawlerClass) || ClassIs(top, kCrawler1980Class) ? kCrawlerAimHeight_m
                                                                                        : kStackAimHeight_m;
            return true;
        }
    }
    return false;
}

void XenonLights::AimLights(const VECTOR3& d) {
    double pan = std::atan2(d.x, d.z);
    if (pan < 0.0) pan += PI2;
    // The inner clamp keeps rounding from pushing asin outside its domain; the outer one holds the
    // heads level for directions below the horizon.
    const double tilt = std::clamp(std::asin(std::clamp(d.y, -1.0, 1.0)), 0.0, PI05);
    for (int h = 0; h < kHeads; ++h) {
        SetAnimation(panAnim_[h], pan / PI2);
        SetAnimation(tiltAnim_[h], tilt / PI05);
        if (spotlights_[h]) spotlights_[h]->SetDirection(d);
        SetThrusterDir(glowThrusters_[h], d);
    }
}

void XenonLights::SwitchLights(bool on) {
    lightsOn_ = on;
    for (int h = 0; h < kHeads; ++h) {
        SetThrusterLevel(glowThrusters_[h], on ? 1.0 : 0.0);
        if (spotlights_[h]) spotlights_[h]->Activate(on);
    }
}

bool XenonLights::IsDaytime() const {
    const std::optional<double> angle_deg = groundvessels::SunAngleFromUp_deg(*this);
    // No angle counts as day, and so does exactly 85 degrees.
    return !angle_deg || !(*angle_deg > kDaySunAngle_deg);
}
