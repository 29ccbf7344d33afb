/*
 * Drives a payload-bay mechanism with two independent motions, a rollout and a set of retention
 * latches, on top of the payload holding it inherits from LatchSystem. Realize adds the mesh,
 * connects the ports and puts the current state on the output lines. From then on each pre-step
 * runs the base class first, then moves whichever motion has its command set and changes the lines
 * only when an end position is left or reached. Subclasses join in through the latch hooks, the
 * rollout animation they create and the rolloutMoved_ flag.
 */
#include "systems/MPMSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "OrbiterWiring.h"

namespace {

constexpr std::size_t kLogLength = 255;

//! The mechanism's two bundles from the wiring catalogue; false for a name it does not list.
bool MPMBundles(const std::string& name, discsignals::BundleSpec& rollout, discsignals::BundleSpec& mrl) {
    // The match is on the subsystem's identifier, so a mechanism must be created under the exact
    // wiring name. On false both specs are left untouched.
    if (name == wiring::kRMS.name) {
        rollout = wiring::kRMS;
        mrl = wiring::kRMSMRL;
        return true;
    }
    if (name == wiring::kStbdMPM.name) {
        rollout = wiring::kStbdMPM;
        mrl = wiring::kStbdMPMMRL;
        return true;
    }
    return false;
}

}  // namespace

MPMSystem::MPMSystem(AtlantisSubsystemDirector* director, const std::string& name,
                     const std::string& meshName, const VECTOR3& meshOffset, const std::string& attachmentID)
    : LatchSystem(director, name, attachmentID), meshOffset_(meshOffset) {
    // A global mesh belongs to the host and is shared between instances, which is why the
    // destructor frees nothing.
    hMesh_ = oapiLoadMeshGlobal(meshName.c_str());
    // Without scenario lines the mechanism therefore starts deployed with its latches released.
    rollout_.Set(AnimState::OPEN, 1.0);
    mrl_.Set(AnimState::OPEN, 1.0);
}

MPMSystem::~MPMSystem() = default;

void MPMSystem::CheckDoubleAttach(VESSEL* vessel, bool attached) {
    if (!vessel) return;
    const OBJHANDLE h = vessel->GetHandle();
    const VESSEL* held = GetPayload();
    // Handles are compared, and the own point is asked too, because a vessel can hang there
    // without being recorded.
    const bool holds = (held && held->GetHandle() == h) ||
                       (GetOwnAttachment() && GetVessel()->GetAttachmentStatus(GetOwnAttachment()) == h);
    if (holds) payloadAttachedElsewhere_ = attached;
}

void MPMSystem::AddMPMMesh() {
    const VECTOR3 ofs = meshOffset_ + GetVessel()->GetOrbiterCoGOffset();
    if (meshIndex_ == static_cast<UINT>(-1)) {
        meshIndex_ = GetVessel()->AddMesh(hMesh_, &ofs);
        GetVessel()->SetMeshVisibilityMode(meshIndex_, MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS);
    } else {
        // A stack change moved the orbiter offset: the mesh follows.
        VECTOR3 current;
        // ShiftMesh is relative, so only the difference is applied: a mesh at z = 1.0 m that
        // belongs at 1.5 m moves by 0.5 m, and a repeated call moves it by zero.
        if (GetVessel()->GetMeshOffset(meshIndex_, current))
            GetVessel()->ShiftMesh(meshIndex_, ofs - current);
    }
}

void MPMSystem::SetMRLIndications() {
    for (unsigned short i = 0; i < MRL_COUNT; ++i) {
        // In mid-travel the latches are neither open nor closed, so both sets of lines are off.
        mrlReleased_[i].SetLine(mrl_.Open());
        mrlLatched_[i].SetLine(mrl_.Closed());
    }
    mrlReleasedSummary_.SetLine(mrl_.Open());
    mrlLatchedSummary_.SetLine(mrl_.Closed());
}

void MPMSystem::SetRolloutIndications() {
    deployed_.SetLine(rollout_.Open());
    stowed_.SetLine(rollout_.Closed());
}

void MPMSystem::Realize() {
    // Done before the bundle lookup, so a mechanism without wiring still gets its mesh.
    AddMPMMesh();
    discsignals::BundleSpec rollout{}, mrl{};
    if (!MPMBundles(GetIdentifier(), rollout, mrl)) {
        fw::WriteLog(kLogLength,
                     "(%s) No bundles for this mechanism in the wiring; its ports stay unconnected.",
                     GetIdentifier().c_str());
        return;
    }
    auto& bm = *GetBundleManager();
    discsignals::ConnectPorts(bm, {{mrl, MRL_RELEASE, mrlRelease_},
                                   {mrl, MRL_LATCH, mrlLatch_},
                                   {mrl, MRL_RELEASED_SUMMARY, mrlReleasedSummary_},
                                   {mrl, MRL_LATCHED_SUMMARY, mrlLatchedSummary_}});
    for (unsigned short i = 0; i < MRL_COUNT; ++i)
        discsignals::ConnectPorts(bm, {{mrl, static_cast<unsigned short>(MRL_RELEASED + i), mrlReleased_[i]},
                                       {mrl, static_cast<unsigned short>(MRL_READY + i), mrlReady_[i]},
                                       {mrl, static_cast<unsigned short>(MRL_LATCHED + i), mrlLatched_[i]}});
    SetMRLIndications();
    discsignals::ConnectPorts(bm, {{rollout, DEPLOY, deploy_},
                                   {rollout, STOW, stow_},
                                   {rollout, DEPLOYED, deployed_},
                                   {rollout, STOWED, stowed_}});
    SetRolloutIndications();
}

void MPMSystem::OnPreStep(double simT, double simDT, double mjd) {
    LatchSystem::OnPreStep(simT, simDT, mjd);
    // Written as a negation so that a NaN step also returns; the division below then always yields
    // a positive fraction.
    if (!(simDT > 0.0)) return;

    const double rolloutStep = simDT / ROLLOUT_STROKE_s;
    // Travel needs the command held: once it drops, the rollout stops where it is and keeps its
    // action. A 3.4-s step moves it by 0.1 of the stroke.
    if (deploy_.IsSet() && !rollout_.Open()) {
        if (!rollout_.Opening()) {
            rollout_.action = AnimState::OPENING;
            stowed_.ResetLine();
        }
        rollout_.Move(rolloutStep);
        GetVessel()->SetAnimation(anim_rollout_, rollout_.pos);
        rolloutMoved_ = true;
        if (rollout_.Open()) deployed_.SetLine();
    } else if (stow_.IsSet() && !rollout_.Closed()) {
        if (!rollout_.Closing()) {
            rollout_.action = AnimState::CLOSING;
            deployed_.ResetLine();
        }
        rollout_.Move(rolloutStep);
        GetVessel()->SetAnimation(anim_rollout_, rollout_.pos);
        rolloutMoved_ = true;
        if (rollout_.Closed()) stowed_.SetLine();
    }

    const double mrlStep = simDT / MRL_STROKE_s;
    if (mrlRelease_.IsSet() && !mrl_.Open()) {
        if (!mrl_.Opening()) {
            mrl_.action = AnimState::OPENING;
            // The action has to change first, because the indications are computed from it; this
            // call turns the lines of the end position off.
            SetMRLIndications();
        }
        mrl_.Move(mrlStep);
        if (mrl_.Open()) {
            SetMRLIndications();
            // Runs once per arrival, after the lines are up to date, since an open latch set no
            // longer enters this branch. Loading a scenario does not call it.
            OnMRLReleased();
        }
    } else if (mrlLatch_.IsSet() && !mrl_.Closed()) {
        if (!mrl_.Closing()) {
            mrl_.action = AnimState::CLOSING;
            SetMRLIndications();
        }
        mrl_.Move(mrlStep);
        if (mrl_.Closed()) {
            SetMRLIndications();
            OnMRLLatched();
        }
    }
}

bool MPMSystem::OnParseLine(const char* line) {
    if (!line) return false;
    const std::string rolloutKey = GetIdentifier() + "_ROLLOUT";
    const std::string latchesKey = GetIdentifier() + "_LATCHES";
    if (fw::StartsWithNoCase(line, rolloutKey.c_str())) {
        if (sscan_state(line + rolloutKey.size(), rollout_))
            fw::WriteLog(kLogLength, "%s%s", rolloutKey.c_str(), line);
        else
            fw::WriteLog(kLogLength, "(%s) Bad line \"%s\": rollout kept.", GetIdentifier().c_str(), line);
        // Makes the subclass bring what hangs on the rollout to the loaded position, as no step
        // has moved it.
        rolloutMoved_ = true;
        // A malformed line also counts as handled, because its key belongs to this mechanism.
        return true;
    }
    if (fw::StartsWithNoCase(line, latchesKey.c_str())) {
        if (sscan_state(line + latchesKey.size(), mrl_))
            fw::WriteLog(kLogLength, "%s", latchesKey.c_str());
        else
            fw::WriteLog(kLogLength, "(%s) Bad line \"%s\": latches kept.", GetIdentifier().c_str(), line);
        return true;
    }
    return LatchSystem::OnParseLine(line);
}

void MPMSystem::OnSaveState(FILEHANDLE scn) const {
    WriteScenario_state(scn, (GetIdentifier() + "_ROLLOUT").c_str(), rollout_);
    WriteScenario_state(scn, (GetIdentifier() + "_LATCHES").c_str(), mrl_);
    LatchSystem::OnSaveState(scn);
}

void MPMSystem::OnDetach() {
    // The flag describes the payload just let go and must not carry over to the next one.
    payloadAttachedElsewhere_ = false;
}
