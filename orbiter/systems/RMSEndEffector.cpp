// The arm's end effector (snares, carriage, rigidization), shoulder brace, cameras and light.
#include <discsignals/BoundedText.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <cmath>
#include <cstring>

#include "Atlantis.h"
#include "systems/RMSSystem.h"

namespace {

constexpr std::size_t kTextLength = 255;
//! [deg/s] elbow camera pan and tilt, normal and low rate.
constexpr double kCamRate_dps = 12.0, kCamLowRate_dps = 1.2;

// Leaves a mechanism that already rests at an end alone, so its end state is not overwritten with
// STOPPED.
void StopIfMoving(AnimState& s) {
    if (s.Moving()) s.action = AnimState::STOPPED;
}

}  // namespace

// ---- attachment and payload ----

void RMSSystem::CreateAttachment() {
    if (GetOwnAttachment()) return;
    // A position handed to the host needs the centre-of-gravity and mesh offsets. The direction
    // and rotation below are differences of two points, where those offsets would cancel out.
    const VECTOR3 pos = eePoints_[EE_TIP] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_;
    SetOwnAttachment(GetVessel()->VESSEL::CreateAttachment(false, pos, eePoints_[EE_DIR] - eePoints_[EE_TIP],
                                                           eePoints_[EE_ROT] - eePoints_[EE_TIP],
                                                           AttachmentID().c_str(), true));
}

// EndEffectorStep calls this when the snares finish closing. With no payload found the result is
// null and nothing is attached; the snares then stay closed on nothing.
OBJHANDLE RMSSystem::Grapple() {
    VESSEL* v = nullptr;
    ATTACHMENTHANDLE a = FindPayload(&v);
    if (!a || !v) return nullptr;
    AttachPayload(v, a);
    return v->GetHandle();
}

void RMSSystem::OnAttach() {
    eeCaptured_.SetLine();
}

void RMSSystem::OnDetach() {
    // Clears the held-elsewhere flag too: left set after a hand-over, it would keep the arm from
    // moving the next time it holds a payload.
    MPMSystem::OnDetach();
    eeCaptured_.ResetLine();
}

// ---- end effector ----

void RMSSystem::AutoGrappleSequence() {
    // Starts the first stage that is not finished, in the order snares, carriage, rigidization.
    // EndEffectorStep calls it again when a stage reaches its end, and that call starts the next
    // one. Later stages still moving from an interrupted release are halted.
    if (!captureSequence_) return;
    if (!grapple_.Closed()) {
        grapple_.action = AnimState::CLOSING;
        StopIfMoving(extend_);
        StopIfMoving(rigidize_);
        fw::WriteDebugLine("Grappling");
    } else if (!extend_.Closed()) {
        extend_.action = AnimState::CLOSING;
        StopIfMoving(rigidize_);
    } else if (rigidize_.Closed()) {
        captureSequence_ = false;
    } else {
        rigidize_.action = AnimState::CLOSING;
    }
}

// The mirror of the capture: rigidization is undone first, then the snares open, and the carriage
// extends last. A payload is let go in the second stage, when the snares start to move.
void RMSSystem::AutoReleaseSequence() {
    if (!releaseSequence_) return;
    if (!rigidize_.Open()) {
        rigidize_.action = AnimState::OPENING;
        StopIfMoving(grapple_);
        StopIfMoving(extend_);
    } else if (!grapple_.Open()) {
        grapple_.action = AnimState::OPENING;
        StopIfMoving(extend_);
    } else if (extend_.Open()) {
        releaseSequence_ = false;
    } else {
        extend_.action = AnimState::OPENING;
    }
}

void RMSSystem::EndEffectorStep(double simDT) {
    const bool autoMode = eeAuto_.IsSet();
    // With neither mode line set the mechanisms freeze where they are and a held payload stays
    // attached. Going back to auto does not resume a stopped sequence by itself; it takes the
    // capture or release line to start a stage again.
    if (!autoMode && !eeManual_.IsSet()) {
        StopIfMoving(grapple_);
        StopIfMoving(extend_);
        StopIfMoving(rigidize_);
        return;
    }
    if (grapple_.Moving()) {
        grapple_.Move(simDT / GRAPPLE_STROKE_s);
        if (grapple_.Closed()) {
            // Grapples when the attachment point is free. The null test comes first, so the status
            // is not asked for a missing handle.
            if (!GetOwnAttachment() || !GetVessel()->GetAttachmentStatus(GetOwnAttachment())) Grapple();
            eeClosed_.SetLine();
            if (autoMode) AutoGrappleSequence();
        } else if (grapple_.Open()) {
            eeOpen_.SetLine();
            if (autoMode) AutoReleaseSequence();
        } else {
            // The snares let go at their first movement.
            if (GetPayload()) DetachPayload();
            eeClosed_.ResetLine();
            eeOpen_.ResetLine();
        }
    }
    // In auto mode the block above may have just started the carriage, which then moves in this
    // same step. The order of the three blocks lets a capture run on without an idle step between
    // stages.
    if (extend_.Moving()) {
        extend_.Move(simDT / EXTEND_STROKE_s);
        if (extend_.Open()) {
            eeExtended_.SetLine();
            if (autoMode) AutoReleaseSequence();
        } else if (extend_.Closed()) {
            if (autoMode)
                AutoGrappleSequence();
            else
                eeExtended_.ResetLine();
        } else {
            eeExtended_.ResetLine();
        }
    }
    if (rigidize_.Moving()) {
        rigidize_.Move(simDT / RIGIDIZE_STROKE_s);
        if (rigidize_.Open()) {
            eeDerigidized_.SetLine();
            if (autoMode) AutoReleaseSequence();
        } else if (rigidize_.Closed()) {
            eeRigidized_.SetLine();
            if (autoMode) AutoGrappleSequence();
        } else {
            eeRigidized_.ResetLine();
            eeDerigidized_.ResetLine();
        }
    }
    // Commands are read after the movement, so a mechanism started here first moves in the next
    // step. In auto mode a short pulse is enough, as nothing here stops the sequence when the line
    // drops. Capture wins when both lines are set.
    if (autoMode) {
        if (eeCapture_.IsSet()) {
            captureSequence_ = true;
            releaseSequence_ = false;
            AutoGrappleSequence();
        } else if (eeRelease_.IsSet()) {
            releaseSequence_ = true;
            captureSequence_ = false;
            AutoReleaseSequence();
        }
        return;
    }
    // Manual: a command already at its end starts nothing.
    if (eeCapture_.IsSet()) {
        if (!grapple_.Closed()) grapple_.action = AnimState::CLOSING;
    } else if (eeRelease_.IsSet()) {
        if (!grapple_.Open()) grapple_.action = AnimState::OPENING;
    } else {
        StopIfMoving(grapple_);
    }
    if (eeRigidize_.IsSet()) {
        // The rigidize line pulls the carriage in first and starts the rigidization once the
        // carriage reads closed; the derigidize line runs the two backwards. Unlike in auto mode,
        // the motion stops when the line drops.
        if (!extend_.Closed())
            extend_.action = AnimState::CLOSING;
        else if (!rigidize_.Closed())
            rigidize_.action = AnimState::CLOSING;
    } else if (eeDerigidize_.IsSet()) {
        if (!rigidize_.Open())
            rigidize_.action = AnimState::OPENING;
        else if (!extend_.Open())
            extend_.action = AnimState::OPENING;
    } else {
        StopIfMoving(extend_);
        StopIfMoving(rigidize_);
    }
}

void RMSSystem::BraceStep(double simDT) {
    // The brace runs down towards 0 and this step has no way back up. The negated comparison also
    // turns away a NaN.
    if (!braceRelease_.IsSet() || !(shoulderBrace_ > 0.0)) return;
    shoulderBrace_ = std::max(0.0, shoulderBrace_ - simDT / BRACE_STROKE_s);
    // The same bound is tested in ArmCanMove, so the read-out and the permission to leave the
    // stowed pose agree.
    if (shoulderBrace_ <= BRACED_ABOVE) braceReleased_.SetLine();
}

void RMSSystem::ElbowCameraStep(double simDT) {
    // At 12 deg/s a step of 0.05 s moves the camera by 0.6 degrees, at the low rate by 0.06. Minus
    // wins when both lines of an axis are set.
    const double rate = camLowRate_.IsSet() ? kCamLowRate_dps : kCamRate_dps;
    const double pan = camPan_, tilt = camTilt_;
    if (camPanMinus_.IsSet())
        camPan_ = std::max(-ELBOW_CAM_LIMIT_deg, camPan_ - rate * simDT);
    else if (camPanPlus_.IsSet())
        camPan_ = std::min(ELBOW_CAM_LIMIT_deg, camPan_ + rate * simDT);
    if (camTiltMinus_.IsSet())
        camTilt_ = std::max(-ELBOW_CAM_LIMIT_deg, camTilt_ - rate * simDT);
    else if (camTiltPlus_.IsSet())
        camTilt_ = std::min(ELBOW_CAM_LIMIT_deg, camTilt_ + rate * simDT);
    // Held against a limit the angle no longer changes, so no animation update is asked for.
    if (camPan_ != pan || camTilt_ != tilt) camChanged_ = true;
}

// EndEffectorStep writes the lines of moving mechanisms, so a state at rest, such as a loaded one,
// would not show without this full write.
void RMSSystem::SetEELines() {
    eeCaptured_.SetLine(GetPayload() != nullptr);
    eeExtended_.SetLine(extend_.Open());
    eeOpen_.SetLine(grapple_.Open());
    eeClosed_.SetLine(grapple_.Closed());
    eeRigidized_.SetLine(rigidize_.Closed());
    eeDerigidized_.SetLine(rigidize_.Open());
    braceReleased_.SetLine(shoulderBrace_ <= BRACED_ABOVE);
}

// ---- light ----

void RMSSystem::RealizeEndEffector() {
    if (!eeLight_) {
        // The beacon keeps pointers to beaconPos_ and beaconColour_, so both must live as long as
        // it does, and MoveLight moves it just by writing the member.
        beaconPos_ = eePoints_[EE_LIGHT] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_;
        eeBeacon_.shape = BEACONSHAPE_DIFFUSE;
        eeBeacon_.pos = &beaconPos_;
        eeBeacon_.col = &beaconColour_;
        eeBeacon_.size = 0.1;
        eeBeacon_.falloff = 0.4;
        eeBeacon_.period = 0.0;
        eeBeacon_.duration = 0.0;
        eeBeacon_.tofs = 0.0;
        eeBeacon_.active = false;
        GetVessel()->AddBeacon(&eeBeacon_);
        const COLOUR4 diffuse{1.0f, 1.0f, 0.75f, 0.0f}, specular{0.2f, 0.2f, 0.2f, 0.0f},
            ambient{0.0f, 0.0f, 0.0f, 0.0f};
        // With these factors the falloff 1 / (0.25 + 0.8 d + 0.001 d^2) is about 0.95 at 1 m and
        // 0.12 at 10 m. The cone angles are in radians.
        eeLight_ = GetVessel()->AddSpotLight(beaconPos_, eePoints_[EE_DIR] - eePoints_[EE_TIP], 20.0, 0.25,
                                             0.8, 0.001, 80.0 * RAD, 88.0 * RAD, diffuse, specular, ambient);
        if (eeLight_) eeLight_->Activate(false);
    }
    SetEELines();
}

// OnPreStep calls this before it tests the arm selection, so the light follows its line with the
// arm deselected too.
void RMSSystem::SwitchLight() {
    const bool on = eeLightOn_.IsSet();
    if (eeLight_) eeLight_->Activate(on);
    eeBeacon_.active = on;
}

void RMSSystem::MoveLight() {
    // Positions in the vessel frame, as the host places lights.
    beaconPos_ = eePoints_[EE_LIGHT] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_;
    if (!eeLight_) return;
    eeLight_->SetPosition(beaconPos_);
    eeLight_->SetDirection(eePoints_[EE_DIR] - eePoints_[EE_TIP]);
}

// ---- cameras ----

void RMSSystem::SetEECameraView(bool on) {
    if (on) {
        cameraMode_ = 1;
        UpdateEECamera();
    } else if (cameraMode_ == 1) {
        // Switching off gives up this camera's own view; if the elbow camera has taken over in the
        // meantime (mode 2), it stays.
        cameraMode_ = 0;
    }
}

void RMSSystem::SetElbowCameraView(bool on) {
    if (on) {
        cameraMode_ = 2;
        UpdateElbowCamera();
    } else if (cameraMode_ == 2) {
        cameraMode_ = 0;
    }
}

void RMSSystem::UpdateCameraView() const {
    if (cameraMode_ == 1)
        UpdateEECamera();
    else if (cameraMode_ == 2)
        UpdateElbowCamera();
}

void RMSSystem::UpdateEECamera() const {
    if (!oapiCameraInternal()) return;
    const VECTOR3 dir = eePoints_[EE_DIR] - eePoints_[EE_TIP];
    // Straight up or down the up direction is undetermined: look a hair off the vertical.
    VECTOR3 c = dir;
    if (std::fabs(-dir.y - 1.0) <= 0.0001)
        c = _V(0.000174532924314, -0.999999984769, 0.0);
    else if (std::fabs(dir.y - 1.0) <= 0.0001)
        c = _V(0.000174532924314, 0.999999984769, 0.0);
    // The part of +y at right angles to the line of sight, that is, upright in the picture. For c
    // = (0, 0, -1) it is (0, 1, 0).
    VECTOR3 h = crossp(crossp(c, _V(0, 1, 0)), c);
    double roll = 0.0;
    if (length(h) > 1e-12) {
        h = unit(h);
        if (h.y < 0.0) h = -h;
        roll = SignedAngle(eePoints_[EE_ROT] - eePoints_[EE_TIP], h, c);
    }
    GetVessel()->SetCameraOffset(eePoints_[EE_CAM] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_);
    GetVessel()->SetCameraDefaultDirection(c, roll);
    oapiCameraSetCockpitDir(0.0, 0.0);
}

void RMSSystem::UpdateElbowCamera() const {
    if (!oapiCameraInternal()) return;
    GetVessel()->SetCameraDefaultDirection(camPoints_[CAM_DIR] - camPoints_[CAM_POS]);
    // In the vessel frame like every other camera position.
    GetVessel()->SetCameraOffset(camPoints_[CAM_POS] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_);
    oapiCameraSetCockpitDir(0.0, 0.0);
}

// ---- scenario ----

bool RMSSystem::ParseEndEffectorLine(const char* line) {
    const char* id = GetIdentifier().c_str();
    if (fw::StartsWithNoCase(line, "RMS_ELBOW_CAM")) {
        double v[2];
        // 13 is the length of "RMS_ELBOW_CAM". The numbers go to a local array first, so a bad
        // tilt cannot leave the pan changed alone.
        if (orvex::ReadScenarioNumbers(line + 13, v, 2, {-ELBOW_CAM_LIMIT_deg, ELBOW_CAM_LIMIT_deg})) {
            camPan_ = v[0];
            camTilt_ = v[1];
            camChanged_ = true;
        } else {
            fw::WriteLog(kTextLength, "(%s) Bad line \"%s\": pan and tilt within +-170 wanted; camera kept.",
                         id, line);
        }
        // A recognised key counts as handled even when its values are bad; otherwise OnParseLine
        // would pass the line on to MPMSystem.
        return true;
    }
    struct StateKey {
        const char* key;
        AnimState* state;
    };
    for (const StateKey& k :
         {StateKey{"GRAPPLE", &grapple_}, StateKey{"RIGIDIZE", &rigidize_}, StateKey{"EXTEND", &extend_}}) {
        if (!fw::StartsWithNoCase(line, k.key)) continue;
        if (!sscan_state(line + std::strlen(k.key), *k.state))
            fw::WriteLog(kTextLength, "(%s) Bad line \"%s\": state kept.", id, line);
        return true;
    }
    if (fw::StartsWithNoCase(line, "SHOULDER_BRACE")) {
        if (!orvex::ReadScenarioNumber(line + 14, shoulderBrace_, {0.0, 1.0}))
            fw::WriteLog(kTextLength, "(%s) Bad line \"%s\": brace 0..1 wanted; brace kept.", id, line);
        return true;
    }
    return false;
}

void RMSSystem::SaveEndEffector(FILEHANDLE scn) const {
    oapiWriteScenario_float(scn, "SHOULDER_BRACE", shoulderBrace_);
    WriteScenario_state(scn, "GRAPPLE", grapple_);
    WriteScenario_state(scn, "RIGIDIZE", rigidize_);
    WriteScenario_state(scn, "EXTEND", extend_);
    oapiWriteScenario_string(scn, "RMS_ELBOW_CAM", orvex::FormatScenarioNumbers({camPan_, camTilt_}).c_str());
}
