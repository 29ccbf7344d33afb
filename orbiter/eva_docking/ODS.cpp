/*
 * Drives the docking ring from panel buttons and catches a nearby vessel on it. Each step takes
 * the orbiter's axes, scans for a target and tries a capture, then handles power and, while
 * powered, the other buttons, the ring's motion and the indication lines. The ring animation
 * shifts ringPoints_ together with the mesh, and both the attachment point and the target distance
 * are read from there, so DefineAnimations has to run before a moving ring can carry anything.
 */
#include "eva_docking/ODS.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <orvex/vessel_roster.h>

#include <strings.h>

#include <iterator>

#include "Atlantis.h"
#include "OrbiterWiring.h"

namespace eva_docking {

namespace {

constexpr double kDeg = PI / 180.0;
const VECTOR3 kDockingPointOffset{0.0, 2.3729, 10.1529};  //!< stowed docking point, from the orbiter offset
const VECTOR3 kDirection{0.0, 1.0, 0.0};
const VECTOR3 kRotation{0.0, 0.0, 1.0};

// Mesh groups of the docking-system mesh.
UINT kRingGroup[] = {18};
// The group arrays are static and writable because the transforms take plain UINT pointers to them
// and still need them after DefineAnimations returns.
UINT kRodScaleGroups[] = {23, 22, 21};

//! One guide-rod leg: an upper group riding with the ring and a lower group turning about the same
//! axis (their mesh groups in kLegGroups, upper then lower); references relative to the orbiter offset.
struct GuideRodLeg {
    VECTOR3 axis, upperRef, lowerRef;
};
UINT kLegGroups[6][2] = {{26, 24}, {27, 25}, {30, 28}, {31, 29}, {34, 32}, {35, 33}};
const GuideRodLeg kLegs[6] = {
    {{-0.866, 0, 0.5}, {-0.569, 1.662, 0.197}, {-0.668, 1.372, 0.02}},
    {{0.866, 0, -0.5}, {-0.452, 1.662, 0.396}, {-0.353, 1.372, 0.568}},
    {{0.866, 0, 0.5}, {0.452, 1.662, 0.396}, {0.353, 1.372, 0.568}},
    {{-0.866, 0, -0.5}, {0.569, 1.662, 0.197}, {0.668, 1.372, 0.02}},
    {{0, 0, -1}, {0.117, 1.662, 0}, {0.315, 1.372, 0}},
    {{0, 0, 1}, {-0.117, 1.662, 0}, {-0.315, 1.372, 0}},
};

bool StartsWithAPAS(const char* id) {
    return id != nullptr && strncasecmp(id, "APAS", 4) == 0;
}

void SetOrReset(discsignals::DiscOutPort& port, bool value) {
    if (value)
        port.SetLine();
    else
        port.ResetLine();
}

}  // namespace

ODS::ODS(AtlantisSubsystemDirector* director) : ExtAirlock(director, "ODS") {
    ring_.Set(AnimState::STOPPED, 0.0);
    ringPoints_[0] = kDockingPointOffset;
    ringPoints_[1] = kDockingPointOffset + kDirection;
    ringPoints_[2] = kDockingPointOffset + kRotation;
}

ODS::~ODS() = default;

// Puts the moving parts under one animation whose state is the ring position. A second call
// returns at once, since it would add the same components again and shift the parts twice.
void ODS::DefineAnimations(UINT, UINT dockingSystemMesh, const VECTOR3& o) {
    if (!ringTransforms_.empty()) return;
    Atlantis* v = GetVessel();
    ringPoints_[0] = o + kDockingPointOffset;
    ringPoints_[1] = ringPoints_[0] + kDirection;
    ringPoints_[2] = ringPoints_[0] + kRotation;

    // ringTransforms_ owns the transforms, which must outlive this call because the animation goes
    // on using them by pointer.
    auto add = [&](double s0, double s1, MGROUP_TRANSFORM* t, ANIMATIONCOMPONENT_HANDLE parent = nullptr) {
        ringTransforms_.emplace_back(t);
        return v->AddAnimationComponent(ringAnimation_, s0, s1, t, parent);
    };
    ringAnimation_ = v->CreateAnimation(0.0);
    const VECTOR3 ringShift{0.0, RING_TRAVEL_m, 0.0};
    ANIMATIONCOMPONENT_HANDLE ring =
        add(0.05, 1.0, new MGROUP_TRANSLATE(dockingSystemMesh, kRingGroup, 1, ringShift));
    // The animation moves these three points in place, so ringPoints_ must keep its address. The
    // first 0.05 of the stroke leaves them still: at 0.7361 they have risen (0.7361 - 0.05) / 0.95
    // * 0.45 = 0.325 m.
    add(0.05, 1.0, new MGROUP_TRANSLATE(LOCALVERTEXLIST, MAKEGROUPARRAY(ringPoints_.data()), 3, ringShift));
    // Stretching by 1.9 about a height of 1.0 m lifts a vertex at 1.5 m to 1.95 m, the same 0.45 m
    // as the ring travels.
    add(0.05, 1.0, new MGROUP_SCALE(dockingSystemMesh, kRodScaleGroups, 3, o + _V(0.0, 1.0, 0.0), _V(1.0, 1.9, 1.0)));
    for (std::size_t i = 0; i < std::size(kLegs); ++i) {
        const GuideRodLeg& leg = kLegs[i];
        // With the ring as parent, the upper group gets the ring's shift on top of its own 22
        // degree turn.
        add(0.0, 0.95,
            new MGROUP_ROTATE(dockingSystemMesh, &kLegGroups[i][0], 1, o + leg.upperRef, leg.axis,
                              static_cast<float>(22.0 * kDeg)),
            ring);
        // The lower group has no parent and turns in two stages, 13 degrees over the first half of
        // the stroke and 3 over the second; at 0.25 it has turned 6.5.
        add(0.0, 0.5,
            new MGROUP_ROTATE(dockingSystemMesh, &kLegGroups[i][1], 1, o + leg.lowerRef, leg.axis,
                              static_cast<float>(13.0 * kDeg)));
        add(0.5, 1.0,
            new MGROUP_ROTATE(dockingSystemMesh, &kLegGroups[i][1], 1, o + leg.lowerRef, leg.axis,
                              static_cast<float>(3.0 * kDeg)));
    }
}

void ODS::Realize() {
    oapiWriteLog("(orvex)Realize ODS...");
    discsignals::DiscreteBundleManager& bundles = *GetBundleManager();
    for (unsigned short i = 0; i < COMMANDS; ++i)
        discsignals::ConnectPorts(bundles, {{wiring::kPanelA8A3ToDSCUA, i, commands_[i]}});
    for (unsigned short i = 0; i < INDICATIONS_A; ++i)
        discsignals::ConnectPorts(bundles, {{wiring::kDSCUToPanelA8A3A, i, indicationsA_[i]}});
    discsignals::ConnectPorts(bundles, {{wiring::kDSCUToPanelA8A3B, B_RING_FORWARD, ringForward_},
                                        {wiring::kDSCUToPanelA8A3B, B_HOOKS_1_CLOSED, hooks1Closed_},
                                        {wiring::kDSCUToPanelA8A3B, B_HOOKS_2_CLOSED, hooks2Closed_},
                                        {wiring::kDSCUToPanelA8A3B, B_LATCHES_OPEN, latchesOpen_},
                                        {wiring::kDSCUToPanelA8A3B, B_RING_FINAL_POSITION, ringFinal_}});
    // A loaded ring shows where it is; the docking point follows when the ring next moves.
    if (!ringTransforms_.empty()) GetVessel()->SetAnimation(ringAnimation_, ring_.pos);
}

void ODS::OnPreStep(double, double simDT, double) {
    Atlantis* v = GetVessel();
    // TestTarget projects the relative velocity on these axes, so they must be fresh before the
    // scan.
    v->GlobalRot(_V(1.0, 0.0, 0.0), orbiterAxes_[0]);
    v->GlobalRot(_V(0.0, 1.0, 0.0), orbiterAxes_[1]);
    v->GlobalRot(_V(0.0, 0.0, 1.0), orbiterAxes_[2]);
    // Runs ahead of the power buttons, so a capture goes by the power state and ring position that
    // the previous step left.
    if (ScanForTarget()) CaptureTarget();

    if (commands_[POWER_ON].IsSet()) {
        powered_ = true;
        circuitProtectionOff_ = false;
    }
    // Tested after POWER_ON, so with both held the unit ends up unpowered. A moving ring then
    // halts where it is but keeps its action.
    if (commands_[POWER_OFF].IsSet()) powered_ = false;
    if (!powered_) {
        ResetIndications();
        return;
    }

    indicationsA_[A_POWER_ON].SetLine();
    indicationsA_[A_RING_ALIGNED].SetLine();
    if (commands_[APDS_CIRC_PROT_OFF].IsSet()) circuitProtectionOff_ = true;
    if (commands_[FIXER_OFF].IsSet()) fixersOn_ = false;
    SetOrReset(indicationsA_[A_CIRC_PROT_OFF], circuitProtectionOff_);
    // Driven before the ring commands, so fixers that such a command switches on change this line
    // one step later.
    SetOrReset(indicationsA_[A_FIXERS_OFF], !fixersOn_);
    if (commands_[RING_OUT].IsSet() && circuitProtectionOff_) {
        ring_.action = AnimState::OPENING;
        // Chosen anew on each step the button is held. A last press at 0.70 gives mode 0 and a
        // stop at the initial position; one at 0.73 gives mode 1 and a run to 1.0.
        extensionMode_ = ring_.pos >= RING_INITIAL_LOW ? 1 : 0;
        fixersOn_ = true;
    }
    if (commands_[RING_IN].IsSet() && circuitProtectionOff_) {
        ring_.action = AnimState::CLOSING;
        extensionMode_ = 2;
        fixersOn_ = true;
    }
    MoveRing(simDT);
    DriveIndications();
}

void ODS::MoveRing(double simDT) {
    if (!ring_.Moving()) return;
    ring_.Move(simDT * RING_RATE);
    // The position is not pulled back to the stop, so it may end up to one step beyond. The
    // initial position line stays lit up to 0.7493, which leaves 0.0132 of stroke, or about 3.3 s
    // of travel, for that.
    if ((ring_.pos >= RING_INITIAL_STOP && extensionMode_ == 0) || (ring_.pos >= 1.0 && extensionMode_ == 1))
        ring_.action = AnimState::STOPPED;
    Atlantis* v = GetVessel();
    if (!ringTransforms_.empty()) v->SetAnimation(ringAnimation_, ring_.pos);
    // Must follow SetAnimation, which moves the points. All three shift alike, so the differences
    // remain the unit direction and rotation vectors.
    v->SetODSAttachment(ringPoints_[0], ringPoints_[1] - ringPoints_[0], ringPoints_[2] - ringPoints_[0]);
}

void ODS::DriveIndications() {
    const double s = ring_.pos;
    // The ring only starts to rise at 0.05, so this line goes dark after about 6 mm of travel.
    // From there up to 0.7229 no position line is lit.
    SetOrReset(ringFinal_, s < RING_FINAL_LIMIT);
    SetOrReset(indicationsA_[A_RING_INITIAL_POSITION], s >= RING_INITIAL_LOW && s < RING_INITIAL_HIGH);
    SetOrReset(ringForward_, s >= RING_FORWARD_LIMIT);
    SetOrReset(indicationsA_[A_LATCHES_CLOSED], kLatchesClosed);
    SetOrReset(latchesOpen_, kLatchesOpen);
    SetOrReset(indicationsA_[A_HOOKS_1_OPEN], kHooks1Open);
    SetOrReset(indicationsA_[A_HOOKS_2_OPEN], kHooks2Open);
    SetOrReset(hooks1Closed_, kHooks1Closed);
    SetOrReset(hooks2Closed_, kHooks2Closed);
}

void ODS::ResetIndications() {
    for (discsignals::DiscOutPort& p : indicationsA_) p.ResetLine();
    for (discsignals::DiscOutPort* p : {&ringForward_, &hooks1Closed_, &hooks2Closed_, &latchesOpen_, &ringFinal_})
        p->ResetLine();
}

void ODS::RefreshCandidates() {
    const unsigned long long stamp = orvexVesselRosterStamp();
    if (stamp == rosterStamp_) return;
    rosterStamp_ = stamp;
    // A handle the host no longer has may come back as a new vessel, which must be looked at afresh.
    std::erase_if(classified_, [](OBJHANDLE h) { return !oapiIsVessel(h); });
    std::erase_if(withoutAPAS_, [](OBJHANDLE h) { return !oapiIsVessel(h); });
    if (target_.vessel != nullptr && !oapiIsVessel(target_.vessel)) {
        oapiWriteLog("(ODS) The docking target no longer exists: dropped.");
        target_ = DockingTarget{};
    }
    candidates_.clear();
    const OBJHANDLE own = GetVessel()->GetHandle();
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        const OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        VESSEL* candidate = h != nullptr && h != own ? oapiGetVesselInterface(h) : nullptr;
        if (candidate == nullptr) continue;
        // insert reports true only for a handle not seen before, so the attachment ids are read
        // once per vessel and not at every roster change.
        if (classified_.insert(h).second) {
            bool hasAPAS = false;
            for (DWORD a = 0; a < candidate->AttachmentCount(true) && !hasAPAS; ++a)
                hasAPAS = StartsWithAPAS(candidate->GetAttachmentId(candidate->GetAttachmentHandle(true, a)));
            if (!hasAPAS) withoutAPAS_.insert(h);
        }
        if (!withoutAPAS_.contains(h)) candidates_.push_back(h);
    }
}

bool ODS::ScanForTarget() {
    // Classification never changes for a vessel once made, so the vessels worth a position test change
    // only with the roster.
    RefreshCandidates();
    // Only the flag is cleared; the other fields keep the last hit, so they are current only while
    // found is true. The loop has no early exit because a later hit must overwrite an earlier one.
    target_.found = false;
    for (OBJHANDLE h : candidates_)
        if (VESSEL* candidate = oapiGetVesselInterface(h); candidate && TestTarget(candidate)) target_.found = true;
    return target_.found;
}

bool ODS::TestTarget(VESSEL* candidate) {
    Atlantis* v = GetVessel();
    VECTOR3 global, local;
    oapiGetGlobalPos(candidate->GetHandle(), &global);
    v->Global2Local(global, local);
    // This coarse test uses the vessel's origin, not its attachment point, and spares distant
    // vessels the walk through their points.
    if (length(local) > SCAN_RANGE_m || local.y < 0.0) return false;
    for (DWORD a = 0; a < candidate->AttachmentCount(true); ++a) {
        ATTACHMENTHANDLE point = candidate->GetAttachmentHandle(true, a);
        if (!StartsWithAPAS(candidate->GetAttachmentId(point))) continue;
        VECTOR3 pos, dir, rot, pointGlobal, pointLocal;
        candidate->GetAttachmentParams(point, pos, dir, rot);
        candidate->Local2Global(pos, pointGlobal);
        v->Global2Local(pointGlobal, pointLocal);
        const VECTOR3 d = pointLocal - ringPoints_[0];
        if (length(d) > TARGET_RANGE_m) continue;
        VECTOR3 vel;
        v->GetRelativeVel(candidate->GetHandle(), vel);
        target_.vessel = candidate->GetHandle();
        target_.attachment = point;
        target_.relativePos_m = d;
        target_.relativeVel_m_s = _V(dotp(vel, orbiterAxes_[0]), dotp(vel, orbiterAxes_[1]), dotp(vel, orbiterAxes_[2]));
        return true;
    }
    return false;
}

// Relies on target_ having been filled by a successful scan in the same step. If the attach call
// fails, nothing is recorded and a later step tries again.
void ODS::CaptureTarget() {
    Atlantis* v = GetVessel();
    ATTACHMENTHANDLE own = v->GetODSAttachment();
    // The powered ring captures once it is out of its stowed place, on a free point.
    if (!powered_ || own == nullptr || v->GetAttachmentStatus(own) != nullptr || ring_.pos < RING_FINAL_LIMIT)
        return;
    VESSEL* target = oapiGetVesselInterface(target_.vessel);
    if (target == nullptr || target->GetAttachmentStatus(target_.attachment) != nullptr) return;
    // Both limits apply to vector lengths, not to single axes: an offset of 0.1 m on each axis is
    // 0.173 m long and is refused.
    if (length(target_.relativePos_m) > CAPTURE_DISTANCE_m || length(target_.relativeVel_m_s) > CAPTURE_SPEED_m_s)
        return;
    if (v->AttachChildAndUpdateMass(target_.vessel, own, target_.attachment))
        oapiWriteLogV("(ODS) Captured %s on the docking ring.", target->GetName());
}

void ODS::OnSaveState(FILEHANDLE scn) const {
    WriteScenario_state(scn, "RING_STATE", ring_);
}

bool ODS::OnParseKeyValue(const char* key, const char* value) {
    // Compares ten characters only, so a longer key with this beginning matches too. A bad value
    // still returns true, as the key has been dealt with.
    if (key == nullptr || strncasecmp(key, "RING_STATE", 10) != 0) return false;
    // A missing or broken value (or a position off the stroke) keeps the state.
    if (value == nullptr || !sscan_state(value, ring_)) oapiWriteLog("(ODS) Bad RING_STATE: ignored.");
    return true;
}

}  // namespace eva_docking
