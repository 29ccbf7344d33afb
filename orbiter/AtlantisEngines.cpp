// Main engines, booster gimbals, OMS engines, ET vent plumes, the control-input thrusters and the RCS
// propellant feed.
//
// The main-engine subsystems and the flight software command the engines through the SSME operations
// (engine 1..3, 0 for all three). A thruster that does not exist yet is answered with false (or -1) and
// one log line; the log latch is shared by the four operations and re-armed by the next success.
#include <orvex/oapi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Atlantis.h"
#include "AtlantisGeometry.h"

namespace {

constexpr double kG0 = 9.80665;  //!< [m/s^2] standard gravity of the Isp figures

// Main engines.
constexpr double kSSMEThrust_N = 2170732.15;
constexpr double kSSMEIspVac = 453.0 * kG0;
constexpr double kSSMEIspSL = 363.0 * kG0;
constexpr double kSSMELevelPerPercent = 1.0 / 109.0;  //!< host level 1 = 109 percent
constexpr double kSSMEPitchLimit_deg = 10.5;
constexpr double kSSMEYawLimit_deg = 8.5;
constexpr double kSRBGimbalLimit_deg = 5.0;
const VECTOR3 kSSMEInitialDir[3] = {
    {0.0, -0.2447, 0.9674}, {0.065, -0.2447, 0.9674}, {-0.065, -0.2447, 0.9674}};
const VECTOR3 kSSMEPos[3] = {SSME_CENTER_POS, SSME_LEFT_POS, SSME_RIGHT_POS};
constexpr double kSSMEExhaustLength = 70.0;
constexpr double kSSMEExhaustWidth = 3.0;

// OMS engines.
constexpr double kOMSThrust_N = 26700.0;
constexpr double kOMSIspVac = 316.0 * kG0;
constexpr double kOMSPitchLimit_deg = 6.0;  //!< strict: a command of exactly 6 deg is not applied
constexpr double kOMSYawLimit_deg = 7.0;
constexpr double kOMSGimbalDeadband_deg = 0.01;
constexpr double kOMSPitchPerVolt_deg = 6.0;  //!< full-scale line = 6 deg, just outside the limit
constexpr double kOMSYawPerVolt_deg = 7.0;
const VECTOR3 kOMSPos[2] = {OMS_LEFT_POS, OMS_RIGHT_POS};
const VECTOR3 kOMSNullDir[2] = {OMS_LEFT_DIR, OMS_RIGHT_DIR};
// "LOMS"/"ROMS" lines.
constexpr int kOMSArmLineA = 0;
constexpr int kOMSArmLineB = 1;
constexpr int kOMSFireLine = 2;
constexpr int kOMSPitchLine = 3;
constexpr int kOMSYawLine = 4;

// ET vent plumes: zero-thrust thrusters whose level the post-step sets.
const VECTOR3 kETVentPos[3] = {ET_VENT_POS_1, ET_VENT_POS_2, ET_VENT_POS_3};
const VECTOR3 kETVentDir{0.0, -0.121, 0.992};
constexpr double kETVentIspVac = 250.0;
constexpr double kETVentIspRef = 100.0;

//! The host groups that the control inputs drive, in creation order.
constexpr THGROUP_TYPE kControlInputGroups[Atlantis::CONTROL_INPUT_COUNT] = {
    THGROUP_ATT_PITCHUP,  THGROUP_ATT_PITCHDOWN, THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT,
    THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT, THGROUP_ATT_FORWARD, THGROUP_ATT_BACK,
    THGROUP_ATT_UP,       THGROUP_ATT_DOWN,      THGROUP_ATT_RIGHT,   THGROUP_ATT_LEFT,
    THGROUP_MAIN,
};

}  // namespace

// ---- gimbal geometry ----

VECTOR3 GimbalThrustDir(const VECTOR3& n, const GimbalTurn& pitch, const GimbalTurn& yaw) {
    const VECTOR3 pitched{n.x, n.y * pitch.cos + n.z * pitch.sin, n.z * pitch.cos - n.y * pitch.sin};
    return {pitched.x * yaw.cos - pitched.z * yaw.sin, pitched.y, pitched.z * yaw.cos + pitched.x * yaw.sin};
}

VECTOR3 GimbalThrustDir(const VECTOR3& n, double pitch_deg, double yaw_deg) {
    return GimbalThrustDir(n, GimbalTurn(pitch_deg), GimbalTurn(yaw_deg));
}

VECTOR3& CalcOMSThrustDir(VECTOR3& dir, int engine, double pitch_deg, double yaw_deg) {
    dir = GimbalThrustDir(engine == 0 ? OMS_LEFT_DIR : OMS_RIGHT_DIR, -pitch_deg, -yaw_deg);
    return dir;
}

// ---- main engines ----

THRUSTER_HANDLE Atlantis::GetSSMEThruster(unsigned short engine) const {
    return engine >= 1 && engine <= 3 ? ssmeThrusters_[engine - 1u] : nullptr;
}

bool Atlantis::MissingSSME(const char* line) {
    if (!missingThrusterLogged_) oapiWriteLog(line);
    missingThrusterLogged_ = true;
    return false;
}

bool Atlantis::SetSSMEParams(unsigned short engine, double maxThrust_N, double ispVac_m_s, double ispSL_m_s) {
    if (engine == 0) {
        for (unsigned short e = 1; e <= 3; ++e)
            if (!SetSSMEParams(e, maxThrust_N, ispVac_m_s, ispSL_m_s)) return false;
        return true;
    }
    if (engine > 3) return false;
    THRUSTER_HANDLE th = ssmeThrusters_[engine - 1u];
    if (!th) return MissingSSME("Atlantis::SetSSMEParams : No SSME handle ready");
    SetThrusterMax0(th, maxThrust_N);
    SetThrusterIsp(th, ispVac_m_s, ispSL_m_s, ISP_REF_PRESSURE);
    missingThrusterLogged_ = false;
    return true;
}

bool Atlantis::SetSSMEDir(unsigned short engine, const VECTOR3& dir) {
    if (engine == 0) {
        for (unsigned short e = 1; e <= 3; ++e)
            if (!SetSSMEDir(e, dir)) return false;
        return true;
    }
    if (engine > 3) return false;
    THRUSTER_HANDLE th = ssmeThrusters_[engine - 1u];
    if (!th) return MissingSSME("Atlantis::SetSSMEDir : No SSME handle ready");
    SetThrusterDir(th, dir);
    missingThrusterLogged_ = false;
    return true;
}

bool Atlantis::SetSSMEGimbalAngles(unsigned short engine, double pitch_deg, double yaw_deg) {
    if (engine == 0) {
        for (unsigned short e = 1; e <= 3; ++e)
            if (!SetSSMEGimbalAngles(e, pitch_deg, yaw_deg)) return false;
        return true;
    }
    if (engine > 3) return false;
    pitch_deg = std::clamp(pitch_deg, -kSSMEPitchLimit_deg, kSSMEPitchLimit_deg);
    yaw_deg = std::clamp(yaw_deg, -kSSMEYawLimit_deg, kSSMEYawLimit_deg);
    // The guidance gives two engines the same yaw: its turn is worked out once.
    if (std::bit_cast<std::uint64_t>(ssmeYawTurn_.angle_deg) != std::bit_cast<std::uint64_t>(yaw_deg))
        ssmeYawTurn_ = GimbalTurn(yaw_deg);
    if (!SetSSMEDir(engine, GimbalThrustDir(ssmeNullDir_[engine - 1u], GimbalTurn(pitch_deg), ssmeYawTurn_)))
        return false;
    ssmeGimbal_deg_[engine - 1u] = {pitch_deg, yaw_deg};
    return true;
}

bool Atlantis::SetSSMEThrustLevel(unsigned short engine, double level_pct) {
    if (engine == 0) {
        for (unsigned short e = 1; e <= 3; ++e)
            if (!SetSSMEThrustLevel(e, level_pct)) return false;
        return true;
    }
    if (engine > 3) {
        oapiWriteLog("Atlantis::SetSSMEThrustLevel : Wrong MPS ID");
        return false;
    }
    THRUSTER_HANDLE th = ssmeThrusters_[engine - 1u];
    if (!th) return MissingSSME("Atlantis::SetSSMEThrustLevel : No SSME handle ready");
    SetThrusterLevel(th, level_pct * kSSMELevelPerPercent);
    missingThrusterLogged_ = false;
    return true;
}

double Atlantis::GetSSMEThrustLevel(unsigned short engine) {
    if (engine == 0) {
        // A missing engine enters the mean as -1. Taken about engine 1, the mean of three equal levels is
        // that level exactly (a sum divided by three can round above it).
        const double l1 = GetSSMEThrustLevel(1);
        const double l2 = GetSSMEThrustLevel(2);
        const double l3 = GetSSMEThrustLevel(3);
        return l1 + ((l2 - l1) + (l3 - l1)) / 3.0;
    }
    if (engine > 3) {
        oapiWriteLog("Atlantis::GetSSMEThrustLevel: Wrong MPS ID");
        return -1.0;
    }
    THRUSTER_HANDLE th = ssmeThrusters_[engine - 1u];
    if (!th) {
        MissingSSME("Atlantis::GetSSMEThrustLevel: No SSME handle ready");
        return -1.0;
    }
    missingThrusterLogged_ = false;
    return GetThrusterLevel(th) / kSSMELevelPerPercent;
}

double Atlantis::CalcNetSSMEThrust() const {
    VECTOR3 sum{0.0, 0.0, 0.0};
    for (THRUSTER_HANDLE th : ssmeThrusters_) {
        if (!th) continue;
        VECTOR3 force, torque;
        GetThrusterMoment(th, force, torque);
        sum += force;
    }
    return length(sum);
}

double Atlantis::GetSSMEISP() const {
    return ssmeThrusters_[0] ? GetThrusterIsp(ssmeThrusters_[0]) : 0.0;
}

void Atlantis::CalcSSMEThrustAngles(double& pitch_deg, double& yaw_deg) const {
    VECTOR3 s{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < ssmeThrusters_.size(); ++i)
        if (ssmeThrusters_[i]) s += ssmeNullDir_[i] * GetThrusterLevel(ssmeThrusters_[i]);
    // With the engines off (on the pad, after MECO) there is no thrust line: report it straight ahead
    // rather than divide by zero. The ratios are clamped so that asin stays defined.
    if (!(s.z > 1e-9)) {
        pitch_deg = yaw_deg = 0.0;
        return;
    }
    pitch_deg = std::asin(std::clamp(s.y / s.z, -1.0, 1.0)) * DEG;
    yaw_deg = std::asin(std::clamp(s.x / s.z, -1.0, 1.0)) * DEG;
}

void Atlantis::CreateMainEngines(const VECTOR3& offset) {
    if (!mainEnginesCreated_) {
        for (std::size_t i = 0; i < ssmeThrusters_.size(); ++i)
            ssmeThrusters_[i] =
                CreateThruster(kSSMEPos[i] + offset, kSSMEInitialDir[i], kSSMEThrust_N, etPropellant_,
                               kSSMEIspVac, kSSMEIspSL, ISP_REF_PRESSURE);
        mainEnginesCreated_ = true;
    }
    CreateETVents(offset);
    SURFHANDLE tex = oapiRegisterExhaustTexture("Orvex\\SSME_exhaust");
    for (std::size_t i = 0; i < ssmeThrusters_.size(); ++i) {
        if (ssmeExhaust_[i] != NO_EXHAUST) DelExhaust(ssmeExhaust_[i]);
        ssmeExhaust_[i] = AddExhaust(ssmeThrusters_[i], kSSMEExhaustLength, kSSMEExhaustWidth, 0.0, tex);
    }
    AimEnginesThroughCoG();
}

void Atlantis::AimEnginesThroughCoG() {
    for (std::size_t i = 0; i < ssmeThrusters_.size(); ++i) {
        if (!ssmeThrusters_[i]) continue;
        VECTOR3 p;
        GetThrusterRef(ssmeThrusters_[i], p);
        const double d = length(p);
        if (!(d > 0.0)) continue;  // an engine at the centre of gravity keeps its last direction
        ssmeNullDir_[i] = -p / d;
        SetThrusterDir(ssmeThrusters_[i], ssmeNullDir_[i]);
        ssmeGimbal_deg_[i] = {0.0, 0.0};
    }
    if (stackStatus_ != STACK_PAD && stackStatus_ != STACK_SRB) return;
    for (std::size_t i = 0; i < srbThrusters_.size(); ++i) {
        if (!srbThrusters_[i]) continue;
        VECTOR3 p;
        GetThrusterRef(srbThrusters_[i], p);
        const double d = std::sqrt(p.y * p.y + p.z * p.z);
        if (!(d > 0.0)) continue;
        srbNullDir_[i] = _V(0.0, -p.y / d, -p.z / d);
        SetThrusterDir(srbThrusters_[i], srbNullDir_[i]);
        srbGimbal_deg_[i] = {0.0, 0.0};
    }
}

void Atlantis::FailSSME(int index) {
    engineFailure_.armed = false;
    if (index < 0 || index >= static_cast<int>(ssmeThrusters_.size())) {
        oapiWriteLogV("(Atlantis::FailSSME) No main engine %d (0, 1 or 2); nothing fails.", index);
        return;
    }
    if (ssmeThrusters_[static_cast<std::size_t>(index)])
        SetThrusterResource(ssmeThrusters_[static_cast<std::size_t>(index)], nullptr);
}

void Atlantis::SetSRBGimbalAngles(int booster, double pitch_deg, double yaw_deg) {
    if (booster != 0 && booster != 1) return;
    const std::size_t b = static_cast<std::size_t>(booster);
    if (!srbThrusters_[b]) return;
    pitch_deg = std::clamp(pitch_deg, -kSRBGimbalLimit_deg, kSRBGimbalLimit_deg);
    yaw_deg = std::clamp(yaw_deg, -kSRBGimbalLimit_deg, kSRBGimbalLimit_deg);
    SetThrusterDir(srbThrusters_[b], GimbalThrustDir(srbNullDir_[b], pitch_deg, yaw_deg));
    srbGimbal_deg_[b] = {pitch_deg, yaw_deg};
}

void Atlantis::ApplySavedGimbals() {
    if (loadedSSMEGimbal_deg_)
        for (unsigned short e = 1; e <= 3; ++e)
            if (ssmeThrusters_[e - 1u])
                SetSSMEGimbalAngles(e, (*loadedSSMEGimbal_deg_)[e - 1u][0], (*loadedSSMEGimbal_deg_)[e - 1u][1]);
    if (loadedSRBGimbal_deg_)
        for (std::size_t b = 0; b < 2; ++b)
            SetSRBGimbalAngles(static_cast<int>(b), (*loadedSRBGimbal_deg_)[b][0], (*loadedSRBGimbal_deg_)[b][1]);
}

// ---- OMS engines ----

bool Atlantis::CreateOMSEngines() {
    if (omsCreated_) return false;
    for (std::size_t e = 0; e < omsThrusters_.size(); ++e)
        omsThrusters_[e] = CreateThruster(kOMSPos[e], kOMSNullDir[e], kOMSThrust_N, omsPropellant_,
                                          kOMSIspVac, RCS_ISP_SL, ISP_REF_PRESSURE);
    omsCreated_ = true;
    return true;
}

THRUSTER_HANDLE Atlantis::GetOMSThruster(int engine) const {
    return engine == 0 || engine == 1 ? omsThrusters_[static_cast<std::size_t>(engine)] : nullptr;
}

void Atlantis::SetOMSGimbal(int engine, double pitch_deg, double yaw_deg) {
    THRUSTER_HANDLE th = GetOMSThruster(engine);
    if (!th) return;
    if (!(std::fabs(pitch_deg) < kOMSPitchLimit_deg && std::fabs(yaw_deg) < kOMSYawLimit_deg)) return;
    VECTOR3 dir;
    CalcOMSThrustDir(dir, engine, pitch_deg, yaw_deg);
    SetThrusterDir(th, dir);
    omsGimbal_deg_[static_cast<std::size_t>(engine)] = {pitch_deg, yaw_deg};
    oapiWriteLogV("OMS DIR: %d %f %f %f", engine, dir.x, dir.y, dir.z);
}

void Atlantis::UpdateOMSEngine(int engine) {
    THRUSTER_HANDLE th = GetOMSThruster(engine);
    if (!th) return;
    const std::size_t e = static_cast<std::size_t>(engine);
    const auto& lines = engine == 0 ? ports_.loms : ports_.roms;
    // The small enable tank of each engine gates its feed together with either arm line.
    const bool enabled = omsEnablePropellant_[e] && GetPropellantMass(omsEnablePropellant_[e]) > 0.0;
    const bool armed = lines[kOMSArmLineA].IsSet() || lines[kOMSArmLineB].IsSet();
    SetThrusterResource(th, enabled && armed ? omsPropellant_ : nullptr);
    SetThrusterLevel(th, lines[kOMSFireLine].IsSet() ? 1.0 : 0.0);
    const double pitch_deg = lines[kOMSPitchLine].GetVoltage() * kOMSPitchPerVolt_deg;
    const double yaw_deg = lines[kOMSYawLine].GetVoltage() * kOMSYawPerVolt_deg;
    const auto& last = omsGimbal_deg_[e];
    if (std::fabs(pitch_deg - last[0]) > kOMSGimbalDeadband_deg ||
        std::fabs(yaw_deg - last[1]) > kOMSGimbalDeadband_deg)
        SetOMSGimbal(engine, pitch_deg, yaw_deg);
}

// ---- RCS propellant feed ----

void Atlantis::EnableThrusters(const int* jets, int count) {
    if (realRCS_ || jets == nullptr) return;
    for (int i = 0; i < count; ++i) {
        THRUSTER_HANDLE th = GetRCSJet(jets[i]);
        if (!th) continue;
        // Odd jets (aft) draw on the OMS propellant, even jets (forward and wing) on the first RCS tank.
        SetThrusterResource(th, jets[i] % 2 == 1 ? omsPropellant_ : rcsPropellant_[0]);
    }
}

void Atlantis::DisableThrusters(const int* jets, int count) {
    if (realRCS_ || jets == nullptr) return;
    for (int i = 0; i < count; ++i)
        if (THRUSTER_HANDLE th = GetRCSJet(jets[i])) SetThrusterResource(th, nullptr);
}

// ---- control inputs, jet banks, ET vents ----

void Atlantis::CreateControlInputThrusters() {
    if (controlInputsCreated_) return;
    const VECTOR3 origin{0.0, 0.0, 0.0};
    const VECTOR3 forward{0.0, 0.0, 1.0};
    for (std::size_t i = 0; i < controlInputThrusters_.size(); ++i) {
        // Zero thrust: the thruster only carries the host's keyboard and joystick input as a group level.
        controlInputThrusters_[i] =
            CreateThruster(origin, forward, 0.0, dummyPropellant_, 0.0, 0.0, ISP_REF_PRESSURE);
        CreateThrusterGroup(&controlInputThrusters_[i], 1, kControlInputGroups[i]);
    }
    controlInputsCreated_ = true;
}

void Atlantis::ZeroRCSJetBanks() {
    for (THRUSTER_HANDLE th : jetBanks_)
        if (th) SetThrusterLevel(th, 0.0);
}

void Atlantis::CreateETVents(const VECTOR3& offset) {
    SURFHANDLE tex = oapiRegisterParticleTexture("contrail1");
    // flags, size, rate, speed, spread, lifetime, growth, slowdown, lighting, level map, atmosphere map
    using PS = PARTICLESTREAMSPEC;
    PARTICLESTREAMSPEC plume{0,           1.0,         10.0, 10.0, 0.1,          3.0, 2.0, 2.0,
                             PS::DIFFUSE, PS::LVL_LIN, 0.0,  1.0,  PS::ATM_FLAT, 1.0, 1.0, tex};
    for (std::size_t i = 0; i < etVents_.size(); ++i) {
        if (etVents_[i]) {
            // Later configurations move the existing vents and feed them from the tank they now have
            // (none once the tank is gone) instead of adding three more each time.
            SetThrusterRef(etVents_[i], kETVentPos[i] + offset);
            SetThrusterResource(etVents_[i], etPropellant_);
            continue;
        }
        etVents_[i] = CreateThruster(kETVentPos[i] + offset, kETVentDir, 0.0, etPropellant_, kETVentIspVac,
                                     kETVentIspRef, ISP_REF_PRESSURE);
        AddExhaustStream(etVents_[i], &plume);
    }
}

THRUSTER_HANDLE Atlantis::GetETVent(int vent) const {
    return vent >= 0 && vent < static_cast<int>(etVents_.size()) ? etVents_[static_cast<std::size_t>(vent)]
                                                                 : nullptr;
}
