#include "OrvexLCC.h"

#include <interop/Lookup.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace {

constexpr const char* kLaunchMJDKey = "LAUNCH_MJD";
constexpr const char* kPadNameKey = "PAD_NAME";
constexpr const char* kShuttleNameKey = "SHUTTLE_NAME";
constexpr const char* kAbortLine = "Launch aborted: No hydraulic pressure (check APUs)";
constexpr double kDisplayLimit_s = 3.6e9;  //!< [s] the countdown line shows at most a million hours
constexpr std::size_t kDebugLineSize = 256;
constexpr const char* kStepWhere = "OrvexLCC::clbkPreStep";
//! A launch time: -1 (none, as saved without one) or an MJD up to a million (about the year 4600), so
//! the saved "%f" text always fits its line.
constexpr orvex::NumberRange kLaunchMJDRange{-1.0, 1.0e6};

//! The center takes only the orbiter's class itself, not a longer name that begins with it.
IOrvexOrbiter* AsCenterOrbiter(VESSEL* v) {
    return interop::AsOrbiter(v, false);
}

}  // namespace

OrvexLCC::OrvexLCC(OBJHANDLE hVessel, int flightmodel)
    : VESSEL2(hVessel, flightmodel),
      tower_("tower", interop::AsLaunchTower),
      orbiter_("orbiter", AsCenterOrbiter),
      events_{{{450.0, true}, {240.0, false}, {150.0, true}, {31.0, false}, {0.0, true}}} {}

OrvexLCC::~OrvexLCC() = default;

void OrvexLCC::clbkSaveState(FILEHANDLE scn) {
    VESSEL2::clbkSaveState(scn);
    char mjd[64];
    std::snprintf(mjd, sizeof mjd, "%f", launchMJD_);
    oapiWriteScenario_string(scn, kLaunchMJDKey, mjd);
    oapiWriteScenario_string(scn, kPadNameKey, padName_.c_str());
    oapiWriteScenario_string(scn, kShuttleNameKey, shuttleName_.c_str());
}

void OrvexLCC::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        const char* value = nullptr;
        if ((value = orvex::ScenarioKeyValue(line, kLaunchMJDKey))) {
            double mjd = 0.0;
            if (orvex::ReadScenarioNumber(value, mjd, kLaunchMJDRange)) {
                launchMJD_ = mjd;
            } else {
                orvex::LogBadScenarioLine("OrvexLCC::clbkLoadStateEx", GetName(), kLaunchMJDKey, line,
                                          "no launch time");
            }
        } else if ((value = orvex::ScenarioKeyValue(line, kPadNameKey))) {
            orvex::ReadScenarioWord(value, padName_, kMaxNameLength);
        } else if ((value = orvex::ScenarioKeyValue(line, kShuttleNameKey))) {
            orvex::ReadScenarioWord(value, shuttleName_, kMaxNameLength);
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

void OrvexLCC::clbkPostCreation() {
    VESSEL2::clbkPostCreation();
    tower_.Bind(padName_);
    orbiter_.Bind(shuttleName_);
}

bool OrvexLCC::Pending() const {
    return std::any_of(events_.begin(), events_.end(), [](const Event& e) { return e.due && !e.issued; });
}

void OrvexLCC::Issue(EventId id, IOrvexOrbiter* orbiter) {
    events_[id].issued = true;
    IOrvexLaunchTower* tower = events_[id].tower ? tower_.Get(*this, kStepWhere) : nullptr;
    switch (id) {
        case EV_OAA:
            if (!tower) return;
            oapiWriteLog("LCC: OAA");
            tower->RetractOAA();
            return;
        case EV_GVA:
            if (!tower) return;
            oapiWriteLog("LCC: GVA");
            tower->RetractGVA();
            return;
        case EV_T0:
            if (tower) tower->OnT0();
            return;
        case EV_PSN4:
            if (!orbiter) return;
            oapiWriteLog("LCC: PSN4");
            orbiter->SendPSN4();
            return;
        case EV_T31:
            if (!orbiter) return;
            oapiWriteLog("LCC: T-31");
            orbiter->SetLaunchMJD(launchMJD_);
            orbiter->StartRSLS();
            return;
        case EVENT_COUNT:
            return;
    }
}

void OrvexLCC::ShowCountdown(int h, int m, int s) {
    char* line = oapiDebugString();
    // The line changes once a second; in the other steps it already says what it would be set to,
    // unless someone wrote over it since.
    if (shownLine_[0] != '\0' && h == shownHMS_[0] && m == shownHMS_[1] && s == shownHMS_[2] &&
        std::strcmp(line, shownLine_.data()) == 0)
        return;
    std::snprintf(line, kDebugLineSize, "T -%02i:%02i:%02i", h, m, s);
    std::snprintf(shownLine_.data(), shownLine_.size(), "%s", line);
    // A line cut to the copy's size could never compare equal: take it as not shown.
    if (std::strlen(line) >= shownLine_.size()) shownLine_[0] = '\0';
    shownHMS_ = {h, m, s};
}

void OrvexLCC::clbkPreStep(double simt, double simdt, double mjd) {
    // The first step after creation only arms the countdown.
    if (firstStep_) {
        firstStep_ = false;
        return;
    }
    VESSEL2::clbkPreStep(simt, simdt, mjd);
    if (scrubbed_) return;

    const double t = (launchMJD_ - mjd) * 86400.0;
    // After T-0 (or without a launch time) there is nothing left to do.
    if (t < 0.0 && previous_ < 0.0 && !Pending()) return;

    const double shown = std::clamp(t, -kDisplayLimit_s, kDisplayLimit_s);
    const double h = std::floor(shown / 3600.0);
    const double m = std::floor((shown - 3600.0 * h) / 60.0);
    const double s = std::floor(shown - 3600.0 * h - 60.0 * m);
    ShowCountdown(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s));

    // An event is due from the step whose countdown reaches its time, whatever the step length.
    for (Event& e : events_) {
        if (!e.due && t <= e.time_s && previous_ >= e.time_s) e.due = true;
    }

    // Good for the whole step: the host removes a vessel deleted during a frame after the frame.
    IOrvexOrbiter* orbiter = orbiter_.Get(*this, kStepWhere);
    held_ = orbiter && t <= kHydraulicCheck_s && !orbiter->HasHydraulicPressure();
    if (held_) {
        std::snprintf(oapiDebugString(), kDebugLineSize, "%s", kAbortLine);
        // The sequencer needs its full 31 s: a hold that reaches the hand-over ends the launch.
        if (events_[EV_T31].due && !events_[EV_T31].issued) {
            scrubbed_ = true;
            oapiWriteLog("LCC: no hydraulic pressure at T-31, launch scrubbed");
            return;
        }
    }

    for (int id = 0; id < EVENT_COUNT; ++id) {
        const Event& e = events_[static_cast<std::size_t>(id)];
        if (!e.due || e.issued) continue;
        if (held_ && e.time_s <= kHydraulicCheck_s) break;  // the hold keeps every later event back
        Issue(static_cast<EventId>(id), orbiter);
    }
    previous_ = t;
}
