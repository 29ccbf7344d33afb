/*
 * Finds, records, attaches and releases a payload vessel, and on top of that runs a group of
 * latches that triggers this from its command lines. Capture has two stages: AttachPayload only
 * records the vessel and its attachment point, and a later pre-step makes the host attach it once
 * nothing else holds it. The recorded pointers can go stale when a vessel is deleted, so code that
 * uses the payload goes through PayloadExists first. The latch group runs the base pre-step before
 * its own, narrows the search to a periodically refreshed list of near vessels, and caches line
 * addresses that must be read again whenever the wiring changes.
 */
#include "systems/LatchSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Atlantis.h"
#include "OrbiterWiring.h"
#include "systems/RMSSystem.h"
#include "systems/StbdMPMSystem.h"

namespace {

//! Log and debug texts of the latch systems are cut here.
constexpr std::size_t kLogLength = 255;

const char* NameOf(OBJHANDLE h) {
    VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
    return v ? v->GetName() : "?";
}

}  // namespace

// ---- LatchSystem ----

LatchSystem::LatchSystem(AtlantisSubsystemDirector* director, const std::string& name,
                         const std::string& attachmentID)
    : AtlantisSubsystem(director, name), attachmentID_(attachmentID) {}

LatchSystem::~LatchSystem() = default;

// Const because PayloadExists, itself a const query, drops a vanished payload through it.
void LatchSystem::ForgetPayload() const {
    payload_ = nullptr;
    payloadHandle_ = nullptr;
    payloadAttachment_ = nullptr;
}

// The handle is checked before the interface is asked for, and the interface must still be the
// recorded pointer. A failed check clears the record, so the loss is logged once and later calls
// return at the first line.
bool LatchSystem::PayloadExists() const {
    if (!payloadHandle_) return false;
    if (oapiIsVessel(payloadHandle_) && oapiGetVesselInterface(payloadHandle_) == payload_) return true;
    fw::WriteLog(kLogLength, "(%s) The payload vessel no longer exists; dropped.", GetIdentifier().c_str());
    ForgetPayload();
    return false;
}

VESSEL* LatchSystem::GetPayload() const {
    return PayloadExists() ? payload_ : nullptr;
}

// Stricter than PayloadExists: the payload must hang on this system's own attachment point, not
// merely be recorded.
bool LatchSystem::PayloadAttached() const {
    return ownAttachment_ && PayloadExists() &&
           GetVessel()->GetAttachmentStatus(ownAttachment_) == payloadHandle_;
}

// Gives the own attachment's position and direction in global coordinates. On false the outputs
// may be unset, so callers must check the result.
bool LatchSystem::CapturePoint(VECTOR3& point_global, VECTOR3& dir_global) const {
    if (!ownAttachment_) return false;
    VECTOR3 pos, dir, rot;
    if (!GetVessel()->GetAttachmentParams(ownAttachment_, pos, dir, rot)) return false;
    GetVessel()->Local2Global(pos, point_global);
    GetVessel()->GlobalRot(dir, dir_global);
    return true;
}

// Returns the candidate's own attachment point that fits, or null. The cheap distance test against
// the vessel's size comes first, so the points of far vessels are not walked through.
ATTACHMENTHANDLE LatchSystem::CanAttach(OBJHANDLE candidate, const VECTOR3& capturePoint_global,
                                        const VECTOR3& captureDir_global) const {
    if (!candidate || candidate == GetVessel()->GetHandle() || !oapiIsVessel(candidate)) return nullptr;
    VECTOR3 centre;
    oapiGetGlobalPos(candidate, &centre);
    // Written as a negated "greater than" so that a NaN distance is rejected too; the distance
    // test below uses the same form.
    if (!(oapiGetSize(candidate) > length(centre - capturePoint_global))) return nullptr;
    VESSEL* v = oapiGetVesselInterface(candidate);
    if (!v) return nullptr;
    const DWORD count = v->AttachmentCount(true);
    for (DWORD i = 0; i < count; ++i) {
        ATTACHMENTHANDLE a = v->GetAttachmentHandle(true, i);
        const char* id = v->GetAttachmentId(a);
        // Only the prefix is compared: with "XS" as the ID, a point named "XS1" fits as well.
        if (!id || std::strncmp(id, attachmentID_.c_str(), attachmentID_.size()) != 0) continue;
        VECTOR3 pos, dir, rot, pos_global, dir_global;
        if (!v->GetAttachmentParams(a, pos, dir, rot)) continue;
        v->Local2Global(pos, pos_global);
        if (!(length(pos_global - capturePoint_global) < CAPTURE_DISTANCE_m)) continue;
        v->GlobalRot(dir, dir_global);
        // Rounding can push the product slightly past -1 or 1, where acos would return NaN; the
        // clamp prevents that.
        const double cosAngle = std::clamp(dotp(dir_global, captureDir_global), -1.0, 1.0);
        // The two directions must face each other: opposite unit vectors give a product of -1,
        // acos gives PI, and the deviation is 0.
        if (std::fabs(PI - std::acos(cosAngle)) < CAPTURE_ANGLE_rad) return a;
    }
    return nullptr;
}

// Takes the first vessel in the host's order that fits, not the nearest one.
ATTACHMENTHANDLE LatchSystem::FindPayload(VESSEL** vessel) const {
    if (vessel) *vessel = nullptr;
    VECTOR3 point, dir;
    if (!CapturePoint(point, dir)) return nullptr;
    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE candidate = oapiGetVesselByIndex(static_cast<int>(i));
        if (ATTACHMENTHANDLE a = CanAttach(candidate, point, dir)) {
            if (vessel) *vessel = oapiGetVesselInterface(candidate);
            return a;
        }
    }
    return nullptr;
}

// Records the payload without attaching it in the host; OnPreStep does that. The record is
// complete before the mechanisms and OnAttach are told, so both can already query it.
bool LatchSystem::AttachPayload(VESSEL* payload, ATTACHMENTHANDLE payloadAttachment) {
    if (!payload || !payloadAttachment) {
        fw::WriteLog(kLogLength, "(%s) AttachPayload: no payload or no payload point; nothing recorded.",
                     GetIdentifier().c_str());
        return false;
    }
    // A point that belongs to another vessel, or is not one of this payload's parent points, must
    // not get into the record, because it is later passed to the host and saved by index.
    bool isParentPoint = false;
    for (DWORD i = 0; i < payload->AttachmentCount(true) && !isParentPoint; ++i)
        isParentPoint = payload->GetAttachmentHandle(true, i) == payloadAttachment;
    if (!isParentPoint) {
        fw::WriteLog(kLogLength,
                     "(%s) AttachPayload: the point is no parent point of \"%s\"; nothing recorded.",
                     GetIdentifier().c_str(), payload->GetName());
        return false;
    }
    payload_ = payload;
    payloadHandle_ = payload->GetHandle();
    payloadAttachment_ = payloadAttachment;
    TellMechanisms(payload, true);
    OnAttach();
    return true;
}

void LatchSystem::TellMechanisms(VESSEL* payload, bool attached) {
    // The arm and the starboard MPM keep track of a payload another latch system holds as well.
    const Atlantis* sts = GetVessel();
    // Either mechanism may be absent, and this system may itself be one of the two; it must not be
    // told about its own payload.
    for (MPMSystem* mpm :
         {static_cast<MPMSystem*>(sts->GetRMS()), static_cast<MPMSystem*>(sts->GetStbdMPM())})
        if (mpm && mpm != this) mpm->CheckDoubleAttach(payload, attached);
}

bool LatchSystem::DetachPayload() {
    // The mechanisms need the payload pointer, so they are told before the record is cleared.
    if (PayloadExists()) TellMechanisms(payload_, false);
    // Once the record is gone, the next OnPreStep has nothing to attach again.
    ForgetPayload();
    bool ok = true;
    if (ownAttachment_ && GetVessel()->GetAttachmentStatus(ownAttachment_)) {
        ok = GetVessel()->DetachChildAndUpdateMass(ownAttachment_, 0.0);
        if (!ok)
            fw::WriteLog(kLogLength, "(%s) DetachPayload: the host did not release the payload.",
                         GetIdentifier().c_str());
    }
    OnDetach();
    return ok;
}

// Does nothing while a payload is recorded, so several latches closing one after another capture
// only once.
void LatchSystem::LatchPayload() {
    if (PayloadExists()) return;
    VESSEL* v = nullptr;
    ATTACHMENTHANDLE a = FindPayload(&v);
    if (a && v) AttachPayload(v, a);
}

void LatchSystem::ReleasePayload() {
    if (PayloadExists()) DetachPayload();
}

// Free means that no other vessel holds the payload. An occupied own attachment counts as free,
// because the payload's parent point is then in use by this very system.
bool LatchSystem::IsPayloadFree() const {
    if (!PayloadExists()) return true;
    if (ownAttachment_ && GetVessel()->GetAttachmentStatus(ownAttachment_)) return true;
    for (DWORD i = 0; i < payload_->AttachmentCount(true); ++i)
        if (payload_->GetAttachmentStatus(payload_->GetAttachmentHandle(true, i))) return false;
    return true;
}

// An attachment the host has already restored takes precedence over the name and index read from
// the scenario line. Only if the own point is empty is the record looked up and passed to
// AttachPayload.
void LatchSystem::FindScenarioPayload() {
    if (!ownAttachment_) return;
    if (OBJHANDLE child = GetVessel()->GetAttachmentStatus(ownAttachment_)) {
        // The host restored the attachment from the scenario: adopt what hangs there.
        VESSEL* v = oapiGetVesselInterface(child);
        if (!v) return;
        for (DWORD i = 0; i < v->AttachmentCount(true); ++i) {
            ATTACHMENTHANDLE a = v->GetAttachmentHandle(true, i);
            // The matching point on the payload is the one whose status names this vessel.
            if (v->GetAttachmentStatus(a) == GetVessel()->GetHandle()) {
                payload_ = v;
                payloadHandle_ = child;
                payloadAttachment_ = a;
                OnAttach();
                return;
            }
        }
        return;
    }
    // An index of -1 means that no usable payload line was read.
    if (scenarioPayloadIndex_ == -1 || scenarioPayloadName_.empty()) return;
    OBJHANDLE h = oapiGetVesselByName(scenarioPayloadName_.c_str());
    VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
    if (!v) {
        fw::WriteLog(kLogLength, "(%s) Scenario payload \"%s\" not found; no payload.",
                     GetIdentifier().c_str(), scenarioPayloadName_.c_str());
        return;
    }
    // Valid indices run from 0 to the count less one; the sign is tested before the cast to the
    // unsigned DWORD.
    if (scenarioPayloadIndex_ < 0 || static_cast<DWORD>(scenarioPayloadIndex_) >= v->AttachmentCount(true)) {
        fw::WriteLog(kLogLength, "(%s) Scenario payload \"%s\" has no parent point %d; no payload.",
                     GetIdentifier().c_str(), scenarioPayloadName_.c_str(), scenarioPayloadIndex_);
        return;
    }
    AttachPayload(v, v->GetAttachmentHandle(true, static_cast<DWORD>(scenarioPayloadIndex_)));
}

void LatchSystem::OnPreStep(double, double, double) {
    if (firstStep_) {
        FindScenarioPayload();
        // Cleared only after the lookup, because OnAttach, called from within it, asks
        // FirstStep().
        firstStep_ = false;
    }
    // Goes on only with a payload that is recorded but not yet attached. The attempt repeats each
    // step, so a payload still held elsewhere is taken over once it is released.
    if (!PayloadExists() || !ownAttachment_ || GetVessel()->GetAttachmentStatus(ownAttachment_)) return;
    if (!IsPayloadFree()) return;
    if (!GetVessel()->AttachChildAndUpdateMass(payloadHandle_, ownAttachment_, payloadAttachment_))
        fw::WriteDebugLine("%s: cannot attach payload %s", GetIdentifier().c_str(), NameOf(payloadHandle_));
}

bool LatchSystem::OnParseLine(const char* line) {
    if (!line) return false;
    // The trailing blank is part of the key, so a longer key with the same beginning does not
    // match. "LATCH0_ATTACHED_PAYLOAD Box 2" gives the name "Box" and point 2.
    const std::string key = GetIdentifier() + "_ATTACHED_PAYLOAD ";
    if (strncasecmp(line, key.c_str(), key.size()) != 0) return false;
    const char* rest = line + key.size();
    while (*rest == ' ' || *rest == '\t') ++rest;
    const char* blank = std::strpbrk(rest, " \t");
    std::string name = blank ? std::string(rest, blank) : std::string(rest);
    if (name.size() > PAYLOAD_NAME_LENGTH) name.resize(PAYLOAD_NAME_LENGTH);
    char* end = nullptr;
    const long index = blank ? std::strtol(blank, &end, 10) : -1;
    // end is still null when there is no blank, so !blank has to be tested before it. The upper
    // limit keeps the cast to int below from changing the value.
    if (name.empty() || !blank || end == blank || index < 0 || index > std::numeric_limits<int>::max()) {
        fw::WriteLog(kLogLength, "(%s) Bad line \"%s\": no payload name and point index; no payload.",
                     GetIdentifier().c_str(), line);
        // A bad line also wipes an earlier good record, and is still reported as handled.
        scenarioPayloadName_.clear();
        scenarioPayloadIndex_ = -1;
        return true;
    }
    scenarioPayloadName_ = name;
    scenarioPayloadIndex_ = static_cast<int>(index);
    fw::WriteLog(kLogLength, "%s payload: %s %d", GetIdentifier().c_str(), name.c_str(),
                 scenarioPayloadIndex_);
    return true;
}

// Writes the name and point index in the form OnParseLine reads. With no payload, no line is
// written.
void LatchSystem::OnSaveState(FILEHANDLE scn) const {
    const std::string key = GetIdentifier() + "_ATTACHED_PAYLOAD";
    std::string value;
    if (PayloadExists() && payloadAttachment_)
        value = std::string(payload_->GetName()) + " " +
                std::to_string(payload_->GetAttachmentIndex(payloadAttachment_));
    else if (firstStep_ && scenarioPayloadIndex_ >= 0 && !scenarioPayloadName_.empty())
        // Saved before the first step looked the scenario's payload up: keep the record as read.
        value = scenarioPayloadName_ + " " + std::to_string(scenarioPayloadIndex_);
    if (!value.empty()) oapiWriteScenario_string(scn, key.c_str(), value.c_str());
}

// ---- ActiveLatchGroup ----

ActiveLatchGroup::ActiveLatchGroup(AtlantisSubsystemDirector* director, int group, const VECTOR3& pos,
                                   const VECTOR3& dir, const VECTOR3& rot)
    : LatchSystem(director, "LATCH" + std::to_string(std::clamp(group, 0, 2)), "XS"),
      group_(std::clamp(group, 0, 2)) {
    SetAttachmentParams(pos, dir, rot);
    // In an AnimState here, 1.0 is fully open and 0.0 fully closed.
    for (AnimState& l : latches_) l.Set(AnimState::OPEN, 1.0);
}

ActiveLatchGroup::~ActiveLatchGroup() = default;

void ActiveLatchGroup::SetAttachmentParams(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot) {
    pos_ = pos;
    dir_ = dir;
    rot_ = rot;
    // Before the attachment exists the values are only stored; CreateAttachment uses them later.
    if (GetOwnAttachment()) CreateAttachment();
}

void ActiveLatchGroup::CreateAttachment() {
    // The offset goes into a local copy, so repeated calls do not add it to pos_ again.
    const VECTOR3 pos = pos_ + GetVessel()->GetOrbiterCoGOffset();
    // The same method creates the point the first time and moves it afterwards, so the handle
    // stays the same. The VESSEL:: qualifier calls the base class versions directly, past any
    // override.
    if (!GetOwnAttachment())
        SetOwnAttachment(
            GetVessel()->VESSEL::CreateAttachment(false, pos, dir_, rot_, AttachmentID().c_str()));
    else
        GetVessel()->VESSEL::SetAttachmentParams(GetOwnAttachment(), pos, dir_, rot_);
}

void ActiveLatchGroup::Realize() {
    const auto g = static_cast<std::size_t>(group_);
    // Each latch owns a block of consecutive lines: latch i starts at i times the lines per latch,
    // and the role (LATCH, RELEASED and so on) is added to that.
    for (unsigned short i = 0; i < LATCH_COUNT; ++i) {
        const auto c = static_cast<unsigned short>(COMMAND_LINES_PER_LATCH * i);
        const auto s = static_cast<unsigned short>(STATE_LINES_PER_LATCH * i);
        discsignals::ConnectPorts(
            *GetBundleManager(),
            {{wiring::kLatchCommands[g], static_cast<unsigned short>(c + LATCH), latchCmd_[i]},
             {wiring::kLatchCommands[g], static_cast<unsigned short>(c + RELEASE), releaseCmd_[i]},
             {wiring::kLatchStates[g], static_cast<unsigned short>(s + LATCHED), latched_[i]},
             {wiring::kLatchStates[g], static_cast<unsigned short>(s + RELEASED), released_[i]},
             {wiring::kLatchStates[g], static_cast<unsigned short>(s + READY), ready_[i]}});
    }
}

bool ActiveLatchGroup::AllLatchesOpen() const {
    return std::all_of(latches_.begin(), latches_.end(), [](const AnimState& l) { return l.Open(); });
}

// Uses the group's own FindPayload, so the answer depends on the last scan of near vessels.
bool ActiveLatchGroup::IsReadyToLatch() const {
    return FindPayload() != nullptr;
}

void ActiveLatchGroup::PopulateNearVessels() {
    nearVessels_.clear();
    VECTOR3 point, dir;
    if (!CapturePoint(point, dir)) return;
    for (DWORD i = 0; i < oapiGetVesselCount(); ++i) {
        OBJHANDLE v = oapiGetVesselByIndex(static_cast<int>(i));
        if (!v || v == GetVessel()->GetHandle()) continue;
        VECTOR3 centre;
        oapiGetGlobalPos(v, &centre);
        // The radius is twice the one CanAttach accepts, so a vessel closing in between two scans
        // is already listed. One of size 10 m is listed within 20 m and considered for capture
        // within 10 m.
        if (2.0 * oapiGetSize(v) > length(centre - point) && HasPayloadPoint(v)) nearVessels_.push_back(v);
    }
}

bool ActiveLatchGroup::HasPayloadPoint(OBJHANDLE candidate) const {
    // Only a vessel with a parent point of the latches' kind can ever be captured; the pad, the platform
    // and the like stay off the list the group searches every frame.
    VESSEL* v = oapiGetVesselInterface(candidate);
    if (v == nullptr) return false;
    for (DWORD i = 0; i < v->AttachmentCount(true); ++i) {
        const char* id = v->GetAttachmentId(v->GetAttachmentHandle(true, i));
        if (id && std::strncmp(id, AttachmentID().c_str(), AttachmentID().size()) == 0) return true;
    }
    return false;
}

ATTACHMENTHANDLE ActiveLatchGroup::FindPayload(VESSEL** vessel) const {
    if (vessel) *vessel = nullptr;
    // Asked every frame; with no candidate near, the capture point is not worth the host's lookups.
    if (nearVessels_.empty()) return nullptr;
    VECTOR3 point, dir;
    if (!CapturePoint(point, dir)) return nullptr;
    for (OBJHANDLE candidate : nearVessels_) {
        // The list can be older than the last deletion of a vessel, so each handle is checked
        // before use.
        if (!oapiIsVessel(candidate)) continue;
        if (ATTACHMENTHANDLE a = CanAttach(candidate, point, dir)) {
            if (vessel) *vessel = oapiGetVesselInterface(candidate);
            return a;
        }
    }
    return nullptr;
}

// Caches the line addresses for the step loop. They hold only as long as the wiring counter keeps
// the value noted here.
void ActiveLatchGroup::ReadLines() {
    for (std::size_t i = 0; i < latches_.size(); ++i)
        lines_[i] = {{latchCmd_[i].LineAddress(), releaseCmd_[i].LineAddress()},
                     {latched_[i].LineAddress(), released_[i].LineAddress(), ready_[i].LineAddress()}};
    wiringSeen_ = discsignals::DiscretePort::WiringChanges();
}

// First lets the base class attach a waiting payload, then moves the latches and drives their end
// lines, refreshes the near list when due, and finally sets the ready lines.
void ActiveLatchGroup::OnPreStep(double simT, double simDT, double mjd) {
    LatchSystem::OnPreStep(simT, simDT, mjd);
    // Whatever the step calls out to may rewire a port: look again after each such call.
    const auto fresh = [this] {
        if (wiringSeen_ != discsignals::DiscretePort::WiringChanges()) ReadLines();
    };
    fresh();
    // The share of a full stroke in this step; Move takes it in the direction given by action.
    const double d = simDT / STROKE_s;
    for (std::size_t i = 0; i < latches_.size(); ++i) {
        AnimState& l = latches_[i];
        if (discsignals::LineIsSet(lines_[i].command[LATCH]) && !l.Closed()) {
            l.action = AnimState::CLOSING;
            l.Move(d);
            if (l.Closed()) {
                // Runs only in the step in which a latch arrives at closed. If no payload is in
                // reach then, this latch does not try again until it has been opened and closed
                // once more.
                LatchPayload();
                fresh();
            }
        } else if (discsignals::LineIsSet(lines_[i].command[RELEASE]) && !l.Open()) {
            l.action = AnimState::OPENING;
            l.Move(d);
            if (l.Open()) {
                fw::WriteDebugLine("%s: released latch %d", GetIdentifier().c_str(), static_cast<int>(i));
                // One latch that is not fully open is enough to hold the payload; the last one to
                // open lets it go.
                if (AllLatchesOpen()) ReleasePayload();
                fresh();
            }
        }
        discsignals::DriveLine(lines_[i].state[LATCHED], l.Closed());
        discsignals::DriveLine(lines_[i].state[RELEASED], l.Open());
    }
    // The second condition covers simulation time jumping back, after which the first would stay
    // false until the old time was passed again.
    if (simT - lastScan_s_ > SCAN_INTERVAL_s || simT - lastScan_s_ < 0.0) {
        PopulateNearVessels();
        lastScan_s_ = simT;
    }
    // Worked out once for the whole group, so all its ready lines carry the same value.
    const bool ready = IsReadyToLatch();
    if (ready) fw::WriteDebugLine("%s: Ready to Latch %f", GetIdentifier().c_str(), oapiRand());
    // The search and the debug output call out, so the addresses are checked once more before the
    // last writes.
    fresh();
    for (const LatchLines& l : lines_) discsignals::DriveLine(l.state[READY], ready);
}

void ActiveLatchGroup::OnAttach() {
    // A payload restored from the scenario whose latch lines say open arrives latched.
    if (FirstStep() && AllLatchesOpen())
        for (AnimState& l : latches_) l.Set(AnimState::CLOSED, 0.0);
    fw::WriteLog(kLogLength, "%s latched", GetIdentifier().c_str());
}

void ActiveLatchGroup::OnDetach() {
    fw::WriteLog(kLogLength, "%s released", GetIdentifier().c_str());
}

bool ActiveLatchGroup::OnParseLine(const char* line) {
    // The base class gets the line first, for the payload record; only lines it refuses are tried
    // as latch states.
    if (LatchSystem::OnParseLine(line)) return true;
    constexpr const char* kKey = "LATCH_STATE";
    constexpr std::size_t kKeyLength = 11;
    if (!line || strncasecmp(line, kKey, kKeyLength) != 0) return false;
    // The eleven characters before it matched, so this index is at worst the terminating zero,
    // which the range test refuses.
    const char digit = line[kKeyLength];
    if (digit < '1' || digit > '0' + LATCH_COUNT) return false;
    // Keys count from 1 and the array from 0: "LATCH_STATE2" sets latches_[1].
    AnimState& l = latches_[static_cast<std::size_t>(digit - '1')];
    if (!sscan_state(line + kKeyLength + 1, l))
        fw::WriteLog(kLogLength, "(%s) Bad line \"%s\": latch state kept.", GetIdentifier().c_str(), line);
    return true;
}

void ActiveLatchGroup::OnSaveState(FILEHANDLE scn) const {
    LatchSystem::OnSaveState(scn);
    for (std::size_t i = 0; i < latches_.size(); ++i) {
        // The number is i + 1, matching the digit OnParseLine expects.
        const std::string key = "LATCH_STATE" + std::to_string(i + 1);
        WriteScenario_state(scn, key.c_str(), latches_[i]);
    }
}
