/*
 * Shows in a cab how far the crawler's platform point stands to the side of the nearest matching
 * point on a pad or assembly building. Clicks set three range switches, and after each step a
 * switched-on range has the target searched and its sideways offset turned into a needle position
 * from 0 to 1. With all switches off the needle keeps its last place. Switch and needle values
 * change even before the animations are defined, but nothing moves on the mesh until then.
 */
#include "LDS.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Crawler.h"

namespace vc {

namespace {

//! [m per needle unit] full scale of switches 1, 2, 3: 10 m, 1 m and 0.1 m reach the needle's ends.
constexpr std::array<double, LDS::kSwitches> kRange = {1.0, 0.1, 0.01};
// The transforms receive pointers into these arrays, which file scope keeps valid while the module
// is loaded.
UINT kSwitchGroups[LDS::kSwitches] = {40, 39, 38};
UINT kNeedleGroup[] = {32};

// Click region of the rear cab's display (the forward cab's is mirrored), from the cab reference.
const std::array<VECTOR3, 4> kCorners = {
    {{-0.451, 0.367, -0.091}, {-0.507, 0.367, 0.002}, {-0.451, 0.334, -0.091}, {-0.507, 0.334, 0.002}}};

bool IsTargetClass(const char* cls) {
    // Exactly these classes; the assembly building has no platform point today, but may get one.
    return cls != nullptr && (std::strcmp(cls, "Orvex_Pad") == 0 || std::strcmp(cls, "Orvex_VAB") == 0);
}

}  // namespace

LDS::LDS(Crawler* crawler, const std::string& name, int cab) : CrawlerPanel(crawler, name, cab) {
    oapiWriteLog("LDS: CLEAR TARGET");
}

LDS::~LDS() = default;

void LDS::DefineVCAnimations(UINT vcMeshIndex) {
    // The switches turn about the lower edge of the display, the needle slides along its width; the
    // points are those of the cab panel mesh (the display's corners, in the mesh's own frame).
    const VECTOR3 left = CabOffset(kCorners[2]), right = CabOffset(kCorners[3]);
    const VECTOR3 across = right - left;
    const VECTOR3 axis = across / length(across);
    for (int k = 0; k < kSwitches; ++k) {
        // The hinges sit at 1/6, 1/2 and 5/6 of the display's width, the middles of three equal
        // parts, and 0.01 below its lower edge.
        const VECTOR3 hinge = left + across * ((k + 0.5) / kSwitches) - _V(0, 0.01, 0);
        // The panel owns the transforms and the animation gets a bare pointer, so they have to
        // outlive its use. Growth of the vector moves only the owning pointers, not the
        // transforms.
        switchTransforms_.push_back(std::make_unique<MGROUP_ROTATE>(vcMeshIndex, &kSwitchGroups[k], 1, hinge,
                                                                    axis, static_cast<float>(120.0 * RAD)));
        switchAnimation_[static_cast<std::size_t>(k)] = GetVessel()->CreateAnimation(0.0);
        GetVessel()->AddAnimationComponent(switchAnimation_[static_cast<std::size_t>(k)], 0.0, 1.0,
                                           switchTransforms_.back().get());
    }
    needleTransforms_.push_back(std::make_unique<MGROUP_TRANSLATE>(vcMeshIndex, kNeedleGroup, 1, across));
    // State 0.5 is the centred needle, matching what CalcNeedlePos returns for a zero offset;
    // states 0 to 1 span the display's full width.
    needleAnimation_ = GetVessel()->CreateAnimation(0.5);
    GetVessel()->AddAnimationComponent(needleAnimation_, 0.0, 1.0, needleTransforms_.back().get());
    animationsDefined_ = true;
}

void LDS::RegisterVC() {
    CrawlerPanel::RegisterVC();
    RegisterMouseArea(Cab() == 0 ? kForwardArea : kRearArea, PANEL_REDRAW_MOUSE, kCorners);
}

void LDS::DefineVC() {
    AddMouseEventArea(Cab() == 0 ? kForwardArea : kRearArea);
}

bool LDS::OnVCMouseEvent(int areaId, int event, const VECTOR3& p) {
    if (areaId != kForwardArea && areaId != kRearArea) return false;
    // Other mouse events in the display's area are reported as handled but change nothing.
    if (!(event & PANEL_MOUSE_LBDOWN)) return true;
    // A click at x = 0.4 picks the middle switch. The half of the area that was hit sets on or off
    // directly, so repeating a click does not toggle it back.
    const int k = p.x < 0.26 ? 0 : p.x < 0.53 ? 1 : 2;
    const bool on = p.y > 0.5;
    switchOn_[static_cast<std::size_t>(k)] = on;
    if (animationsDefined_)
        GetVessel()->SetAnimation(switchAnimation_[static_cast<std::size_t>(k)], on ? 1.0 : 0.0);
    return true;
}

void LDS::OnPostStep(double, double, double) {
    bool moved = false;
    for (int k = 0; k < kSwitches; ++k) {
        if (!switchOn_[static_cast<std::size_t>(k)]) continue;
        // With several switches on, each pass overwrites the needle, so the last and finest range
        // decides.
        needle_ = CalcNeedlePos(kRange[static_cast<std::size_t>(k)], FindTarget());
        moved = true;
    }
    if (moved && animationsDefined_) GetVessel()->SetAnimation(needleAnimation_, needle_);
}

// Searches all matching points of all target vessels by distance in space. Unlike DetachMLP it
// does not ask whether a point is free, so an occupied one can be the nearest.
LDS::Target LDS::NearestTarget() const {
    const Crawler* crawler = GetVessel();
    VECTOR3 p;
    crawler->Local2Global(crawler::kMLPAttachPos, p);
    Target nearest;
    VECTOR3 d{0, 0, 0};
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        VESSEL* v = oapiGetVesselInterface(oapiGetVesselByIndex(static_cast<int>(i)));
        if (v == nullptr || !IsTargetClass(v->GetClassName())) continue;
        for (DWORD a = 0; a < v->AttachmentCount(false); ++a) {
            ATTACHMENTHANDLE h = v->GetAttachmentHandle(false, a);
            if (strncasecmp(v->GetAttachmentId(h), "XMLP", 4) != 0) continue;
            VECTOR3 pos, dir, rot, q;
            v->GetAttachmentParams(h, pos, dir, rot);
            v->Local2Global(pos, q);
            const double distance = length(q - p);
            // On equal distances the point found first stays; a distance that is not a number
            // cannot replace an earlier hit.
            if (nearest.found && !(distance < nearest.distance_m)) continue;
            nearest.found = true;
            nearest.distance_m = distance;
            d = q - p;
        }
    }
    if (!nearest.found) return nearest;
    MATRIX3 r;
    crawler->GetRotationMatrix(r);
    const VECTOR3 local = tmul(r, d);
    // The difference is now in the crawler's frame. The sign is turned, so a target 2 m toward +x
    // gives an offset of -2.
    nearest.offset_m = -local.x;
    nearest.ahead_m = local.z;
    return nearest;
}

double LDS::FindTarget() const {
    const Target t = NearestTarget();
    // No target gives the same centred needle as perfect alignment.
    if (!t.found) return 0.0;
    fw::WriteDebugLine("%lf", t.offset_m);
    return t.offset_m;
}

double LDS::CalcNeedlePos(double range, double offset) {
    // An offset of 5 m at range 1.0 gives 0.05 * 5 + 0.5 = 0.75; at range 0.1 half a metre is
    // enough for the same reading.
    const double pos = 0.05 / range * offset + 0.5;
    // The negated test also catches a value that is not a number, which then fails the second
    // comparison and yields 0.5. Infinite values end at the stops, 1 or 0.
    if (!(pos < 1.0)) return pos >= 1.0 ? 1.0 : 0.5;  // a non-finite offset leaves the needle centred
    return pos <= 0.0 ? 0.0 : pos;
}

}  // namespace vc
