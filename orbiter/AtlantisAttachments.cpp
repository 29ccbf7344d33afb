// The orbiter's attachment points, the attach and detach operations that keep the empty mass right, and
// the lookups of the vessels on the stack points.
//
// Scenarios and other modules name a point by its number among the points of its kind, which is the
// order of creation here (Atlantis.h lists it). Every point is made once in the vessel's life; a later
// call moves the points that may move and creates nothing twice.
#include <discsignals/BoundedText.h>
#include <interop/Lookup.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "mission/Mission.h"
#include "systems/LatchSystem.h"
#include "systems/RMSSystem.h"
#include "systems/StbdMPMSystem.h"

namespace {

//! A placeholder sits at the origin pointing along +x: no vessel is ever meant to hang on it.
const VECTOR3 kPlaceholderPos{0.0, 0.0, 0.0};
const VECTOR3 kPlaceholderDir{1.0, 0.0, 0.0};
const VECTOR3 kPlaceholderRot{0.0, 1.0, 0.0};

const VECTOR3 kPlatformDir{0.0, 0.0, -1.0};
const VECTOR3 kPlatformRot{0.0, 1.0, 0.0};
const VECTOR3 kTowDir{0.0, 0.0, 1.0};
const VECTOR3 kTowRot{0.0, -1.0, 0.0};
const VECTOR3 kSideDir[2] = {{1.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}};  //!< port, starboard
const VECTOR3 kSideRot{0.0, 0.0, 1.0};
const VECTOR3 kSidePos[2] = {XS_PORT_POS, XS_STBD_POS};
const VECTOR3 kDockingPos{0.0, 2.3729, 10.1529};
const VECTOR3 kDockingDir{0.0, 1.0, 0.0};
const VECTOR3 kDockingRot{0.0, 0.0, 1.0};
const VECTOR3 kTankDir{0.0, 1.0, 0.0};
const VECTOR3 kTankRot{0.0, 0.0, 1.0};
const VECTOR3 kSRBDir{-1.0, 0.0, 0.0};
const VECTOR3 kSRBRot{0.0, 0.0, 1.0};
const VECTOR3 kSRBPos[2] = {SRB_LEFT_ATTACH_POS, SRB_RIGHT_ATTACH_POS};

// Payload points: the height and side of each row; z comes from the payload positions.
constexpr double kCentrelineY_m = -1.8;
constexpr double kSillX_m = 2.45;
constexpr double kSillY_m = 0.8;
// First payload-table entry of each row.
constexpr int kCentrelineEntry = 3;
constexpr int kPortEntry = 7;
constexpr int kStbdEntry = 11;

}  // namespace

ATTACHMENTHANDLE Atlantis::MechanismAttachment(LatchSystem* mechanism, ATTACHMENTHANDLE current) {
    if (current) return current;
    if (mechanism) {
        mechanism->CreateAttachment();
        if (ATTACHMENTHANDLE own = mechanism->GetOwnAttachment()) return own;
        fw::WriteLog(
            256, "(Atlantis::CreateAttachments) %s made no attachment point; a placeholder holds its number.",
            mechanism->GetIdentifier().c_str());
    }
    return CreatePlaceholderAttachment();
}

ATTACHMENTHANDLE Atlantis::CreatePlaceholderAttachment() {
    return CreateAttachment(false, kPlaceholderPos, kPlaceholderDir, kPlaceholderRot, PLACEHOLDER_ATTACH_ID);
}

void Atlantis::PlaceAttachment(ATTACHMENTHANDLE& attachment, bool toParent, const VECTOR3& pos,
                               const VECTOR3& dir, const VECTOR3& rot, const char* id) {
    if (attachment)
        SetAttachmentParams(attachment, pos, dir, rot);
    else
        attachment = CreateAttachment(toParent, pos, dir, rot, id);
}

void Atlantis::CreateAttachments(const VECTOR3& offset) {
    PlaceAttachment(attach_.platform, true, offset + XHDP_ATTACH_POS, kPlatformDir, kPlatformRot,
                    PLATFORM_ATTACH_ID);
    PlaceAttachment(attach_.tow, true, offset + XTOW_ATTACH_POS, kTowDir, kTowRot, TOW_ATTACH_ID);

    // The arm's and the starboard MPM's points; without the mechanism (or when it made none) a
    // placeholder holds the point's number, so the points after it keep theirs.
    attach_.arm = MechanismAttachment(rms_, attach_.arm);
    attach_.stbdMPM = MechanismAttachment(stbdMPM_, attach_.stbdMPM);
    for (std::size_t s = 0; s < attach_.side.size(); ++s)
        if (!attach_.side[s])
            attach_.side[s] =
                CreateAttachment(false, offset + kSidePos[s], kSideDir[s], kSideRot, PAYLOAD_ATTACH_ID);
    SetODSAttachment(offset + kDockingPos, kDockingDir, kDockingRot);
    // The latch groups' points sit on the bay floor at the mission's payload places.
    for (std::size_t g = 0; g < attach_.latch.size(); ++g) {
        ActiveLatchGroup* group = latchGroups_[g];
        if (!group) {
            if (!attach_.latch[g]) attach_.latch[g] = CreatePlaceholderAttachment();
            continue;
        }
        group->SetAttachmentParams(_V(0.0, ActiveLatchGroup::BAY_FLOOR_Y_m, mission_->GetPayloadZPos(static_cast<int>(g))),
                                   _V(0.0, 1.0, 0.0), _V(0.0, 0.0, 1.0));
        group->CreateAttachment();
        attach_.latch[g] = group->GetOwnAttachment();
    }

    for (std::size_t i = 0; i < attach_.centreline.size(); ++i) {
        const int entry = kCentrelineEntry + static_cast<int>(i);
        // A new point takes the scenario's position; an existing one is moved to the mission's.
        const double z_m =
            attach_.centreline[i] ? mission_->GetPayloadZPos(entry) : GetPayloadEntry(entry).position_m;
        PlaceAttachment(attach_.centreline[i], false, offset + _V(0.0, kCentrelineY_m, z_m),
                        PAYLOAD_CENTER_DIR, PAYLOAD_CENTER_ROT, PAYLOAD_ATTACH_ID);
    }
    for (std::size_t i = 0; i < attach_.port.size(); ++i) {
        const double z_m = mission_->GetPayloadZPos(kPortEntry + static_cast<int>(i));
        PlaceAttachment(attach_.port[i], false, offset + _V(-kSillX_m, kSillY_m, z_m), PAYLOAD_PORT_DIR,
                        PAYLOAD_PORT_ROT, PAYLOAD_ATTACH_ID);
    }
    for (std::size_t i = 0; i < attach_.stbd.size(); ++i) {
        const double z_m = mission_->GetPayloadZPos(kStbdEntry + static_cast<int>(i));
        PlaceAttachment(attach_.stbd[i], false, offset + _V(kSillX_m, kSillY_m, z_m), PAYLOAD_STBD_DIR,
                        PAYLOAD_STBD_ROT, PAYLOAD_ATTACH_ID);
    }
    CreateStackAttachments(offset);
}

void Atlantis::CreateStackAttachments(const VECTOR3& offset) {
    if (!attach_.tank) {
        attach_.tank = CreateAttachment(false, offset + ET_ATTACH_POS, kTankDir, kTankRot, TANK_ATTACH_ID);
        for (std::size_t b = 0; b < attach_.srb.size(); ++b)
            attach_.srb[b] = CreateAttachment(false, offset + kSRBPos[b], kSRBDir, kSRBRot, SRB_ATTACH_ID);
    }
    oapiWriteLogV("Attachment count: %d", static_cast<int>(AttachmentCount(false)));
}

void Atlantis::SetODSAttachment(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    // Before the first mesh build a new point would take another point's number; the build places it.
    if (!attach_.docking && !attach_.side[1]) return;
    PlaceAttachment(attach_.docking, false, pos, dir, rot, DOCKING_ATTACH_ID);
}

ATTACHMENTHANDLE Atlantis::GetODSAttachment() const {
    return attach_.docking;
}

VESSEL* Atlantis::VesselOn(ATTACHMENTHANDLE attachment) const {
    OBJHANDLE other = attachment ? GetAttachmentStatus(attachment) : nullptr;
    return other ? oapiGetVesselInterface(other) : nullptr;
}

template <class Test>
VESSEL* Atlantis::LookUpStackPart(std::size_t slot, ATTACHMENTHANDLE point, Test passes) const {
    StackPartLookup& last = stackLookup_[slot];
    OBJHANDLE on = point ? GetAttachmentStatus(point) : nullptr;
    VESSEL* v = on ? oapiGetVesselInterface(on) : nullptr;
    if (point != last.point || on != last.on || v != last.vessel)
        last = {point, on, v, passes(v) ? v : nullptr};
    return last.part;
}

VESSEL* Atlantis::GetSRBVessel(int booster) const {
    const std::size_t slot = booster == 0 ? 0 : 1;
    return LookUpStackPart(slot, GetSRBAttachment(booster), [](VESSEL* v) { return interop::AsBooster(v); });
}

VESSEL* Atlantis::GetTankVessel() const {
    return LookUpStackPart(2, attach_.tank, [](VESSEL* v) { return interop::AsTank(v); });
}

bool Atlantis::AttachChildAndUpdateMass(OBJHANDLE child, ATTACHMENTHANDLE attachment,
                                        ATTACHMENTHANDLE childAttachment) {
    if (!child || !AttachChild(child, attachment, childAttachment)) return false;
    SetEmptyMass(GetEmptyMass() + oapiGetMass(child));
    return true;
}

bool Atlantis::DetachChildAndUpdateMass(ATTACHMENTHANDLE attachment, double velocity_m_s) {
    OBJHANDLE child = attachment ? GetAttachmentStatus(attachment) : nullptr;
    const double childMass = child ? oapiGetMass(child) : 0.0;
    const bool detached = DetachChild(attachment, velocity_m_s);
    if (detached && child) SetEmptyMass(GetEmptyMass() - childMass);
    return detached;
}

void Atlantis::ToggleRMSGrapple() {
    if (!rms_) return;
    // A payload the host deleted counts as none: the key grapples again.
    if (rms_->GetPayload())
        rms_->DetachPayload();
    else
        rms_->Grapple();
}
