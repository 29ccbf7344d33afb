/*
 * Finds a boom among the other vessels and takes or frees it as the retention latches close or
 * open. The pre-step keeps a candidate list fresh and derives the ready lines from it; the latch
 * hooks, called through the base class, then record or drop the payload. An animation built in
 * Realize turns two stored points along with the pedestals, and both the search and the attachment
 * point are computed from them. The post-step passes the moved points on to the host.
 */
#include "systems/StbdMPMSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Atlantis.h"
#include "AtlantisGeometry.h"

namespace {

//! Log texts of the mechanism are cut here.
constexpr std::size_t kLogLength = 255;

bool IsBoomPoint(const char* id) {
    // The null test must come before strlen(id). With the prefix "OS", an id of "os1" matches,
    // while "O" fails the length test.
    const std::size_t n = std::strlen(StbdMPMSystem::BOOM_ATTACH_PREFIX);
    return id && std::strlen(id) >= n && strncasecmp(id, StbdMPMSystem::BOOM_ATTACH_PREFIX, n) == 0;
}

}  // namespace

// The second point is the tip of the direction vector, not a direction. Both points turn as
// positions, so their difference gives the current direction at any rollout.
StbdMPMSystem::StbdMPMSystem(AtlantisSubsystemDirector* director)
    : MPMSystem(director, NAME, MESH_NAME, STBD_MPM_MESH_OFFSET, ATTACH_ID),
      points_{OBSS_ATTACH_POS, OBSS_ATTACH_POS + OBSS_ATTACH_DIR} {}

StbdMPMSystem::~StbdMPMSystem() = default;

VECTOR3 StbdMPMSystem::CapturePointLocal() const {
    return GetVessel()->GetOrbiterCoGOffset() + points_[0] + meshOffset_;
}

void StbdMPMSystem::PopulateOBSSCandidates() {
    candidates_.clear();
    const OBJHANDLE self = GetVessel()->GetHandle();
    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (!h || h == self) continue;
        VESSEL* v = oapiGetVesselInterface(h);
        if (!v) continue;
        for (DWORD a = 0; a < v->AttachmentCount(true); ++a) {
            ATTACHMENTHANDLE point = v->GetAttachmentHandle(true, a);
            if (IsBoomPoint(v->GetAttachmentId(point))) candidates_.push_back({h, point});
        }
    }
    vesselCountAtScan_ = oapiGetVesselCount();
    scanned_ = true;
}

bool StbdMPMSystem::CandidateValid(const Candidate& c) {
    // The handle may outlive its vessel, so it is checked with oapiIsVessel before an interface is
    // requested from it.
    if (!c.vessel || !oapiIsVessel(c.vessel)) return false;
    VESSEL* v = oapiGetVesselInterface(c.vessel);
    if (!v) return false;
    for (DWORD a = 0; a < v->AttachmentCount(true); ++a)
        if (v->GetAttachmentHandle(true, a) == c.attachment) return true;
    return false;
}

bool StbdMPMSystem::DropStaleCandidates() {
    // remove_if only moves the kept entries forward; the list keeps its old length until the erase
    // below.
    const auto stale = std::remove_if(candidates_.begin(), candidates_.end(),
                                      [](const Candidate& c) { return !CandidateValid(c); });
    if (stale == candidates_.end()) return false;
    fw::WriteLog(kLogLength, "(%s) A boom vessel no longer exists; dropped from the search.",
                 GetIdentifier().c_str());
    candidates_.erase(stale, candidates_.end());
    return true;
}

int StbdMPMSystem::FindOBSS() const {
    VESSEL* orbiter = GetVessel();
    VECTOR3 capture_global, captureDir_global;
    orbiter->Local2Global(CapturePointLocal(), capture_global);
    orbiter->GlobalRot(points_[1] - points_[0], captureDir_global);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        // The host may have deleted the vessel since the search gathered it.
        if (!CandidateValid(c)) continue;
        VESSEL* boom = oapiGetVesselInterface(c.vessel);
        VECTOR3 pos, dir, rot, pos_global, dir_global;
        if (!boom->GetAttachmentParams(c.attachment, pos, dir, rot)) continue;
        boom->Local2Global(pos, pos_global);
        const double d = length(pos_global - capture_global);
        fw::WriteDebugLine("%s Dist: %f", boom->GetName(), d);
        // Written as a negated less-than so that a NaN distance is rejected too.
        if (!(d < BOOM_CAPTURE_DISTANCE_m)) continue;
        boom->GlobalRot(dir, dir_global);
        // Rounding can push the dot product just past 1 in magnitude, where acos would return NaN;
        // the clamp prevents that.
        const double angle = std::acos(std::clamp(dotp(dir_global, captureDir_global), -1.0, 1.0));
        fw::WriteDebugLine("Attitude difference: %f", std::fabs(180.0 - angle * DEG));
        // A mated boom points against the capture direction, so the ideal angle is PI. At 177
        // degrees the error is 3 degrees (0.052 rad) and the boom is accepted; at 174 it is 6
        // degrees (0.105 rad) and it is refused. The first match wins, even if a later one is
        // nearer.
        if (std::fabs(PI - angle) < BOOM_CAPTURE_ANGLE_rad) return static_cast<int>(i);
    }
    return -1;
}

bool StbdMPMSystem::IsOBSSReady() const {
    const ATTACHMENTHANDLE own = GetOwnAttachment();
    if (own && GetVessel()->GetAttachmentStatus(own)) return true;
    return FindOBSS() != -1;
}

bool StbdMPMSystem::AttachOBSS() {
    if (GetPayload()) return false;
    const int i = FindOBSS();
    if (i < 0) return false;
    // The index holds only until the list is next gathered or pruned, so it is used at once and
    // not stored.
    const Candidate& c = candidates_[static_cast<std::size_t>(i)];
    return AttachPayload(oapiGetVesselInterface(c.vessel), c.attachment);
}

void StbdMPMSystem::CreateAttachment() {
    if (GetOwnAttachment()) return;
    // The first false makes this a point that carries a child, the counterpart of the to-parent
    // points the search lists.
    SetOwnAttachment(GetVessel()->VESSEL::CreateAttachment(false, CapturePointLocal(), OBSS_ATTACH_DIR,
                                                           OBSS_ATTACH_ROT, ATTACH_ID, false));
}

void StbdMPMSystem::OnMRLLatched() {
    if (!GetPayload()) AttachOBSS();
}

void StbdMPMSystem::OnMRLReleased() {
    if (GetPayload()) DetachPayload();
}

void StbdMPMSystem::Realize() {
    // A boom the scenario hangs on the point arrives latched; the base shows the MRL state it realizes.
    const ATTACHMENTHANDLE own = GetOwnAttachment();
    if (own && GetVessel()->GetAttachmentStatus(own)) mrl_.Set(AnimState::CLOSED, 0.0);
    MPMSystem::Realize();

    Atlantis* sts = GetVessel();
    anim_rollout_ = sts->CreateAnimation(1.0);
    auto* rollout = new MGROUP_ROTATE(meshIndex_, rolloutGroups_.data(),
                                      static_cast<UINT>(rolloutGroups_.size()), STBD_MPM_ROLLOUT_PIVOT,
                                      STBD_MPM_ROLLOUT_AXIS, static_cast<float>(ROLLOUT_SWEEP_deg * RAD));
    const ANIMATIONCOMPONENT_HANDLE parent =
        sts->AddManagedAnimationComponent(anim_rollout_, 0.0, 1.0, rollout);
    auto* carried =
        new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(points_.data()), static_cast<UINT>(points_.size()),
                          STBD_MPM_POINTS_REF, STBD_MPM_ROLLOUT_AXIS, 0.0f);
    // This component has no rotation of its own (0.0f); as a child of the pedestal component it
    // inherits that turn. The host writes the results into points_, so the array must stay in
    // place while the animation exists.
    sts->AddManagedAnimationComponent(anim_rollout_, 0.0, 1.0, carried, parent);
    // The animation was created at 1, the deployed pose of the mesh. A position of 0.5 therefore
    // shows half the sweep, 15.68 degrees.
    sts->SetAnimation(anim_rollout_, rollout_.pos);
}

// A deletion and a creation between two steps leave the vessel count unchanged; the stale check
// catches that case and triggers a new search.
void StbdMPMSystem::OnPreStep(double simT, double simDT, double mjd) {
    // Gathered again when vessels come or go, and when a gathered boom has gone.
    if (!scanned_ || oapiGetVesselCount() != vesselCountAtScan_ || DropStaleCandidates())
        PopulateOBSSCandidates();
    const bool ready = IsOBSSReady();
    for (auto& line : mrlReady_) line.SetLine(ready);
    MPMSystem::OnPreStep(simT, simDT, mjd);
}

void StbdMPMSystem::OnPostStep(double, double, double) {
    // Without an attachment point the moved flag stays set, so the update is made up once the
    // point exists.
    if (!rolloutMoved_ || !GetOwnAttachment()) return;
    GetVessel()->VESSEL::SetAttachmentParams(GetOwnAttachment(), CapturePointLocal(), points_[1] - points_[0],
                                             OBSS_ATTACH_ROT);
    rolloutMoved_ = false;
}
