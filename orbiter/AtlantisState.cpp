// The orbiter's scenario state: the vessel keys, the payload table, and the routing of the other lines
// to the panel groups, the subsystem director and the host.
//
// Vessel keys (saved in this order, read in any order):
//   MISSION <name>              CONFIGURATION <0..3>        STACK_COG <x> <y> <z>
//   SSME_GIMBAL <pitch> <yaw> x3                          SRB_GIMBAL <pitch> <yaw> x2
//   ODS
//   SPEEDBRAKE <state-1> <position> <command>             WING_NAME <text>
//   GEAR <action> <position>    STBD_MPM    RMS             CARGO_STATIC_MESH <name>
//   CARGO_STATIC_OFS <x> <y> <z>                          PAYLOAD_MASS <kg>
//   OPS <major mode>            PAYLOAD <name> <position> <second> <int>
//   PLBD_CAM <tilt A> <pan A> ... <tilt D> <pan D>
// Read only: MET <s>, SRB_IGNITION_TIME <s> (ignored), ENGINE FAIL <engine> <MET>.
// A key matches as a whole word: followed by a blank, a tab or the end of the line. A number that is not
// finite or lies outside its quantity's range (below) is refused with the key's log line; the value
// before it is kept.
#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Atlantis.h"
#include "OrvexVessel.h"
#include "dps/MasterTimingUnit.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "panels/PanelA8.h"
#include "systems/RMSSystem.h"
#include "systems/StbdMPMSystem.h"

namespace {

constexpr std::size_t kMaxMissionName = 255;
constexpr std::size_t kMaxPanelName = 255;
constexpr std::size_t kMaxPayloadName = 100;

//! Panel A8 operates both the arm and the starboard MPM: the first of them to be created brings it.
void AddPanelA8Once(vc::PanelGroup<Atlantis>& aft, Atlantis* vessel) {
    if (!aft.HasPanel("A8")) aft.AddPanel(std::make_unique<vc::PanelA8>(vessel));
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Physical ranges of the vessel keys' numbers; a value outside is refused with the key's log line.
constexpr orvex::NumberRange kUnitRange{0.0, 1.0};  //!< speedbrake position and command
//! [s] a mission elapsed time: the timing unit's clocks wrap after their period.
constexpr orvex::NumberRange kMETRange_s{0.0, dps::MasterTimingUnit::PERIOD_s};
//! [deg] main-engine and booster gimbal angles: a few degrees at most.
constexpr orvex::NumberRange kGimbalRange_deg{-90.0, 90.0};
//! [deg] payload-bay camera tilt and pan: the cameras turn within +-170 degrees.
constexpr orvex::NumberRange kCameraRange_deg{-170.0, 170.0};
//! [kg] payload mass: far above the heaviest cargo the bay carries (about 29 t), never negative.
constexpr orvex::NumberRange kPayloadMassRange_kg{0.0, 1.0e5};
//! [m] offsets along the vessel (cargo mesh, payload points): the orbiter is 37 m long.
constexpr orvex::NumberRange kVesselOffsetRange_m{-100.0, 100.0};
//! The payload entries' second value: read as single precision, so any finite float.
constexpr orvex::NumberRange kSingleRange{-FLT_MAX, FLT_MAX};
//! Major modes are three-digit numbers; 0 requests none.
constexpr int kMaxMajorMode = 999;
//! Main engines of the failure request: 0, 1, 2.
constexpr int kEngineCount = 3;

//! Three numbers of an offset along the vessel into v; false (v kept) when they are not that.
bool ReadOffset(const char* text, VECTOR3& v) {
    double xyz[3];
    if (!orvex::ReadScenarioNumbers(text, xyz, 3, kVesselOffsetRange_m)) return false;
    v = _V(xyz[0], xyz[1], xyz[2]);
    return true;
}

void LogBadLine(const char* line) {
    orvex::LogBadScenarioValue("OrvexVessel", line);
}

struct PayloadRow {
    const char* prefix;
    int firstEntry;
    int count;
};
constexpr PayloadRow kPayloadRows[] = {
    {"CACTIVE", 0, 3},
    {"CPASSIVE", 3, 4},
    {"PORT", 7, 4},
    {"STBD", 11, 4},
};

}  // namespace

// ---- saving ----

void Atlantis::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    if (!mission_->GetMissionFileName().empty())
        oapiWriteScenario_string(scn, "MISSION", mission_->GetMissionFileName().c_str());
    oapiWriteScenario_int(scn, "CONFIGURATION", stackStatus_);
    // The centre of gravity moves in steps of more than COG_TOLERANCE_m: a resumed run goes on from
    // the step the saved one stood at, not from the centre its parts give at the load.
    if (!(stackCoG_ == _V(0, 0, 0))) oapiWriteScenario_vec(scn, "STACK_COG", stackCoG_);
    // The engines' gimbal between two guidance commands, about their null directions.
    auto writeGimbals = [scn](const char* key, const auto& angles) {
        bool any = false;
        std::string text;
        for (const auto& a : angles) {
            any = any || a[0] != 0.0 || a[1] != 0.0;
            text += (text.empty() ? "" : " ") + orvex::FormatScenarioNumbers({a[0], a[1]});
        }
        if (any) oapiWriteScenario_string(scn, key, text.c_str());
    };
    if (ssmeThrusters_[0]) writeGimbals("SSME_GIMBAL", ssmeGimbal_deg_);
    if (srbThrusters_[0]) writeGimbals("SRB_GIMBAL", srbGimbal_deg_);
    if (hasODS_) oapiWriteLine(scn, "  ODS");
    if (speedbrakeState_ != AnimState::CLOSED) {
        const std::string text = fw::BoundedFormat(256, "%d %0.4f %0.4f", speedbrakeState_ - 1,
                                                   speedbrakePosition_, speedbrakeCommand_);
        oapiWriteScenario_string(scn, "SPEEDBRAKE", text.c_str());
    }
    oapiWriteScenario_string(scn, "WING_NAME", wingName_.c_str());
    WriteScenario_state(scn, "GEAR", gear_);
    if (stbdMPM_) oapiWriteLine(scn, "  STBD_MPM");
    if (rms_) oapiWriteLine(scn, "  RMS");
    if (hasCargoMesh_) {
        oapiWriteScenario_string(scn, "CARGO_STATIC_MESH", cargoMesh_.c_str());
        if (!(cargoOffset_ == _V(0, 0, 0))) oapiWriteScenario_vec(scn, "CARGO_STATIC_OFS", cargoOffset_);
    }
    if (payloadMass_kg_ != 0.0) oapiWriteScenario_float(scn, "PAYLOAD_MASS", payloadMass_kg_);
    // A mode requested by the scenario but not yet entered (no step since the load) is the one kept.
    const unsigned int pendingMode = gpcSystem_->GetPendingMajorMode();
    oapiWriteScenario_int(scn, "OPS",
                          pendingMode != dps::SimpleGPCSystem::NO_PENDING_MODE ? static_cast<int>(pendingMode)
                                                                               : GetGPCMajorMode());
    WritePayloadLines(scn);
    const std::string cameras =
        fw::BoundedFormat(400, "%0.4f %0.4f %0.4f %0.4f %0.4f %0.4f %0.4f %0.4f", plbdCamera_deg_[0],
                          plbdCamera_deg_[1], plbdCamera_deg_[2], plbdCamera_deg_[3], plbdCamera_deg_[4],
                          plbdCamera_deg_[5], plbdCamera_deg_[6], plbdCamera_deg_[7]);
    oapiWriteScenario_string(scn, "PLBD_CAM", cameras.c_str());

    oapiWriteLog("OrvexVessel:\tSave subsystem states...");
    director_->SaveState(scn);
    oldPanels_.OnSaveState(scn);
    oapiWriteLog("OrvexVessel:\tSave panel states...");
    oapiWriteLog("\tForward flight deck");
    for (PanelGroupIndex group : PANEL_GROUP_SAVE_ORDER) {
        if (group == PANEL_GROUP_SAVE_AFT_DECK) oapiWriteLog("\tAft flight deck");
        panelGroups_[group].OnSaveState(scn);
    }
    oapiWriteLog("OrvexVessel:\tSaving state done.");
}

void Atlantis::WritePayloadLines(FILEHANDLE scn) const {
    for (const PayloadRow& row : kPayloadRows) {
        for (int i = 0; i < row.count; ++i) {
            const PayloadEntry& e = payloads_[static_cast<std::size_t>(row.firstEntry + i)];
            const std::string line = fw::BoundedFormat(400, "   PAYLOAD %s%1d %f %f %d", row.prefix, i + 1,
                                                       e.position_m, e.second, static_cast<int>(e.value));
            oapiWriteLine(scn, line.c_str());
        }
    }
}

// ---- loading ----

void Atlantis::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    speedbrakePosition_ = 0.0;
    speedbrakeState_ = AnimState::CLOSED;
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (ParseVesselKey(scn, line)) continue;
        if (fw::StartsWithNoCase(line, "@SUBSYSTEM")) {
            // The director reads or skips the whole block; its header is not the host's.
            director_->ParseScenarioLine(scn, line);
            continue;
        }
        if (oldPanels_.OnParseLine(line)) continue;
        if (director_->ParseScenarioLine(scn, line)) continue;
        ParseScenarioLineEx(line, status);
    }
    ApplyStackConfiguration();
    if (loadedStackCoG_) ApplyStackCoG(*loadedStackCoG_, true);
    ApplySavedGimbals();
    ApplyAnimationStates();
}

bool Atlantis::ParseVesselKey(FILEHANDLE scn, char* line) {
    const char* rest = nullptr;
    if ((rest = orvex::ScenarioKeyValue(line, "CONFIGURATION"))) {
        int value = 0;
        if (!orvex::ReadScenarioInt(rest, value, INT_MIN, INT_MAX)) {
            LogBadLine(line);
        } else if (value < STACK_PAD || value > STACK_ORBITER) {
            fw::WriteLog(
                400, "(OrvexVessel) CONFIGURATION %d is no stack configuration; orbiter alone is applied.",
                value);
            stackStatus_ = STACK_ORBITER;
        } else {
            stackStatus_ = value;
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "MISSION"))) {
        const std::string name = orvex::ReadScenarioText(rest, kMaxMissionName);
        fw::WriteLog(400, "(OrvexVessel) Loading mission %s", name.c_str());
        mission_ = orvexGetMission(name);
        if (mission_->UseRMS() && !rms_) CreateArm();
        if (mission_->UseSTBDMPM() && !stbdMPM_) CreateStbdMPM();
        hasKUBand_ = mission_->UseKUBand();
    } else if ((rest = orvex::ScenarioKeyValue(line, "STACK_COG"))) {
        VECTOR3 cog;
        if (ReadOffset(rest, cog))
            loadedStackCoG_ = cog;
        else
            LogBadLine(line);
    } else if ((rest = orvex::ScenarioKeyValue(line, "SSME_GIMBAL")) ||
               (rest = orvex::ScenarioKeyValue(line, "SRB_GIMBAL"))) {
        // Within the engines' own limits; the setters clamp them again when they are applied.
        const bool ssme = orvex::ScenarioKeyValue(line, "SSME_GIMBAL") != nullptr;
        double angles[6];
        const int n = ssme ? 6 : 4;
        if (!orvex::ReadScenarioNumbers(rest, angles, n, kGimbalRange_deg)) {
            LogBadLine(line);
        } else if (ssme) {
            loadedSSMEGimbal_deg_ = {
                {{angles[0], angles[1]}, {angles[2], angles[3]}, {angles[4], angles[5]}}};
        } else {
            loadedSRBGimbal_deg_ = {{{angles[0], angles[1]}, {angles[2], angles[3]}}};
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "MET"))) {
        if (!orvex::ReadScenarioNumber(rest, met_s_, kMETRange_s)) LogBadLine(line);
    } else if (orvex::ScenarioKeyValue(line, "ODS")) {
        hasODS_ = true;
    } else if ((rest = orvex::ScenarioKeyValue(line, "SPEEDBRAKE"))) {
        double values[2];  // position, command
        int n = 0;
        const char* end = nullptr;
        if (!orvex::ReadScenarioInt(rest, n, INT_MIN, INT_MAX, &end) ||
            !orvex::ReadScenarioNumbers(end, values, 2, kUnitRange)) {
            LogBadLine(line);
        } else {
            speedbrakePosition_ = values[0];
            speedbrakeCommand_ = values[1];
            // Saved states are 0..3 (closed, open, closing, opening); anything else stays closed.
            if (n >= 0 && n <= 3) {
                speedbrakeState_ = n + 1;
            } else {
                LogBadLine(line);
                speedbrakeState_ = AnimState::CLOSED;
            }
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "WING_NAME"))) {
        wingName_ = orvex::ReadScenarioText(rest, WING_NAME_LENGTH);
    } else if ((rest = orvex::ScenarioKeyValue(line, "GEAR"))) {
        AnimState gear = gear_;
        if (!sscan_state(rest, gear)) {
            LogBadLine(line);
        } else {
            if (gear.action == AnimState::STOPPED) gear.action = AnimState::CLOSED;
            gear_ = gear;
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "SRB_IGNITION_TIME"))) {
        double ignored = 0.0;
        if (!orvex::ReadScenarioNumber(rest, ignored, orvex::kAnyFinite)) LogBadLine(line);
    } else if ((rest = orvex::ScenarioKeyValue(line, "PLBD_CAM"))) {
        if (orvex::ReadScenarioNumbers(rest, plbdCamera_deg_.data(), static_cast<int>(plbdCamera_deg_.size()),
                                       kCameraRange_deg)) {
            plbdCameraChanged_ = true;
        } else {
            LogBadLine(line);
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "PAYLOAD_MASS"))) {
        if (!orvex::ReadScenarioNumber(rest, payloadMass_kg_, kPayloadMassRange_kg)) LogBadLine(line);
    } else if ((rest = orvex::ScenarioKeyValue(line, "CARGO_STATIC_MESH"))) {
        std::string mesh;
        if (!orvex::ReadScenarioWord(rest, mesh, CARGO_MESH_LENGTH)) {
            LogBadLine(line);
        } else {
            cargoMesh_ = mesh;
            hasCargoMesh_ = true;
        }
    } else if ((rest = orvex::ScenarioKeyValue(line, "CARGO_STATIC_OFS"))) {
        if (!ReadOffset(rest, cargoOffset_)) LogBadLine(line);
    } else if (orvex::ScenarioKeyValue(line, "RMS") && !rms_) {
        CreateArm();
    } else if (orvex::ScenarioKeyValue(line, "STBD_MPM") && !stbdMPM_) {
        CreateStbdMPM();
    } else if ((rest = orvex::ScenarioKeyValue(line, "OPS"))) {
        int mode = 0;
        if (orvex::ReadScenarioInt(rest, mode, 0, kMaxMajorMode))
            gpcSystem_->SetMajorMode(static_cast<unsigned int>(mode));
        else
            LogBadLine(line);
    } else if ((rest = orvex::ScenarioKeyValue(line, "ENGINE FAIL"))) {
        int engine = 0;
        const char* end = nullptr;
        double met = 0.0;
        if (!orvex::ReadScenarioInt(rest, engine, 0, kEngineCount - 1, &end) ||
            !orvex::ReadScenarioNumber(end, met, kMETRange_s)) {
            LogBadLine(line);
        } else {
            engineFailure_ = {engine, met, true};
        }
    } else if (orvex::ScenarioKeyValue(line, "PAYLOAD")) {
        ParsePayloadLine(line);
    } else if (orvex::ScenarioKeyValue(line, "@PANEL")) {
        ReadPanelBlock(scn, line);
    } else {
        return false;
    }
    return true;
}

bool Atlantis::ParsePayloadLine(const char* line) {
    const char* rest = orvex::ScenarioKeyValue(line, "PAYLOAD");
    if (!rest) return false;
    std::string name;
    const char* values = rest;
    orvex::ReadScenarioWord(rest, name, kMaxPayloadName, &values);
    double read[2] = {};
    int value = 0;
    const char* end = nullptr;
    if (!orvex::ReadScenarioNumber(values, read[0], kVesselOffsetRange_m, &end) ||
        !orvex::ReadScenarioNumber(end, read[1], kSingleRange, &end) ||
        !orvex::ReadScenarioInt(end, value, INT16_MIN, INT16_MAX)) {
        LogBadLine(line);
        return true;
    }
    // Kept to single precision, as the entries have always been read.
    const float position = static_cast<float>(read[0]), second = static_cast<float>(read[1]);
    fw::WriteLog(400, "PAYLOAD %s %f %f %d", name.c_str(), position, second, value);
    for (const PayloadRow& row : kPayloadRows) {
        const std::size_t n = std::strlen(row.prefix);
        if (!fw::StartsWithNoCase(name.c_str(), row.prefix)) continue;
        int index = 0;
        if (orvex::ReadScenarioInt(name.c_str() + n, index, 1, row.count)) {
            PayloadEntry& e = payloads_[static_cast<std::size_t>(row.firstEntry + index - 1)];
            e.position_m = position;
            e.second = second;
            e.value = static_cast<std::int16_t>(value);
        }
        return true;
    }
    return false;
}

void Atlantis::ReadPanelBlock(FILEHANDLE scn, const char* line) {
    const char* rest = orvex::ScenarioKeyValue(line, "@PANEL");
    std::string name;
    fw::ReadQuotedName(SkipBlanks(rest), kMaxPanelName, name);
    fw::WriteLog(400, "\tLook up panel \"%s\"... \t\t(%s)", name.c_str(), line);
    bool held = false;
    for (PanelGroupIndex group : PANEL_GROUP_PARSE_ORDER) {
        if (!panelGroups_[group].HasPanel(name)) continue;
        // The first group holding the panel reads the block up to its end; names are unique.
        held = true;
        panelGroups_[group].ParsePanelBlock(name, scn);
        break;
    }
    if (!held) {
        // Its lines belong to no part of this vessel: skip them rather than offer them as vessel keys.
        fw::WriteLog(400, "(OrvexVessel) No panel \"%s\"; its block is skipped.", name.c_str());
        fw::SkipBlock(scn, "@ENDPANEL");
    }
    oapiWriteLog("\tLeave @PANEL block.");
}

// The arm and the starboard MPM join the director after the roster the constructor built, in the
// order the scenario asks for them; each is created once.
void Atlantis::CreateArm() {
    if (rms_) return;
    rms_ = Add(std::make_unique<RMSSystem>(director_.get()));
    AddPanelA8Once(panelGroups_[PG_AFT], this);
}

void Atlantis::CreateStbdMPM() {
    if (stbdMPM_) return;
    stbdMPM_ = Add(std::make_unique<StbdMPMSystem>(director_.get()));
    AddPanelA8Once(panelGroups_[PG_AFT], this);
}

void Atlantis::ApplyStackConfiguration() {
    ClearMeshes();
    switch (stackStatus_) {
        case STACK_PAD:
            ConfigurePadStack();
            break;
        case STACK_SRB:
            ConfigureBoosterFlight(met_s_);
            break;
        case STACK_ET:
            ConfigureTankStack();
            break;
        default:
            ConfigureOrbiterAlone();
            break;
    }
    if (stackStatus_ > STACK_PAD && mtu_) mtu_->StartMET();
}

void Atlantis::clbkSetStateEx(const void* status) {
    DefSetStateEx(status);
    oapiWriteLog("(orvex)Set Orbiter configuration.");
    ConfigureOrbiterAlone();
}
