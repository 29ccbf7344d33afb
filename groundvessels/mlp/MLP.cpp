#include "MLP.h"

#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "LaunchPlatform.h"

namespace {

constexpr double kDeckHeight_m = -0.8581532;  //!< [m] platform frame y of the deck openings
constexpr double kFluxParallelEps = 1e-12;    //!< relative |det| below this: exhaust runs along the opening
constexpr const char* kT0UmbilicalKey = "T0_UMB";

// Mesh groups of the T-0 umbilical carriers and their swing-away arms in the platform mesh.
// The host keeps pointers to these lists for the life of the animation.
UINT kUmbCarrierLeftGroup[] = {4};
UINT kUmbCarrierRightGroup[] = {5};
UINT kUmbArmLeftGroup[] = {6};
UINT kUmbArmRightGroup[] = {7};

VECTOR3 Deck(double x, double z) {
    return _V(x, kDeckHeight_m, z);
}

//! Exhaust ray O + t Dr against the parallelogram spanned at A by E1 and E2: passes when the ray
//! meets it ahead of its origin (t > 0) at 0 <= a < 1, 0 <= b < 1.
bool RayHitsParallelogram(const VECTOR3& O, const VECTOR3& Dr, const VECTOR3& A, const VECTOR3& E1,
                          const VECTOR3& E2) {
    const VECTOR3 P = crossp(Dr, E2);
    const double det = dotp(E1, P);
    // An exhaust running along the opening's plane never passes through it.
    if (std::fabs(det) <= kFluxParallelEps * length(E1) * length(E2) * length(Dr)) return false;
    const VECTOR3 S = O - A;
    const double a = dotp(S, P) / det;
    if (a < 0.0 || a >= 1.0) return false;
    const VECTOR3 Q = crossp(S, E1);
    const double b = dotp(Dr, Q) / det;
    if (b < 0.0 || b >= 1.0) return false;
    const double t = dotp(E2, Q) / det;
    return t > 0.0;
}

}  // namespace

const std::array<MLP::Opening, 3>& MLP::DeckOpenings() {
    static const std::array<Opening, 3> openings{{
        {Deck(-5, -20), Deck(5, -20), Deck(5, -10), Deck(-5, -10)},
        {Deck(-9.764171, -7.124301), Deck(-3.252589, -7.30518), Deck(-3.343028, 3.999652),
         Deck(-9.854609, 4.09009)},
        {Deck(9.764171, -7.124301), Deck(3.252589, -7.30518), Deck(3.343028, 3.999652),
         Deck(9.854609, 4.09009)},
    }};
    return openings;
}

MLP::MLP(OBJHANDLE hVessel, int flightmodel) : VESSEL2(hVessel, flightmodel) {
    mesh_ = oapiLoadMeshGlobal("Orvex\\MLP-2");

    // Deluge water and steam: diffuse, square root of the level up to 0.1, logarithmic with pressure.
    // Its texture is registered in clbkSetClassCaps.
    delugeSpec_ = groundvessels::StreamSpec(5.0, 20, 250, 0.3, 15, 6.0, 5.0, PARTICLESTREAMSPEC::DIFFUSE,
                                            PARTICLESTREAMSPEC::LVL_PSQRT, 0, 0.1,
                                            PARTICLESTREAMSPEC::ATM_PLOG, 1e-6, 1);
    sparkSpec_ = groundvessels::IgnitionSparkSpec();
}

MLP::~MLP() = default;

void MLP::clbkSetClassCaps(FILEHANDLE) {
    delugeSpec_.tex = oapiRegisterParticleTexture("contrail4");
    SetSize(25);
    SetEmptyMass(4195707.5);
    const VECTOR3 origin = _V(0, 0, 0);
    meshIndex_ = AddMesh(mesh_, &origin);
    DefineAnimations();
    SetTouchdownPoints(_V(0, -30.65, 25), _V(-25, -30.65, -25), _V(25, -30.65, -25));

    const double s10 = std::sin(10.0 * RAD), c10 = std::cos(10.0 * RAD);
    AddParticleStream(&delugeSpec_, _V(0, -15, -20), _V(0, 0, -1), &delugeLevel1_);
    AddParticleStream(&delugeSpec_, _V(0, -15, -20), _V(0, s10, -c10), &delugeLevel1_);
    AddParticleStream(&delugeSpec_, _V(0, -15, 20), _V(0, 0, 1), &delugeLevel2_);
    AddParticleStream(&sparkSpec_, _V(-4.868061, 2.137968, -14.134), _V(1, 0, 0), &sparkLevel_);
    AddParticleStream(&sparkSpec_, _V(5.022561, 2.137968, -14.134), _V(-1, 0, 0), &sparkLevel_);
    for (int i = 0; i < 2; ++i) {
        AddParticleStream(&sparkSpec_, _V(-4.519, 2.137968, -11.186), _V(1, 0, 0), &sparkLevel_);
        AddParticleStream(&sparkSpec_, _V(4.518, 2.137968, -11.186), _V(-1, 0, 0), &sparkLevel_);
    }

    if (!ahHDP_) ahHDP_ = CreateAttachment(false, _V(0, -0.56, -5.75), _V(0, 1, 0), _V(0, 0, -1), "XHDP");
    if (!ahMLP_) ahMLP_ = CreateAttachment(true, _V(0, -8.35, 0), _V(0, 1, 0), _V(0, 0, 1), "XMLP");
}

void MLP::DefineAnimations() {
    t0Umbilical_.Set(AnimState::CLOSED, 0.0);
    t0UmbilicalAnim_ = CreateAnimation(1.0);
    auto add = [this](double s0, double s1, MGROUP_TRANSFORM* t) {
        transforms_.emplace_back(t);
        AddAnimationComponent(t0UmbilicalAnim_, s0, s1, t);
    };
    add(0.0, 0.5,
        new MGROUP_ROTATE(meshIndex_, kUmbCarrierLeftGroup, 1, _V(-5.337, -0.167, -14.805),
                          _V(-0.086, 0.163, 0.982), static_cast<float>(17.0 * RAD)));
    add(0.0, 0.5,
        new MGROUP_ROTATE(meshIndex_, kUmbCarrierRightGroup, 1, _V(5.337, -0.167, -14.805),
                          _V(0.086, 0.163, -0.982), static_cast<float>(17.0 * RAD)));
    add(0.45, 1.0,
        new MGROUP_ROTATE(meshIndex_, kUmbArmLeftGroup, 1, _V(-6.267, 6.527, -14.216), _V(0, 0, -1),
                          static_cast<float>(90.0 * RAD)));
    add(0.45, 1.0,
        new MGROUP_ROTATE(meshIndex_, kUmbArmRightGroup, 1, _V(6.164, 6.527, -14.216), _V(0, 0, 1),
                          static_cast<float>(90.0 * RAD)));
}

void MLP::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    WriteScenario_state(scn, kT0UmbilicalKey, t0Umbilical_);
}

void MLP::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (const char* value = orvex::ScenarioKeyValue(line, kT0UmbilicalKey)) {
            if (sscan_state(value, t0Umbilical_)) {
                SetAnimation(t0UmbilicalAnim_, t0Umbilical_.pos);
            } else {
                orvex::LogBadScenarioLine("MLP::clbkLoadStateEx", GetName(), kT0UmbilicalKey, line,
                                          "umbilical kept at " +
                                              std::to_string(static_cast<int>(t0Umbilical_.action)) + " " +
                                              orvex::FormatScenarioNumber(t0Umbilical_.pos));
            }
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

void MLP::clbkPreStep(double simt, double simdt, double) {
    if (timerRunning_) {
        timer_s_ -= simdt;
        if (timer_s_ < kWaterStartTimer_s && !waterOn_) waterOn_ = true;
        if (timer_s_ < kTimerEnd_s) timerRunning_ = false;
    }

    if (waterOn_) {
        waterLeft_s_ = std::max(waterLeft_s_ - simdt, 0.0);
        if (waterLeft_s_ <= 0.0) waterOn_ = false;
        // Also in the step the water went off, so both plumes drop to 0.
        if (oapiGetVesselCount() > 1) UpdateDelugeLevels();
    }

    if (sparkLevel_ > 0.01 && simt - sparkStart_s_ > kSparkDuration_s) sparkLevel_ = 0.0;

    if (t0Umbilical_.Moving()) {
        t0Umbilical_.Move(kUmbilicalRate * simdt);
        SetAnimation(t0UmbilicalAnim_, t0Umbilical_.pos);
    }
}

void MLP::UpdateDelugeLevels() {
    std::array<Opening, 3> global;
    for (std::size_t i = 0; i < DeckOpenings().size(); ++i)
        for (std::size_t c = 0; c < 4; ++c) Local2Global(DeckOpenings()[i][c], global[i][c]);
    const std::array<double, 3> flux = CalcExhaustFlux(global);
    auto level = [this](double f) {
        return waterOn_ && f > kDelugeThreshold ? std::min((f - kDelugeThreshold) / kDelugeFullScale, 1.0)
                                                : 0.0;
    };
    delugeLevel1_ = level(flux[0]);
    delugeLevel2_ = level(flux[1] + flux[2]);
}

std::array<double, 3> MLP::CalcExhaustFlux(const std::array<Opening, 3>& openings) const {
    // Each thruster's exhaust is worked out once and tested against every opening; each opening's sum
    // still runs over the vessels and thrusters in their order.
    std::array<double, 3> total{};
    const DWORD count = oapiGetVesselCount();
    for (DWORD i = 0; i < count; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex(static_cast<int>(i));
        if (!h || h == GetHandle()) continue;
        VESSEL* v = oapiGetVesselInterface(h);
        if (!v) continue;
        VECTOR3 rel;
        GetRelativePos(h, rel);
        if (length(rel) > kFluxRange_m) continue;
        for (DWORD k = 0; k < v->GetThrusterCount(); ++k) {
            THRUSTER_HANDLE th = v->GetThrusterHandleByIndex(k);
            const double maxThrust = v->GetThrusterMax(th);
            if (!(maxThrust > kFluxMinThrust_N)) continue;
            const double flux = v->GetThrusterLevel(th) * maxThrust * v->GetThrusterIsp(th);
            VECTOR3 ref, dir, O, Dr;
            v->GetThrusterRef(th, ref);
            v->GetThrusterDir(th, dir);
            v->Local2Global(ref, O);
            v->GlobalRot(dir, Dr);
            Dr = -Dr;  // the exhaust leaves against the thrust
            for (std::size_t o = 0; o < openings.size(); ++o) {
                const auto& [A, B, C, D] = openings[o];
                // A ray through the middle usually passes both halves and counts twice; the deluge
                // threshold and scale are set for that.
                if (RayHitsParallelogram(O, Dr, A, B - A, C - A)) total[o] += flux;
                if (RayHitsParallelogram(O, Dr, A, C - A, D - A)) total[o] += flux;
            }
        }
    }
    return total;
}

void MLP::clbkVisualCreated(VISHANDLE vis, int) {
    visual_ = vis;
}

void MLP::clbkVisualDestroyed(VISHANDLE vis, int) {
    if (vis == visual_) visual_ = nullptr;
}

int MLP::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    if (!down || !KEYMOD_CONTROL(kstate)) return 0;
    if (key == OAPI_KEY_X) {
        // Manual spark test: the time-out is pushed far ahead so it does not end the test.
        sparkLevel_ = 1.0 - sparkLevel_;
        sparkStart_s_ = oapiGetSimTime() + kManualSparkHold_s;
        return 1;
    }
    return 0;
}

bool MLP::clbkLoadVC(int) {
    return true;
}

void MLP::OnGPCStart() {
    RecordEvent("MLPGSE", "GPC START COMMAND");
    timer_s_ = kTimerStart_s;
    timerRunning_ = true;
    // Each countdown gets its own water: a recycled countdown in the same run would otherwise
    // reach lift-off without sound suppression.
    waterLeft_s_ = kWaterDuration_s;
}

void MLP::OnT0() {
    oapiWriteLog("MLP::OnT0() called");
    TriggerHDP();
    t0Umbilical_.action = AnimState::OPENING;
}

void MLP::ActivateSparks() {
    sparkLevel_ = 1.0;
    sparkStart_s_ = oapiGetSimTime();
}

void MLP::ActivateSSS() {
    RecordEvent("MLPGSE", "ACTIVATE SSS");
    waterOn_ = true;
}

void MLP::TriggerHDP() {
    if (groundvessels::ReleaseHoldDown(*this, ahHDP_, 0.00001, false, "MLP::TriggerHDP"))
        RecordEvent("MLPGSE", "GPC TRIGGER HDP");
}
