// Picking up the mobile launch platform wherever it stands and setting it down on a nearby landed
// vessel's free "XMLP" point. The link lives in the host's attachment state.
#include <discsignals/BoundedText.h>
#include <strings.h>

#include <cmath>
#include <cstring>

#include "Crawler.h"

using namespace crawler;

namespace {

// Compares only as many characters as the prefix has and ignores case, so an id with further text
// behind the prefix matches too. A null id does not.
bool HasMLPPrefix(const char* id) {
    return id != nullptr && strncasecmp(id, kMLPAttachId, std::strlen(kMLPAttachId)) == 0;
}

}  // namespace

// Asks the host at each call and ignores mlp_, so a platform attached or released by other means
// is seen as well. The drive step picks its speed limit by this answer.
bool Crawler::IsMLPAttached() const {
    return standalone_ == 0 && ahXMLP_ != nullptr && GetAttachmentStatus(ahXMLP_) != nullptr;
}

// Needs a crawler at a standstill with its own point free. It takes the first platform in the
// host's vessel order that passes the tests, which need not be the nearest, frees it from its
// present holder and then attaches it.
void Crawler::AttachMLP() {
    if (standalone_ != 0 || std::fabs(speed_) > kStandStill_ms || IsMLPAttached() || !ahXMLP_) return;

    VECTOR3 P;
    Local2Global(kMLPAttachPos, P);
    MATRIX3 R;
    GetRotationMatrix(R);

    VESSEL* mlp = nullptr;
    ATTACHMENTHANDLE mlpPoint = nullptr;
    for (DWORD i = 0; i < oapiGetVesselCount() && !mlp; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == GetHandle()) continue;
        VESSEL* v = oapiGetVesselInterface(h);
        if (!v || strcasecmp(v->GetClassNameA(), kMLPClass) != 0) continue;
        oapiWriteLog("Found MLP");
        if (v->AttachmentCount(true) == 0) continue;
        // Only the platform's first point toward a parent is tried; a matching id on a later one
        // is not found.
        ATTACHMENTHANDLE ah = v->GetAttachmentHandle(true, 0);
        oapiWriteLog("Testing attachment string");
        oapiWriteLog(v->GetAttachmentId(ah));
        if (!HasMLPPrefix(v->GetAttachmentId(ah))) continue;
        oapiWriteLog("Valid attach string");
        VECTOR3 pos, dir, rot, Q;
        v->GetAttachmentParams(ah, pos, dir, rot);
        v->Local2Global(pos, Q);
        const VECTOR3 d = Q - P;
        // The distance is measured in space, but the height along the crawler's own y axis: tmul
        // with R turns the global difference back into the crawler's frame.
        if (length(d) < kPickUpDistance_m && std::fabs(tmul(R, d).y) < kPickUpHeight_m) {
            mlp = v;
            mlpPoint = ah;
        }
    }
    if (!mlp) return;

    oapiWriteLog("Attaching MLP");
    // A platform still held elsewhere must be let go first. The release goes through the holder,
    // so the holder's child points are searched for the one that carries this platform.
    if (OBJHANDLE holder = mlp->GetAttachmentStatus(mlpPoint)) {
        if (VESSEL* parent = oapiGetVesselInterface(holder)) {
            for (DWORD i = 0; i < parent->AttachmentCount(false); ++i) {
                ATTACHMENTHANDLE ah = parent->GetAttachmentHandle(false, i);
                if (parent->GetAttachmentStatus(ah) == mlp->GetHandle()) {
                    parent->DetachChild(ah, 0.0);
                    break;
                }
            }
        }
    }
    // Only a platform that really hangs on the crawler is a link; a refused attach leaves none.
    if (AttachChild(mlp->GetHandle(), ahXMLP_, mlpPoint)) {
        mlp_ = mlp->GetHandle();
        ahMLP_ = mlpPoint;
    } else {
        oapiWriteLog("ERROR: Could not attach MLP");
    }
}

// Lets go only when a landed vessel offers a free matching point within reach; without one the
// platform stays on the crawler. The place used is the one in vs_, so a drive step must have
// filled it before.
void Crawler::DetachMLP() {
    if (standalone_ != 0 || std::fabs(speed_) > kStandStill_ms || !IsMLPAttached()) return;
    const OBJHANDLE mlp = GetAttachmentStatus(ahXMLP_);
    VESSEL* mlpV = oapiGetVesselInterface(mlp);
    if (!mlpV) return;
    if (mlp_ != mlp || !ahMLP_) {
        // The link follows the host's attachment state (a platform attached by other means).
        mlp_ = mlp;
        ahMLP_ = nullptr;
        for (DWORD i = 0; i < mlpV->AttachmentCount(true); ++i) {
            ATTACHMENTHANDLE ah = mlpV->GetAttachmentHandle(true, i);
            if (mlpV->GetAttachmentStatus(ah) == GetHandle()) ahMLP_ = ah;
        }
        // Without the platform's own point there is nothing to attach to the other vessel with, so
        // the platform is kept.
        if (!ahMLP_) return;
    }

    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (h == GetHandle()) continue;
        VESSEL* v = oapiGetVesselInterface(h);
        if (!v || (v->GetFlightStatus() & 1) == 0) continue;
        // Offset from the crawler to that vessel in metres, x growing with longitude and z with
        // latitude.
        const VECTOR3 off = CalcGroundOffset(h, vs_);
        for (DWORD j = 0; j < v->AttachmentCount(false); ++j) {
            ATTACHMENTHANDLE ah = v->GetAttachmentHandle(false, j);
            if (!HasMLPPrefix(v->GetAttachmentId(ah)) || v->GetAttachmentStatus(ah) != nullptr) continue;
            VECTOR3 p, dir, rot, t0, t1, t2;
            v->GetAttachmentParams(ah, p, dir, rot);
            v->GetTouchdownPoints(t0, t1, t2);
            double a = 0;
            oapiGetHeading(h, &a);
            // The point's offset from that vessel's origin on the grid (east, north), with the
            // vessel's x to starboard and z forward along its heading.
            const double east = std::cos(a) * p.x + std::sin(a) * p.z;
            // At a heading of 90 degrees this gives east = p.z and north = -p.x: a point 10 m
            // ahead of the origin lies 10 m east of it.
            const double north = -std::sin(a) * p.x + std::cos(a) * p.z;
            const double dx = off.x + east, dz = off.z + north;
            // Height of the carried platform's point, raised by jacking and ramp, minus the free
            // point's height above its vessel's touchdown point. With p.y = 10 and t0.y = -2 that
            // point counts as 12 m high.
            const double dy = kMLPAttachPos.y - p.y + jackHeight_ + rampHeightA_ + t0.y;
            if (std::sqrt(dx * dx + dz * dz) < kSetDownDistance_m && std::fabs(dy) < kSetDownHeight_m) {
                // The platform leaves the crawler before the other vessel takes it, so the link is
                // cleared even if that attach is refused. ahMLP_ is still needed for the attach
                // and is cleared after it.
                DetachChild(ahXMLP_, 0.0);
                const bool attached = v->AttachChild(mlp, ah, ahMLP_);
                mlp_ = nullptr;
                ahMLP_ = nullptr;
                if (!attached) oapiWriteLog("ERROR: Could not attach to pad");
                return;
            }
        }
    }
}
