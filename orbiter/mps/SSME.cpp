/*
 * Simulates one main engine: valve positions decide its phase, the phase sets the thrust level,
 * and the level becomes chamber-pressure sensor counts. OnPostStep moves the valves, runs the
 * handler of the current phase and steps the controller last. Phases run from prestart through
 * start, mainstage and shutdown to post-shutdown, where a dump thruster takes over; a start can
 * also fall straight into shutdown. The handlers share t0_, the time the phase began, and the
 * curves take the seconds since then. The scenario methods save and restore the phase, the valves
 * and the time into the phase.
 */
#include "mps/SSME.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <cmath>
#include <cstring>

#include "Atlantis.h"
#include "mps/SSMEController.h"

namespace mps {

namespace {

// Valve rates [%/s] in valve order, and the solenoid valves' rate.
constexpr double kValveRates_pct_s[VALVE_COUNT] = {120.0, 150.0, 120.0, 170.0, 210.0};
// A solenoid valve needs 2 s for its full travel at this rate.
constexpr double kSolenoidRate_pct_s = 50.0;

// The directions are unit vectors (engine 1: 0.1405 + 0.8595 = 1), and engines 2 and 3 mirror each
// other in x. CreateDump adds the vessel's centre-of-gravity offset to the position.
struct EngineMount {
    VECTOR3 position;   //!< [m] vessel frame
    VECTOR3 direction;  //!< thrust direction
};
// Engines 1 (centre), 2 (left), 3 (right).
const EngineMount kMounts[3] = {
    {{0.0, 3.387, -14.8485}, {0.0, -0.37489, 0.92707}},
    {{-1.458, 0.548, -15.8735}, {0.065, -0.2447, 0.9674}},
    {{1.458, 0.548, -15.8735}, {-0.065, -0.2447, 0.9674}},
};

// At full level the dump uses 4000 / 120 = 33.3 kg/s, which would empty 700 kg in 21 s.
constexpr double kDumpMass_kg = 700.0;
constexpr double kDumpThrust_N = 4000.0;
constexpr double kDumpIsp_m_s = 120.0;

// The oxidizer dump's exhaust: no texture of its own.
const PARTICLESTREAMSPEC kDumpStream{.flags = 0,
                                     .srcsize = 2.0,
                                     .srcrate = 0.06,
                                     .v0 = 20.0,
                                     .srcspread = 0.5,
                                     .lifetime = 0.3,
                                     .growthrate = 25.0,
                                     .atmslowdown = 5.0,
                                     .ltype = PARTICLESTREAMSPEC::DIFFUSE,
                                     .levelmap = PARTICLESTREAMSPEC::LVL_PLIN,
                                     .lmin = 0.0,
                                     .lmax = 1.0,
                                     .atmsmap = PARTICLESTREAMSPEC::ATM_FLAT,
                                     .amin = 1.0,
                                     .amax = 1.0,
                                     .tex = nullptr};

// StartLevel reaches 100 % at exactly this time and ShutdownLevel runs out at 6 s, so these
// durations and the last breakpoints of the curves must change together.
constexpr double kStartToMainstage_s = 5.0;
constexpr double kShutdownDuration_s = 6.0;
// A saved phase time lies within its phase: a start or a shutdown ends in the step that reaches its
// duration. A shutdown from above 100 % starts a little before its curve's origin (the level first runs
// down to 100 %), so its time may be slightly negative; -1 s would take a level of 222 %.
constexpr orvex::NumberRange kPhaseTimeRange_s{-1.0, kShutdownDuration_s};
//! Valve positions and the last seen positions: closed (0) to fully open (1).
constexpr orvex::NumberRange kPositionRange{0.0, 1.0};

// Scenario keys.
constexpr const char* kModelKey = "SSME_model";
constexpr const char* kIgnitersKey = "SSME_Igniters";
constexpr const char* kValvesKey = "SSME_Valves";
constexpr const char* kPhaseTimeKey = "SSME_PhaseTime";
constexpr const char* kBlockIIKey = "SSME_BLOCK_II_pos";

//! count on/off flags (0 or 1) separated by blanks: all of them or nothing stored.
bool ReadFlags(const char* text, bool* flags, int count) {
    // Holds the flags until all have been read; its eight places are the reason for the limit on
    // count.
    bool read[8] = {};
    if (count > 8) return false;
    for (int i = 0; i < count; ++i)
        if (!orvex::ReadScenarioFlag(text, read[i], &text)) return false;
    for (int i = 0; i < count; ++i) flags[i] = read[i];
    return true;
}

void LogBadLine(const std::string& engine, const char* line) {
    fw::WriteLog(400, "(SSME) %s: bad value in scenario line \"%s\"; ignored.", engine.c_str(), line);
}

}  // namespace

// Thrust level in percent, tau seconds after the start began. The pieces meet at their breakpoints
// to within about 0.02 %, so the thrust does not jump: at 3.8 s one line ends at 92.81 and the
// next begins at 92.80. A changed coefficient needs its neighbours adjusted as well.
double SSME::StartLevel(double tau) {
    if (tau <= 0.95) return 0.0;
    // The line crosses zero at about 0.951 s, just after this piece begins; the absolute value
    // keeps the level from dipping below zero there.
    if (tau <= 1.5) return std::fabs(5.09 * tau - 4.84);
    if (tau <= 1.62) return 96.67 * tau - 142.2;
    if (tau <= 2.14) return 22.5 * tau - 22.05;
    if (tau <= 2.46) return 26.1;
    if (tau <= 3.8) return 49.78 * tau - 96.35;
    if (tau <= 5.0) return 6.0 * tau + 70.0;
    return 100.0;
}

// Thrust level in percent, tau seconds into the shutdown. The pieces meet near 39 % at 0.5 s and
// near 8 % at 1.8 s, the same levels at which TimeIntoShutdown changes its formula. A negative tau
// gives more than 100 %.
double SSME::ShutdownLevel(double tau) {
    if (tau <= 0.5) return 100.0 - 122.0 * tau;
    if (tau <= 1.8) return 50.92 - 23.85 * tau;
    if (tau <= 6.0) return 11.43 - 1.9 * tau;
    return 0.0;
}

// Inverts ShutdownLevel, so that a shutdown can begin at the engine's present level instead of at
// 100 %. A level of 60 % gives 40 / 122 = 0.33 s, and 104.5 % gives -0.037 s. The lower two pieces
// use rounded slopes and are inverse only to within a few hundredths of a percent.
double SSME::TimeIntoShutdown(double level) {
    if (level >= 39.0) return (100.0 - level) / 122.0;
    if (level >= 8.0) return (50.92 - level) * 2.6 / 62.0;
    // Level 0 gives just over 6 s, so a start broken off before any thrust ends its shutdown in
    // the next step.
    return (11.43 - level) * 4.2 * 0.125;
}

double SSME::MainstageLevel(double opov) {
    // The curve is defined from an OPOV of 52.5646 % up; below it (only a restored state reaches
    // there) the level stays at the curve's lowest value.
    const double radicand = opov * 100.0 - 52.5646;
    // An OPOV position of 0.6423 gives a radicand of 11.67 and a level of about 100 %; a radicand
    // of zero gives 46 %.
    return (std::sqrt(radicand > 0.0 ? radicand : 0.0) * 0.126491 + 0.3679) * 125.0;
}

SSME::SSME(AtlantisSubsystemDirector* director, const std::string& name, unsigned short engine,
           const std::string& controllerVersion)
    : AtlantisSubsystem(director, name),
      engine_(engine),
      valves_{RateLimitedValve(0.0, kValveRates_pct_s[CCV]), RateLimitedValve(0.0, kValveRates_pct_s[MFV]),
              RateLimitedValve(0.0, kValveRates_pct_s[MOV]), RateLimitedValve(0.0, kValveRates_pct_s[FPOV]),
              RateLimitedValve(0.0, kValveRates_pct_s[OPOV])},
      solenoids_{SolenoidValve(false, kSolenoidRate_pct_s), SolenoidValve(false, kSolenoidRate_pct_s),
                 SolenoidValve(false, kSolenoidRate_pct_s)} {
    // The derived engine class is not constructed yet, so the controller's constructor must not
    // rely on that class's overrides or on the sensor arrays it fills.
    controller_ = std::make_unique<SSMEController_BLOCK_II>(this, controllerVersion);
    // Another engine number leaves position and direction at their initial values and keeps the
    // table index in range.
    if (engine >= 1 && engine <= 3) {
        position_ = kMounts[engine - 1].position;
        direction_ = kMounts[engine - 1].direction;
    }
}

SSME::~SSME() {
    // The controller holds a pointer to this engine, so it goes while the engine's members still
    // exist.
    controller_.reset();
    // The thruster draws on the propellant resource and is therefore deleted before it.
    if (dumpThruster_) GetVessel()->DelThruster(dumpThruster_);
    if (dumpPropellant_) GetVessel()->DelPropellantResource(dumpPropellant_);
}

void SSME::Realize() {
    // The derived constructor sets these three values, so this call has to wait until construction
    // is over.
    GetVessel()->SetSSMEParams(engine_, maxThrust_, ispVacuum_, ispSeaLevel_);
    controller_->Realize();
}

void SSME::OnPostStep(double simT, double simDT, double) {
    // The valves move first, so the phase handler judges this step's positions. The controller
    // steps last and sees this step's sensor values; the valve commands it gives then move the
    // valves in the next step.
    for (RateLimitedValve& valve : valves_) valve.Step(simDT);
    for (SolenoidValve& valve : solenoids_) valve.Step(simDT);
    // Must precede the handlers, which measure their time from t0_.
    ResolvePhaseStart(simT, simDT);
    lastStepTime_ = simT;

    switch (state_) {
        case PRESTART:
            OnPreStart(simT, simDT);
            break;
        case START:
            OnStart(simT, simDT);
            break;
        case MAINSTAGE:
            OnMainstage(simT, simDT);
            break;
        case SHUTDOWN:
            OnShutdown(simT, simDT);
            break;
        case POSTSHUTDOWN:
            OnPostShutdown(simT, simDT);
            break;
        default:
            break;
    }
    controller_->Step(simT, simDT);
}

void SSME::ResolvePhaseStart(double t, double dt) {
    if (!restoredPhaseTime_) return;
    // The saved time was measured at the last step before the save; this step is the first after it.
    t0_ = (t - dt) - *restoredPhaseTime_;
    restoredPhaseTime_.reset();
}

void SSME::SetLevel(double level_pct) {
    GetVessel()->SetSSMEThrustLevel(engine_, level_pct);
}

double SSME::ReportedLevel() const {
    return GetVessel()->GetSSMEThrustLevel(engine_);
}

// Creates a full dump tank and a thruster at the engine's mount. OnShutdown calls it only while
// there is no thruster, so a second tank is not added.
void SSME::CreateDump() {
    Atlantis* vessel = GetVessel();
    dumpPropellant_ = vessel->CreatePropellantResource(kDumpMass_kg, kDumpMass_kg, 1.0);
    dumpThruster_ =
        vessel->CreateThruster(vessel->GetOrbiterCoGOffset() + position_, direction_, kDumpThrust_N,
                               dumpPropellant_, kDumpIsp_m_s, kDumpIsp_m_s, ISP_REF_PRESSURE);
    // AddExhaustStream takes a pointer to a modifiable specification, so it gets a local copy of
    // the constant.
    PARTICLESTREAMSPEC stream = kDumpStream;
    dumpStream_ = vessel->AddExhaustStream(dumpThruster_, &stream);
}

void SSME::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, kModelKey, state_);
    std::string text = fw::BoundedFormat(256, "%d %d %d %d %d %d", igniters_[0], igniters_[1], igniters_[2],
                                         igniters_[3], igniters_[4], igniters_[5]);
    oapiWriteScenario_string(scn, kIgnitersKey, text.c_str());
    // Positions are written exactly: a valve restored a hair off its command reads as moving.
    text = orvex::FormatScenarioNumbers({valves_[CCV].GetPosition(), valves_[MFV].GetPosition(),
                                         valves_[MOV].GetPosition(), valves_[FPOV].GetPosition(),
                                         valves_[OPOV].GetPosition()}) +
           fw::BoundedFormat(64, " %d %d %d", solenoids_[0].IsOpen(), solenoids_[1].IsOpen(),
                             solenoids_[2].IsOpen());
    oapiWriteScenario_string(scn, kValvesKey, text.c_str());
    // Without the time into the start or shutdown a restored engine would evaluate its curve from
    // simulation time 0.
    if (state_ == START || state_ == SHUTDOWN) {
        // A save made before the first step after a load finds t0_ not yet worked out, so the
        // restored time is written back unchanged.
        const double phase = restoredPhaseTime_ ? *restoredPhaseTime_ : lastStepTime_ - t0_;
        oapiWriteScenario_string(scn, kPhaseTimeKey, orvex::FormatScenarioNumber(phase).c_str());
    }
    SaveModelState(scn);
    controller_->SaveState(scn);
}

// Offers the line to the engine's own keys, then to the model's, and last to the controller, whose
// answer is returned. A known key with a bad value is logged and still counts as handled; the
// state it would have set stays as it was.
bool SSME::OnParseLine(const char* line) {
    if (const char* values = orvex::ScenarioKeyValue(line, kModelKey)) {
        int state = 0;
        if (orvex::ReadScenarioInt(values, state, PRESTART, POSTSHUTDOWN))
            state_ = static_cast<short>(state);
        else
            LogBadLine(GetIdentifier(), line);
        return true;
    }
    if (const char* values = orvex::ScenarioKeyValue(line, kIgnitersKey)) {
        bool flags[IGNITER_COUNT] = {};
        if (ReadFlags(values, flags, IGNITER_COUNT)) {
            for (int i = 0; i < IGNITER_COUNT; ++i) igniters_[static_cast<std::size_t>(i)] = flags[i];
        } else {
            LogBadLine(GetIdentifier(), line);
        }
        return true;
    }
    if (const char* values = orvex::ScenarioKeyValue(line, kValvesKey)) {
        double pos[VALVE_COUNT] = {};
        bool open[SOLENOID_COUNT] = {};
        const char* rest = nullptr;
        // The flags follow the five positions on the same line, and rest is filled by the first
        // call, so the two reads must keep this order. Nothing is stored unless all eight values
        // are good.
        if (orvex::ReadScenarioNumbers(values, pos, VALVE_COUNT, kPositionRange, &rest) &&
            ReadFlags(rest, open, SOLENOID_COUNT)) {
            for (int i = 0; i < VALVE_COUNT; ++i) valves_[static_cast<std::size_t>(i)].Set(pos[i]);
            for (int i = 0; i < SOLENOID_COUNT; ++i) solenoids_[static_cast<std::size_t>(i)].Set(open[i]);
        } else {
            LogBadLine(GetIdentifier(), line);
        }
        return true;
    }
    if (const char* values = orvex::ScenarioKeyValue(line, kPhaseTimeKey)) {
        double phase = 0.0;
        if (orvex::ReadScenarioNumber(values, phase, kPhaseTimeRange_s))
            restoredPhaseTime_ = phase;
        else
            LogBadLine(GetIdentifier(), line);
        return true;
    }
    if (ParseModelLine(line)) return true;
    return controller_->ParseLine(line);
}

// ---- Block II ----

SSME_BLOCK_II::SSME_BLOCK_II(AtlantisSubsystemDirector* director, const std::string& name,
                             unsigned short engine, int, const std::string& controllerVersion)
    : SSME(director, name, engine, controllerVersion) {
    // WriteChamberPressure writes up to index 17 of the first array, so that one may not shrink
    // below 18 entries.
    sensors_[0].assign(20, 0.0);
    sensors_[1].assign(16, 0.0);
    sensors_[2].assign(4, 0.0);
    sensors_[3].assign(4, 0.0);
    maxThrust_ = 2275094.273;
    ispVacuum_ = 4442.41245;
    ispSeaLevel_ = 3559.81395;
}

SSME_BLOCK_II::~SSME_BLOCK_II() = default;

// Stores the reported level in entries 14 and 16 and the commanded level in 15 and 17, both
// converted to counts. The phase handlers call it during start, mainstage and shutdown; after
// shutdown the last values stay.
void SSME_BLOCK_II::WriteChamberPressure(double reported, double commanded) {
    std::vector<double>& pc = sensors_[0];
    const double reportedCounts = Counts(reported);
    const double commandedCounts = Counts(commanded);
    // The stamp moves only with a new value, compared bit for bit: in steady thrust the readers then
    // skip their comparison of every array.
    if (!SameBits(pc[14], reportedCounts) || !SameBits(pc[16], reportedCounts) ||
        !SameBits(pc[15], commandedCounts) || !SameBits(pc[17], commandedCounts)) {
        // Both pairs are written together with the stamp; a value changed without raising the
        // stamp would go unnoticed by readers that rely on it.
        pc[14] = pc[16] = reportedCounts;
        pc[15] = pc[17] = commandedCounts;
        ++sensorStamp_;
    }
    // Tells OnPreStart that the arrays no longer hold their prestart values.
    prestartSensors_ = false;
}

void SSME_BLOCK_II::OnPreStart(double t, double) {
    // The first opening of the MFV starts the engine. This step still sets zero thrust, and
    // OnStart takes over in the next one with its time counted from here.
    if (valves_[MFV].GetPosition() != 0.0) {
        t0_ = t;
        state_ = START;
    }
    // The arrays are filled once rather than in each step, so the stamp stays still while the
    // engine waits. The second array counts down from 512 to 497.
    if (!prestartSensors_) {
        sensors_[0].assign(sensors_[0].size(), 0.0);
        for (std::size_t k = 0; k < sensors_[1].size(); ++k) sensors_[1][k] = 512.0 - static_cast<double>(k);
        sensors_[2].assign(sensors_[2].size(), 0.0);
        sensors_[3].assign(sensors_[3].size(), 0.0);
        ++sensorStamp_;
        prestartSensors_ = true;
    }
    SetLevel(0.0);
}

void SSME_BLOCK_II::OnStart(double t, double) {
    const double tau = t - t0_;
    const double level = StartLevel(tau);
    SetLevel(level);
    // Read back after SetLevel, so the vessel is asked once it has this step's level.
    const double reported = ReportedLevel();
    WriteChamberPressure(reported, level);

    const double mfv = valves_[MFV].GetPosition();
    const double mov = valves_[MOV].GetPosition();
    // Compares with the positions of the last good step. A valve that stands still passes; the
    // slightest closing of MFV or MOV ends the start.
    if (mfv >= lastMFV_ && mov >= lastMOV_) {
        lastMFV_ = mfv;
        lastMOV_ = mov;
        // The MOV must be fully open by now, or the first mainstage step turns to shutdown.
        if (tau >= kStartToMainstage_s) {
            t0_ = t;
            state_ = MAINSTAGE;
        }
    } else {
        // A valve has begun to close: the shutdown curve takes over from the present level.
        state_ = SHUTDOWN;
        // A start broken off at 26.1 % enters the shutdown curve at 24.82 * 2.6 / 62 = 1.04 s,
        // where that curve also stands at 26.1 %.
        t0_ = t - TimeIntoShutdown(reported);
    }
}

void SSME_BLOCK_II::OnMainstage(double t, double dt) {
    // Any position short of fully open ends mainstage; the MFV is not looked at here.
    if (valves_[MOV].GetPosition() < 1.0) {
        t0_ = t - TimeIntoShutdown(ReportedLevel());
        state_ = SHUTDOWN;
        // Run in this same step, so the level and the sensors are not left without an update.
        // Since t0_ was set from the present level, the thrust continues from there without a
        // jump.
        OnShutdown(t, dt);
        return;
    }
    const double level = MainstageLevel(valves_[OPOV].GetPosition());
    SetLevel(level);
    WriteChamberPressure(ReportedLevel(), level);
}

void SSME_BLOCK_II::OnShutdown(double t, double) {
    const double tau = t - t0_;
    const double level = ShutdownLevel(tau);
    SetLevel(level);
    // The curve's level serves as both reported and commanded value; the vessel is not asked.
    WriteChamberPressure(level, level);
    if (tau >= kShutdownDuration_s) {
        t0_ = t;
        state_ = POSTSHUTDOWN;
        if (dumpThruster_ == nullptr) CreateDump();
    }
}

void SSME_BLOCK_II::OnPostShutdown(double, double) {
    SetLevel(0.0);
    if (dumpThruster_) {
        Atlantis* vessel = GetVessel();
        // The dump follows the MOV: it stops when the valve is closed and weakens as the tank
        // empties.
        vessel->SetThrusterLevel(
            dumpThruster_, valves_[MOV].GetPosition() * vessel->GetPropellantLevel(dumpPropellant_) / 100.0);
    }
}

void SSME_BLOCK_II::SaveModelState(FILEHANDLE scn) const {
    // Without these positions a valve that had begun to close around the save would pass OnStart's
    // comparison with zero, and the start would go on.
    oapiWriteScenario_string(scn, kBlockIIKey, orvex::FormatScenarioNumbers({lastMFV_, lastMOV_}).c_str());
}

bool SSME_BLOCK_II::ParseModelLine(const char* line) {
    const char* values = orvex::ScenarioKeyValue(line, kBlockIIKey);
    // False only for a foreign key, which lets OnParseLine pass the line on to the controller.
    if (values == nullptr) return false;
    double last[2] = {};
    if (orvex::ReadScenarioNumbers(values, last, 2, kPositionRange)) {
        lastMFV_ = last[0];
        lastMOV_ = last[1];
    } else {
        LogBadLine(GetIdentifier(), line);
    }
    return true;
}

}  // namespace mps
