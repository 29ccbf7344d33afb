/*
 * Sets up a tank by type, then drives its venting and its textures from a few stored values. The
 * burnt flag and texture name outlive any one visual, so they can be loaded or set before a visual
 * exists and are applied whenever one is created. Venting hangs on ventStart_: negative until
 * clbkPostStep first finds the tank detached, then the time at which pulses begin.
 */
#include "Atlantis_Tank.h"

#include <orvex/scenario_lines.h>
#include <strings.h>

#include <cstring>
#include <string>

namespace {

//! [kg] a scenario's empty mass: an empty tank of any type weighs about 30 t.
constexpr orvex::NumberRange kEmptyMassRange_kg{1.0, 1.0e5};

struct TypeData {
    const char* prefix;
    const char* mesh;
    double emptyMass_kg;
};

//! By TankType; the prefixes are compared ignoring case.
constexpr TypeData kTypes[] = {
    {"SLWT", "Orvex/SLWT", 26535.0},
    {"LWT", "Orvex/LWT", 29937.0},
    {"SWT", "Orvex/SWT", 35425.0},
};

const TypeData& typeData(Atlantis_Tank::TankType t) {
    return kTypes[static_cast<int>(t)];
}

const VECTOR3 kVentPos{-3.12321, -2.36732, 13.4955};
const VECTOR3 kVentDir{0.788011, 0.615661, 0};
// At full level the vent uses 600 / 300 = 2 kg/s, so 400 kg would last 200 s of continuous flow.
constexpr double kVentThrust_N = 600.0;
constexpr double kVentIsp_m_s = 300.0;

constexpr const char* kBurntKey = "BURNT_TEX";
constexpr const char* kEmptyMassKey = "EMPTY_MASS";
constexpr const char* kTextureKey = "ET_TEX_NAME";

}  // namespace

Atlantis_Tank::Atlantis_Tank(OBJHANDLE hVessel, int) : VESSEL2(hVessel, 1) {}

void Atlantis_Tank::ReadType(FILEHANDLE cfg) {
    char text[256] = "";
    type_ = TankType::SLWT;
    if (!oapiReadItem_string(cfg, "Type", text, sizeof text)) return;
    for (int i = 0; i < 3; ++i) {
        // Only the beginning has to match, so "lwt-2" is an LWT. "SLWT" cannot be taken for an
        // LWT, because the comparison starts at the first letter.
        if (strncasecmp(text, kTypes[i].prefix, std::strlen(kTypes[i].prefix)) == 0) {
            type_ = static_cast<TankType>(i);
            return;
        }
    }
    oapiWriteLogV("(Atlantis_Tank::clbkSetClassCaps) %s: unknown tank type \"%s\"; building an SLWT",
                  GetName(), text);
}

void Atlantis_Tank::clbkSetClassCaps(FILEHANDLE cfg) {
    ReadType(cfg);
    const TypeData& data = typeData(type_);
    SetEnableFocus(false);
    SetSize(24.0);
    mesh_ = oapiLoadMeshGlobal(data.mesh);
    SetEmptyMass(data.emptyMass_kg);
    // The tank has no engines; the legacy groups get no thrust.
    SetISP(5000.0);
    SetMaxThrust(ENGINE_MAIN, 0);
    SetMaxThrust(ENGINE_RETRO, 0);
    SetMaxThrust(ENGINE_HOVER, 0);
    SetMaxThrust(ENGINE_ATTITUDE, 0);
    SetCW(0.2, 0.3, 1.2, 1.2);
    SetCrossSections(_V(412.1, 411.8, 72.7));
    SetRotDrag(_V(0.5, 0.5, 0.1));
    SetPMI(_V(145.6, 145.6, 10.5));
    SetPitchMomentScale(1e-4);
    SetBankMomentScale(1e-4);
    SetCameraOffset(_V(0, 0, 0));
    SetCOG_elev(-5.0);
    SetTouchdownPoints(_V(0, 9, 3), _V(-1, 1, -3), _V(1, 1, -3));
    SetLiftCoeffFunc(nullptr);

    phVent_ = CreatePropellantResource(kVentPropellant_kg);
    thVent_ = CreateThruster(kVentPos, kVentDir, kVentThrust_N, phVent_, kVentIsp_m_s, kVentIsp_m_s,
                             ISP_REF_PRESSURE);
    using PS = PARTICLESTREAMSPEC;
    // The level range starts at kSilentPulse, so the stream is invisible at 0.75, half strength at
    // 0.875 and full at 1.
    PS vent{.srcsize = 0.1,
            .srcrate = 2,
            .v0 = 50,
            .srcspread = 0,
            .lifetime = 1,
            .growthrate = 25,
            .atmslowdown = 1,
            .ltype = PS::DIFFUSE,
            .levelmap = PS::LVL_PLIN,
            .lmin = kSilentPulse,
            .lmax = 1,
            .atmsmap = PS::ATM_FLAT,
            .amin = 1,
            .amax = 1,
            .tex = nullptr};
    AddExhaustStream(thVent_, &vent);

    meshIndex_ = static_cast<int>(AddMesh(mesh_));
    ahStack_ = CreateAttachment(true, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "Orvex_ET");
}

void Atlantis_Tank::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    if (burnt_) oapiWriteLine(scn, "  BURNT_TEX");
    // The initial -1 means the scenario gave no mass; writing nothing then lets the type's own
    // mass apply on the next load.
    if (emptyMass_ > 0.0) oapiWriteScenario_float(scn, kEmptyMassKey, emptyMass_);
    if (!textureName_.empty()) oapiWriteScenario_string(scn, kTextureKey, textureName_.c_str());
}

void Atlantis_Tank::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        const char* value = nullptr;
        if (orvex::ScenarioKeyValue(line, kBurntKey)) {
            // The key alone is the flag and its value is ignored. The texture itself has to wait
            // for clbkVisualCreated, which has the mesh to put it on.
            burnt_ = true;
        } else if ((value = orvex::ScenarioKeyValue(line, kEmptyMassKey))) {
            double m = 0.0;
            if (orvex::ReadScenarioNumber(value, m, kEmptyMassRange_kg)) {
                emptyMass_ = m;
                // Replaces the type's mass that clbkSetClassCaps set; emptyMass_ keeps the number
                // for the next save.
                SetEmptyMass(m);
            } else {
                orvex::LogBadScenarioLine("Atlantis_Tank::clbkLoadStateEx", GetName(), kEmptyMassKey, line,
                                          "the type's empty mass kept");
            }
        } else if ((value = orvex::ScenarioKeyValue(line, kTextureKey))) {
            textureName_ = orvex::ReadScenarioText(value, std::string::npos);
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

void Atlantis_Tank::clbkPostStep(double simt, double, double) {
    if (GetAltitude() < 0.0) {
        oapiDeleteVessel(GetHandle());
        return;
    }
    // True in one step only, as ventStart_ then stops being negative: a tank first found free at
    // 500 s vents from 620 s. The time is not saved, so a free tank loaded from a scenario waits
    // the full 120 s again.
    if (ventStart_ < 0.0 && GetAttachmentStatus(ahStack_) == nullptr) {
        ventStart_ = simt + kVentDelay_s;
        SetPropellantMass(phVent_, kVentPropellant_kg);
    }
    // Still on the stack, so there is no venting to time.
    if (ventStart_ <= 0.0) return;

    // A pulse of value p lasts (1 - p) x 50 steps, so its length follows the frame rate.
    if (pulseSteps_ >= static_cast<int>((1.0 - pulse_) * kPulseSteps)) {
        pulseSteps_ = 0;
        double whole = 0.0;
        // The fraction of ten times the time serves as an irregular number from 0 up to 1: 620.03
        // s gives 0.3, a silent pulse.
        pulse_ = std::modf(10.0 * simt, &whole);
    }
    if (simt > ventStart_) {
        ++pulseSteps_;
        SetThrusterLevel(thVent_, pulse_ > kSilentPulse ? pulse_ : 0.0);
    } else {
        SetThrusterLevel(thVent_, 0.0);
    }
}

void Atlantis_Tank::UseBurntTexture() {
    // Set before the texture call, so that a tank without a visual, which only logs an error here,
    // is still scorched once one is created.
    burnt_ = true;
    UpdateTexture(kBurntTexture);
}

void Atlantis_Tank::UpdateTexture(const char* name) {
    SURFHANDLE tex = name && *name ? oapiLoadTexture(name) : nullptr;
    if (!oapiSetTexture(devMesh_, 1, tex)) oapiWriteLog(kTextureError);
}

void Atlantis_Tank::clbkVisualCreated(VISHANDLE vis, int) {
    visual_ = vis;
    // The device mesh belongs to this one visual, so it must be fetched again for each new one
    // before any texture is set.
    devMesh_ = meshIndex_ >= 0 ? GetDevMesh(vis, static_cast<UINT>(meshIndex_)) : nullptr;
    if (burnt_) UseBurntTexture();
    // Comes second on purpose: both calls write the same texture slot, so a named texture wins
    // over the scorched one.
    if (!textureName_.empty()) UpdateTexture(textureName_.c_str());
}

void Atlantis_Tank::clbkVisualDestroyed(VISHANDLE vis, int) {
    // A call for an older visual must not clear the handles of the current one.
    if (vis != visual_) return;
    visual_ = nullptr;
    devMesh_ = nullptr;
}
