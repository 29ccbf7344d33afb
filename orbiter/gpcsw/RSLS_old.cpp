#include "gpcsw/RSLS_old.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <cstring>

#include "Atlantis.h"
#include "gpcsw/SSME_SOP.h"

namespace dps {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kEngines = 3;
constexpr const char* kLaunchMJDKey = "LAUNCH_MJD";
constexpr const char* kTimeToLaunchKey = "T";
constexpr orvex::NumberRange kLaunchMJDRange{0.0, 1e6};
//! [s] a saved time to launch beyond a day is no countdown of the last half minute.
constexpr orvex::NumberRange kTimeToLaunchRange{-86400.0, 86400.0};

}  // namespace

RSLS_old::RSLS_old(SimpleGPCSystem* system) : SimpleGPCSoftware(system, "RSLS_old") {}

RSLS_old::~RSLS_old() = default;

void RSLS_old::Realize() {
    sop_ = dynamic_cast<SSME_SOP*>(FindSoftware("SSME_SOP"));
}

bool RSLS_old::OnMajorModeChange(unsigned int newMajorMode) {
    // Without a vessel there is no launch to sequence.
    return STS() != nullptr && newMajorMode <= 101;
}

bool RSLS_old::SetLaunchMJD(double launchMJD) {
    launchMJD_ = launchMJD;
    return true;
}

void RSLS_old::StartRSLS() {
    // Counting against no launch time puts T far below 0: the first step aborts.
    if (launchMJD_ < 0.0) oapiWriteLog("(RSLS_old::StartRSLS) Started without a launch time.");
    active_ = true;
}

// ---- scenario ----

bool RSLS_old::OnParseKeyValue(const char* keyword, const char* value) {
    if (!keyword) return false;
    // The key's number, or a log line saying what the bad value leaves as it is.
    auto read = [value](const char* key, orvex::NumberRange range, double& number, const char* consequence) {
        if (orvex::ReadScenarioNumber(value, number, range)) return true;
        fw::WriteLog(256, "(RSLS_old) Bad %s \"%s\": %s", key, value ? value : "", consequence);
        return false;
    };
    double number = 0.0;
    if (std::strcmp(keyword, kLaunchMJDKey) == 0) {
        if (read(kLaunchMJDKey, kLaunchMJDRange, number, "the sequence is not resumed")) {
            launchMJD_ = number;
            active_ = true;
            if (!tpLoaded_) resumeTp_ = true;
        }
        return true;
    }
    if (std::strcmp(keyword, kTimeToLaunchKey) == 0) {
        if (read(kTimeToLaunchKey, kTimeToLaunchRange, number, "the first step starts the count afresh")) {
            T_ = Tp_ = number;
            tpLoaded_ = true;
            resumeTp_ = false;
        }
        return true;
    }
    return false;
}

void RSLS_old::OnSaveState(FILEHANDLE scn) const {
    // An aborted or finished sequence is not taken up again.
    if (!active_ || abort_) return;
    oapiWriteScenario_string(scn, kLaunchMJDKey, orvex::FormatScenarioNumber(launchMJD_).c_str());
    oapiWriteScenario_string(scn, kTimeToLaunchKey, orvex::FormatScenarioNumber(T_).c_str());
}

// ---- vessel services ----

void RSLS_old::SignalGPCStart() {
    if (Atlantis* sts = STS()) sts->SignalGPCStart();
}
void RSLS_old::StartSparks() {
    if (Atlantis* sts = STS()) sts->StartSparks();
}
void RSLS_old::SignalT0() {
    if (Atlantis* sts = STS()) sts->SignalT0();
}
void RSLS_old::IgniteSRBs() {
    if (Atlantis* sts = STS()) sts->IgniteSRBs();
}
void RSLS_old::TriggerLiftOff() {
    if (Atlantis* sts = STS()) sts->TriggerLiftOff();
}
bool RSLS_old::GetLiftOffFlag() const {
    Atlantis* sts = STS();
    return sts && sts->GetLiftOffFlag();
}
bool RSLS_old::HasHydraulicPressure() const {
    Atlantis* sts = STS();
    return sts && sts->HasHydraulicPressure();
}

// ---- the sequence ----

void RSLS_old::OnPostStep(double, double, double mjd) {
    // Without the operating program there is no engine to command or check.
    if (!active_ || sop_ == nullptr) return;
    T_ = (launchMJD_ - mjd) * kSecondsPerDay;
    if (resumeTp_) {
        resumeTp_ = false;
        Tp_ = T_;
    }
    if (!abort_) RunChecks();
    if (abort_) {
        AbortPass();
    } else {
        RunEvents();
    }
    Tp_ = T_;
}

void RSLS_old::Fail(int engine, const std::string& message) {
    abort_ = true;
    abortT_ = T_;
    failureEngine_ = engine;
    failureMessage_ = message;
}

void RSLS_old::RunChecks() {
    auto format = [this](const char* text, int engine) {
        return fw::BoundedFormat(MESSAGE_LIMIT, "T-%f - MPS E-%d %s", T_, engine, text);
    };
    auto firstEngine = [](auto&& failed) {
        for (int n = 1; n <= kEngines; ++n)
            if (failed(n)) return n;
        return 0;
    };
    const SSME_SOP& sop = *sop_;
    const bool readinessCheck = Crosses(START_ENABLE_T) || (T_ >= READY_WINDOW_LO && T_ <= READY_WINDOW_HI);
    if (readinessCheck && firstEngine([&sop](int n) { return !sop.GetEngineReadyFlag(n); }) != 0) {
        Fail(VEHICLE, format("Engine Ready Indication Not Set", VEHICLE));
        return;
    }

    struct StatusCheck {
        bool (SSME_SOP::*flag)(int) const;
        const char* text;
    };
    const StatusCheck checks[] = {
        {&SSME_SOP::GetMajorComponentFailureFlag, "MCF"},
        {&SSME_SOP::GetDataPathFailureFlag, "Pad Data Path Failure"},
        {&SSME_SOP::GetShutdownPhaseFlag, "in Shutdown Phase"},
        {&SSME_SOP::GetPostShutdownPhaseFlag, "in Post-Shutdown Phase"},
        {&SSME_SOP::GetElectricalLockupFlag, "in Electrical Lockup Mode"},
        {&SSME_SOP::GetHydraulicLockupFlag, "in Hydraulic Lockup Mode"},
    };
    for (const StatusCheck& check : checks) {
        const int engine = firstEngine([&sop, &check](int n) { return (sop.*check.flag)(n); });
        if (engine != 0) {
            Fail(engine, format(check.text, engine));
            return;
        }
    }

    if (T_ > PC_CHECK_T) return;
    const int low = firstEngine([&sop](int n) { return sop.GetPercentChamberPress(n) < MIN_PC_PCT; });
    if (low != 0) {
        Fail(low, fw::BoundedFormat(MESSAGE_LIMIT, "T-%f - MPS Engine %d Percent Ch Press", T_, low));
    } else if (!HasHydraulicPressure()) {
        Fail(VEHICLE, fw::BoundedFormat(MESSAGE_LIMIT, "T-%f - Hydraulic system failure (APUs not on?)", T_));
    }
}

void RSLS_old::ScheduleShutdowns() {
    // Shutdown times by failure: the failed engine at once (Tp: within this step), the others 1.2 s
    // apart; a vehicle failure takes engines 2 and 3 at once and engine 1 1.2 s later.
    switch (failureEngine_) {
        case 1:
            shutdownT_ = {Tp_, T_ - 1.2, T_ - 1.2};
            break;
        case 2:
            shutdownT_ = {T_ - 2.4, Tp_, T_ - 1.2};
            break;
        case 3:
            shutdownT_ = {T_ - 2.4, T_ - 1.2, Tp_};
            break;
        default:
            shutdownT_ = {T_ - 1.2, T_, T_};
            break;
    }
    auto leaveAlone = [this](int n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        if (shutdownDone_[i]) return;
        shutdownT_[i] = NO_SHUTDOWN;
        shutdownDone_[i] = true;
        ++shutdownsCounted_;
    };
    // An engine not started yet needs no shutdown.
    for (int n = 1; n <= kEngines; ++n)
        if (T_ > ENGINE_START_T[static_cast<std::size_t>(n - 1)]) leaveAlone(n);
    // Nor does the failed engine once it is shutting down by itself (for a vehicle failure, engine 1).
    const int phaseTested = failureEngine_ == VEHICLE ? 1 : failureEngine_;
    if (sop_->GetShutdownPhaseFlag(phaseTested) || sop_->GetPostShutdownPhaseFlag(phaseTested))
        leaveAlone(phaseTested);
}

void RSLS_old::AbortPass() {
    if (firstAbortPass_) {
        shutdownsCounted_ = 0;
        firstAbortPass_ = false;
        ScheduleShutdowns();
        fw::WriteDebugLine("%s", failureMessage_.c_str());
        oapiWriteLog(failureMessage_.c_str());
    }
    for (int n = 1; n <= kEngines; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        const double s = shutdownT_[i];
        // A time equal to this step's T also lies within the next step's window; each engine is shut
        // down and counted once, so the count reaches three only when every engine is done.
        if (!shutdownDone_[i] && T_ <= s && s <= Tp_) {
            shutdownDone_[i] = true;
            sop_->SetShutdownEnableCommand(n);
            sop_->SetShutdownCommand(n);
            ++shutdownsCounted_;
            fw::WriteLog(MESSAGE_LIMIT, "T-%f - RSLS Abort SSME %d shutdown", T_, n);
        }
    }
    if (shutdownsCounted_ >= kEngines) active_ = false;
}

void RSLS_old::RunEvents() {
    if (Crosses(GPC_START_T)) SignalGPCStart();
    if (Crosses(SPARKS_T)) StartSparks();
    if (Crosses(START_ENABLE_T))
        for (int n = 1; n <= kEngines; ++n) sop_->SetStartEnableCommand(n);
    for (int n = kEngines; n >= 1; --n)
        if (Crosses(ENGINE_START_T[static_cast<std::size_t>(n - 1)])) sop_->SetStartCommand(n);
    if (T_ <= 0.0 && !GetLiftOffFlag()) {
        SignalT0();
        IgniteSRBs();
        TriggerLiftOff();
        active_ = false;
    }
}

}  // namespace dps
