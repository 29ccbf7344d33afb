// The orbiter's post-step: subsystems and panels, then the launch-stack state machine with its
// separations, the landing gear and drag chute, the speedbrake and gear motion, the payload-bay cameras,
// the VC caption and the re-entry plasma glow.
//
// Stack status (saved as "CONFIGURATION") only rises: 0 pad -> 1 when the main engines light -> 2 at
// booster separation (MET > 124 s outside playback, or on request) -> 3 at tank separation (on request).
// The speedbrake, gear and chute states kept here are what their animations show.
#include <discsignals/BoundedText.h>
#include <interop/SRBThrust.h>
#include <orvex/oapi.h>
#include <orvex/sound.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "systems/APU.h"

namespace {

constexpr int kFullVolume = 255;

// Launch stack.
constexpr double kIgnitionLevel_pct = 0.05;  //!< mean main-engine level that leaves the pad (strictly above)
constexpr double kAutoSeparationMET_s = 124.0;  //!< boosters separate by themselves after this MET
constexpr double kETVentLevel_pct = 0.05;       //!< the vents plume while the tank holds more than this
constexpr unsigned int kMajorModeFirstStage = 101;
constexpr unsigned int kMajorModeBoosterBurn = 102;
constexpr unsigned int kMajorModeSecondStage = 103;

// Landing.
constexpr double kGearLowerAltitude_m = 92.44;
constexpr double kGearArmAltitude_m = 609.6;
constexpr double kGearRate_per_s = 0.3;
constexpr double kRollingSpeed_m_s = 1.0;                       //!< speedbrake opens on the ground above this
constexpr double kChuteDeployMaxSpeed_m_s = 84.88333335257356;  //!< 165 kn
constexpr double kChuteMinSpeed_m_s = 30.86666667366311;        //!< 60 kn: too slow to deploy, jettison below
constexpr double kChuteDeployDelay_s = 2.5;                     //!< after touchdown
constexpr double kChuteReefedFullAfter_s = 6.3;                 //!< reefed until this long after touchdown
constexpr double kChuteReefedInflation = 0.4;
constexpr double kChuteReefingRate_per_s = 0.25;
constexpr double kChuteOpeningRate_per_s = 1.0;
constexpr double kChuteSpinRate_per_s = 0.5;
constexpr int kChuteSpinUp = 4;
constexpr int kChuteSpinDown = 3;

// Speedbrake.
constexpr double kSpeedbrakeRate_per_s = 0.20284;
constexpr double kSpeedbrakeMinBelowMach10 = 0.15;  //!< below Mach 10 it never closes further
constexpr double kSpeedbrakeMinMach = 10.0;

// Payload-bay cameras.
constexpr double kCameraRateFine_deg_s = 1.2;
constexpr double kCameraRate_deg_s = 12.0;
constexpr double kCameraLimit_deg = 170.0;
constexpr double kCaptionTime_s = 5.0;

// Plasma glow: E = rho v^3 / kGlowScale - kGlowOffset, shown while E > 0, opaque from E = 1.
constexpr double kGlowScale = 12000000.0;
constexpr double kGlowOffset = 3.5;

// Line numbers of the bundles the post-step drives.
constexpr int kCameraLeft = 0, kCameraRight = 1, kCameraUp = 2, kCameraDown = 3, kCameraFine = 4;

}  // namespace

void Atlantis::clbkPostStep(double simT, double simDT, double mjd) {
    // Until the first post-step has run its phases are logged: a log that stops between two of these
    // lines shows where the first frame failed.
    auto LogPhase = [this](const char* line) {
        if (!postStepLogged_) oapiWriteLog(line);
    };
    LogPhase("(Atlantis::clbkPostStep) Entering.");
    LogPhase("(Atlantis::clbkPostStep) Processing subsystems.");
    director_->PostStep(simT, simDT, mjd);
    LogPhase("(Atlantis::clbkPostStep) Processing DAP.");
    LogPhase("(Atlantis::clbkPostStep) Processing panels.");
    for (PanelGroupIndex group : PANEL_GROUP_POST_STEP_ORDER) panelGroups_[group].OnPostStep(simT, simDT, mjd);
    LogPhase("(Atlantis::clbkPostStep) Executing state depending behavior.");
    StepLaunchStack(simT, simDT);
    timeline_.Observe(*this, simT, mjd);
    if (soundID_ != -1) {
        const bool apuRunning =
            std::any_of(apus_.begin(), apus_.end(), [](const APU* apu) { return apu && apu->IsRunning(); });
        if (apuRunning)
            PlayVesselWave3(soundID_, APU::WAVE_RUNNING, LOOP, APU::SOUND_VOLUME);
        else
            StopVesselWave3(soundID_, APU::WAVE_RUNNING);
    }
    oldPanels_.OnPostStep(simT, simDT);
    StepSpeedbrake(simDT);
    StepGear(simDT);
    StepCameraKeys();
    StepPLBCameras(simDT);
    StepPositionCaption(simDT);
    LogPhase("(Atlantis::clbkPostStep) Leaving.");
    postStepLogged_ = true;
    StepPlasmaGlow();
}

// ---- the launch-stack state machine ----

void Atlantis::StepLaunchStack(double simT, double simDT) {
    switch (stackStatus_) {
        case STACK_PAD:
            StepOnPad(simT);
            break;
        case STACK_SRB:
            StepBoosterFlight();
            break;
        case STACK_ET:
            StepTankStack();
            break;
        default:
            StepOrbiterAlone(simDT);
            break;
    }
}

void Atlantis::StepOnPad(double simT) {
    if (std::abs(GetSSMEThrustLevel(0)) > kIgnitionLevel_pct) {
        stackStatus_ = STACK_SRB;
        srbIgnitionTime_s_ = simT + SRB_IGNITION_DELAY_s;
        RecordEvent("STATUS", "SSME_IGNITION");
        if (soundID_ != -1) PlayVesselWave3(soundID_, WAVE_SSME_IGNITION, NOLOOP, kFullVolume);
        SetETVentLevel(0.0);
        return;
    }
    SetETVentLevel(GetPropellantLevel(etPropellant_) > kETVentLevel_pct ? 1.0 : 0.0);
}

void Atlantis::StepBoosterFlight() {
    // The sustained roar takes over once the ignition sound has played out.
    if (soundID_ != -1 && !IsPlayingVesselWave3(soundID_, WAVE_SSME_IGNITION) &&
        !IsPlayingVesselWave3(soundID_, WAVE_SSME_SUSTAIN))
        PlayVesselWave3(soundID_, WAVE_SSME_SUSTAIN, LOOP, kFullVolume);
    SetETVentLevel(0.0);
    // A recorded run separates when its "JET" event comes back, never by the clock.
    if ((met_s_ > kAutoSeparationMET_s && !Playback()) || separationRequested_) {
        SeparateSRBs(met_s_);
        if (gpcSystem_) gpcSystem_->SetMajorMode(kMajorModeSecondStage);
        separationRequested_ = false;
    } else if (met_s_ > 0.0) {
        BurnBoosters();
    } else {
        ApplyHoldDownForce();
    }
    CheckEngineFailure();
}

void Atlantis::BurnBoosters() {
    if (srbPropellant_ && !(GetPropellantMass(srbPropellant_) > 0.0) && !srbBurnOutLogged_) {
        // Read in flight logs: the boosters ran dry before separation.
        fw::WriteLog(256, "QL_Atlantis: CRITICAL ERROR! SRB BURN OUT AT %f s\n", met_s_);
        srbBurnOutLogged_ = true;
    }
    double level = 0.0, fraction = 0.0;
    InterpolateSRBThrust(met_s_, &level, &fraction, srbThrustSegment_);
    for (THRUSTER_HANDLE th : srbThrusters_)
        if (th) SetThrusterLevel(th, level);
    if (srbPropellant_) SetPropellantMass(srbPropellant_, fraction * GetPropellantMaxMass(srbPropellant_));
    if (GetGPCMajorMode() == static_cast<int>(kMajorModeFirstStage) && gpcSystem_)
        gpcSystem_->SetMajorMode(kMajorModeBoosterBurn);
}

void Atlantis::StepTankStack() {
    if (separationRequested_) {
        SetSSMEThrustLevel(0, 0.0);
        for (THRUSTER_HANDLE th : omsThrusters_)
            if (th) SetThrusterLevel(th, 0.0);
        SeparateTank();
    }
    CheckEngineFailure();
}

void Atlantis::CheckEngineFailure() {
    if (engineFailure_.armed && engineFailure_.met_s <= met_s_) FailSSME(engineFailure_.engine);
}

void Atlantis::SetETVentLevel(double level) {
    for (THRUSTER_HANDLE th : etVents_)
        if (th) SetThrusterLevel(th, level);
}

void Atlantis::ApplyHoldDownForce() {
    // The platform holds the stack against the sum of every lit engine: along y and z, with the point of
    // application on the z axis chosen so that the pitch torque cancels too.
    VECTOR3 force{0.0, 0.0, 0.0};
    double pitchTorque = 0.0;
    auto hold = [&](THRUSTER_HANDLE th) {
        if (!th) return;
        VECTOR3 F, T;
        GetThrusterMoment(th, F, T);
        force.y -= F.y;
        force.z -= F.z;
        pitchTorque += T.x;
    };
    for (THRUSTER_HANDLE th : srbThrusters_) hold(th);
    for (THRUSTER_HANDLE th : ssmeThrusters_) hold(th);
    const double z = force.y != 0.0 ? pitchTorque / force.y : 0.0;
    AddForce(force, _V(0.0, 0.0, z));
}

// ---- orbiter alone: surfaces, gear, touchdown, drag chute, cockpit lights ----

void Atlantis::StepOrbiterAlone(double simDT) {
    const bool hydraulics = HasHydraulicPressure();
    if (controlSurfacesExist_ && !hydraulics)
        DisableControlSurfaces();
    else if (!controlSurfacesExist_ && hydraulics)
        EnableControlSurfaces();

    // A gear that was never armed (the vessel began below the arming height) stays up.
    const double altitude_m = GetAltitude();
    if (altitude_m < kGearLowerAltitude_m && gear_.action == AnimState::CLOSED)
        LowerGear();
    else if (altitude_m < kGearArmAltitude_m)
        ArmGear();

    if (GroundContact()) {
        const double airspeed_m_s = GetAirspeed();
        if (airspeed_m_s > kRollingSpeed_m_s) SetSpeedbrake(1.0);
        StepDragChute(simDT, airspeed_m_s);
    }
    SetCockpitLightsByMajorMode();
}

void Atlantis::StepDragChute(double simDT, double airspeed_m_s) {
    // A touchdown counts once the rollout has slowed into the window; a touchdown below it never deploys.
    if (!chute_.touchdown && airspeed_m_s <= kChuteDeployMaxSpeed_m_s && airspeed_m_s > kChuteMinSpeed_m_s) {
        chute_.touchdown = true;
        chute_.time_s = met_s_;
    } else {
        switch (chute_.state) {
            case CHUTE_STOWED:
                if (chute_.touchdown && met_s_ - chute_.time_s > kChuteDeployDelay_s) DeployDragChute();
                break;
            case CHUTE_INFLATING:
                chuteInflation_ =
                    std::min(chuteInflation_ + kChuteReefingRate_per_s * simDT, kChuteReefedInflation);
                chute_.deploy = 1.0 - chuteInflation_;
                fw::WriteDebugLine("Chute: %f", chuteInflation_);
                if (std::abs(chuteInflation_ - kChuteReefedInflation) <= 0.001) chute_.state = CHUTE_REEFED;
                break;
            case CHUTE_REEFED:
                if (met_s_ - chute_.time_s > kChuteReefedFullAfter_s) chute_.state = CHUTE_FULL;
                break;
            case CHUTE_FULL:
                if (airspeed_m_s < kChuteMinSpeed_m_s) {
                    JettisonDragChute();
                } else if (chuteInflation_ < 1.0) {
                    chuteInflation_ = std::min(chuteInflation_ + kChuteOpeningRate_per_s * simDT, 1.0);
                    chute_.deploy = 1.0 - chuteInflation_;
                    fw::WriteDebugLine("Chute: %f", chuteInflation_);
                }
                break;
            default:
                break;
        }
    }
    if (chute_.state >= CHUTE_INFLATING && chute_.state <= CHUTE_FULL) {
        const double s = kChuteSpinRate_per_s * simDT;
        if (chute_.spinDirection == kChuteSpinUp) {
            chute_.spin = std::min(chute_.spin + s, 1.0);
            if (1.0 - chute_.spin < 0.01) chute_.spinDirection = kChuteSpinDown;
        } else {
            chute_.spin = std::max(chute_.spin - s, 0.0);
            if (chute_.spin < 0.01) chute_.spinDirection = kChuteSpinUp;
        }
    }
}

void Atlantis::SetCockpitLightsByMajorMode() {
    const int majorMode = GetGPCMajorMode();
    if (majorMode / 100 == 3) {
        if (ports_.bodyFlapIn.IsSet())
            ports_.bodyFlapOut[1].ResetLine();
        else
            ports_.bodyFlapOut[1].SetLine();
        // Speedbrake/throttle: automatic (line 0) darkens both manual lights; otherwise the seat that
        // is looking has its light.
        discsignals::DiscOutPort& commanderLight = ports_.spdbkThrotOut[0];
        discsignals::DiscOutPort& pilotLight = ports_.spdbkThrotOut[1];
        if (ports_.spdbkThrotIn.IsSet()) {
            commanderLight.ResetLine();
            pilotLight.ResetLine();
        } else if (vcPosition_ == 1) {
            pilotLight.SetLine();
            commanderLight.ResetLine();
        } else {
            commanderLight.SetLine();
            pilotLight.ResetLine();
        }
    }
    if (majorMode < 200) {
        ports_.bodyFlapOut[0].ResetLine();
        ports_.bodyFlapOut[1].ResetLine();
    }
}

// ---- gear and drag chute ----

void Atlantis::LowerGear() {
    if (stackStatus_ != STACK_ORBITER || !gearArmed_ || gear_.action == AnimState::OPEN) return;
    gear_.action = AnimState::OPENING;
    RecordEvent("GEAR", "DOWN");
}

void Atlantis::RaiseGear() {
    if (stackStatus_ != STACK_ORBITER || !gearArmed_) return;
    gear_.action = AnimState::CLOSING;
    RecordEvent("GEAR", "UP");
}

void Atlantis::DeployDragChute() {
    chute_.deploy = 0.0;
    if (meshIdx_.chute != NO_MESH) SetMeshVisibilityMode(meshIdx_.chute, MESHVIS_EXTERNAL);
    chuteInflation_ = 0.0;
    chute_.state = CHUTE_INFLATING;
}

void Atlantis::JettisonDragChute() {
    if (meshIdx_.chute != NO_MESH) SetMeshVisibilityMode(meshIdx_.chute, MESHVIS_NEVER);
    chuteInflation_ = 0.0;
    chute_.state = CHUTE_JETTISONED;
    // A chute the host refuses (its name taken, say) is logged there; the rollout goes on without it.
    const std::string name = std::string(GetName()) + "-Chute";
    SpawnStackVessel(name.c_str(), CHUTE_CLASS, CHUTE_POS + orbiterOffset_, _V(0, 0, 0));
}

// ---- motions of the frame ----

void Atlantis::StepSpeedbrake(double simDT) {
    if (speedbrakeState_ != AnimState::CLOSING && speedbrakeState_ != AnimState::OPENING) return;
    const double rate = kSpeedbrakeRate_per_s * simDT;
    double target = speedbrakeCommand_;
    if (GetMachNumber() < kSpeedbrakeMinMach) target = std::max(target, kSpeedbrakeMinBelowMach10);
    if (speedbrakeState_ == AnimState::CLOSING) {
        if (target < speedbrakePosition_)
            speedbrakePosition_ = std::max(speedbrakePosition_ - rate, target);
        else
            speedbrakeState_ = AnimState::CLOSED;
    } else {
        if (target > speedbrakePosition_)
            speedbrakePosition_ = std::min(speedbrakePosition_ + rate, target);
        else
            speedbrakeState_ = AnimState::OPEN;
    }
}

void Atlantis::StepGear(double simDT) {
    if (gear_.action != AnimState::CLOSING && gear_.action != AnimState::OPENING) return;
    const double step = kGearRate_per_s * simDT;
    // The wheels touch down only on the orbiter alone: the stack rests on its own points.
    if (gear_.action == AnimState::CLOSING) {
        if (gear_.pos > 0.0) {
            gear_.pos = std::max(gear_.pos - step, 0.0);
        } else {
            gear_.action = AnimState::CLOSED;
            if (stackStatus_ == STACK_ORBITER) SetTouchdownPointsForGear();
        }
    } else {
        if (gear_.pos < 1.0) {
            gear_.pos = std::min(gear_.pos + step, 1.0);
        } else {
            gear_.action = AnimState::OPEN;
            if (stackStatus_ == STACK_ORBITER) SetTouchdownPointsForGear();
        }
    }
}

void Atlantis::StepCameraKeys() {
    if (vcPosition_ < VC_FIRST_CAMERA || vcPosition_ > VC_LAST_CAMERA) return;
    const std::size_t c = static_cast<std::size_t>(vcPosition_ - VC_FIRST_CAMERA);
    const std::array<bool, 4>& keys = cameraKeys_[c];
    auto& out = ports_.cameras[c].out;
    auto drive = [&out](int lineA, int lineB, bool a, bool b) {
        if (a) {
            out[static_cast<std::size_t>(lineA)].SetLine();
            out[static_cast<std::size_t>(lineB)].ResetLine();
        } else if (b) {
            out[static_cast<std::size_t>(lineA)].ResetLine();
            out[static_cast<std::size_t>(lineB)].SetLine();
        } else {
            out[static_cast<std::size_t>(lineA)].ResetLine();
            out[static_cast<std::size_t>(lineB)].ResetLine();
        }
    };
    drive(kCameraLeft, kCameraRight, keys[kCameraLeft], keys[kCameraRight]);
    drive(kCameraUp, kCameraDown, keys[kCameraUp], keys[kCameraDown]);
}

void Atlantis::StepPLBCameras(double simDT) {
    for (int c = 0; c < PLBD_CAMERAS; ++c) {
        const auto& in = ports_.cameras[static_cast<std::size_t>(c)].in;
        const bool left = in[kCameraLeft].IsSet(), right = in[kCameraRight].IsSet();
        const bool down = in[kCameraDown].IsSet(), up = in[kCameraUp].IsSet();
        // A camera at rest (most of every flight) has no rate to read.
        if (!(left || right || down || up)) continue;
        const double step = (in[kCameraFine].IsSet() ? kCameraRateFine_deg_s : kCameraRate_deg_s) * simDT;
        double& tilt = plbdCamera_deg_[2 * static_cast<std::size_t>(c)];
        double& pan = plbdCamera_deg_[2 * static_cast<std::size_t>(c) + 1];
        const double pan0 = pan, tilt0 = tilt;
        if (left)
            pan = std::max(pan - step, -kCameraLimit_deg);
        else if (right)
            pan = std::min(pan + step, kCameraLimit_deg);
        if (down)
            tilt = std::max(tilt - step, -kCameraLimit_deg);
        else if (up)
            tilt = std::min(tilt + step, kCameraLimit_deg);
        if (pan != pan0 || tilt != tilt0) plbdCameraChanged_ = true;
    }
    if (plbdCameraChanged_) {
        UpdatePLBCameras();
        plbdCameraChanged_ = false;
    }
}

void Atlantis::ShowVCPositionName(const std::string& caption) {
    if (positionAnnotation_) oapiAnnotationSetText(positionAnnotation_, caption.c_str());
    positionAnnotationTime_ = kCaptionTime_s;
}

void Atlantis::StepPositionCaption(double simDT) {
    if (!(positionAnnotationTime_ > 0.0)) return;
    positionAnnotationTime_ = std::max(positionAnnotationTime_ - simDT, 0.0);
    if (positionAnnotationTime_ == 0.0 && positionAnnotation_) oapiAnnotationSetText(positionAnnotation_, "");
}

// ---- plasma glow (the visual and its device meshes: AtlantisVC.cpp) ----

void Atlantis::StepPlasmaGlow() {
    const double v_m_s = GetAirspeed();
    const double energy = GetAtmDensity() * v_m_s * v_m_s * v_m_s / kGlowScale - kGlowOffset;
    const float level = static_cast<float>(std::clamp(energy, 0.0, 1.0));
    if (meshIdx_.entry != NO_MESH)
        SetMeshVisibilityMode(meshIdx_.entry, energy > 0.0 ? MESHVIS_ALWAYS : MESHVIS_NEVER);
    if (!entryDevMesh_) return;
    MESHHANDLE tmpl = meshTemplates_[MT_ENTRY];
    oapiSetMeshProperty(entryDevMesh_, MESHPROPERTY_MODULATEMATALPHA, 1);
    oapiSetMeshProperty(tmpl, MESHPROPERTY_MODULATEMATALPHA, 1);
    for (DWORD i = 0; i < oapiMeshMaterialCount(tmpl); ++i) {
        const MATERIAL* source = oapiMeshMaterial(tmpl, i);
        if (!source) continue;
        MATERIAL glow = *source;
        glow.diffuse.a = glow.ambient.a = glow.specular.a = glow.emissive.a = level;
        // Full ambient light: the glow lights itself.
        glow.ambient.r = glow.ambient.g = glow.ambient.b = 1.0f;
        oapiSetMaterial(entryDevMesh_, i, &glow);
    }
}
