/*
 * Turns successive readings of the orbiter into a time-ordered list of milestones and a report on
 * the cut-off state. Observe fills a FlightReading and passes it to Note, which compares it with
 * the previous one in last_ and calls Add for each change it looks for. Throttle changes and the
 * pressure peak show only over several readings, so NoteThrottle and NoteMaxQ keep state of their
 * own and add their milestone late, with the earlier reading. Report prints the list and sets the
 * stored state beside TargetState.
 */
#include "FlightTimeline.h"

#include <orvex/oapi.h>
#include <orvex/records.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Atlantis.h"
#include "dps/MasterTimingUnit.h"
#include "gpcsw/AscentGuidance.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/RSLS_old.h"
#include "gpcsw/SSME_SOP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"
#include "mps/EIU.h"

namespace {

struct MajorModeName {
    unsigned int mode;
    const char* name;
};
constexpr std::array<MajorModeName, 6> kMajorModeNames = {{{101, "terminal countdown"},
                                                           {102, "first stage"},
                                                           {103, "second stage"},
                                                           {104, "OMS-1 insertion"},
                                                           {105, "OMS-2 insertion"},
                                                           {106, "insertion coast"}}};

// The hundreds digit is the OPS, named only when it changes: 0 to 101 gives "OPS 1, major mode 101
// (terminal countdown)", 101 to 102 just "major mode 102 (first stage)". A mode outside the table
// keeps its bare number.
std::string MajorModeText(unsigned int mode, unsigned int previous) {
    std::string text;
    if (mode / 100 != previous / 100) text = "OPS " + std::to_string(mode / 100) + ", ";
    text += "major mode " + std::to_string(mode);
    for (const MajorModeName& n : kMajorModeNames)
        if (n.mode == mode) text += std::string(" (") + n.name + ")";
    return text;
}

// The format must take exactly one double; text beyond 95 characters is cut off.
std::string Format(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// ---- reading the orbiter ----

void FlightTimeline::Observe(Atlantis& orbiter, double simT, double mjd) {
    dps::SimpleGPCSystem* gpc = orbiter.GetGPCSystem();
    // Looked up once, when a GPC system is first there. A program not found then stays null for
    // the run, and its fields of the reading keep their defaults.
    if (!softwareLooked_ && gpc) {
        softwareLooked_ = true;
        rsls_ = dynamic_cast<const dps::RSLS_old*>(gpc->FindSoftware("RSLS_old"));
        sop_ = dynamic_cast<const dps::SSME_SOP*>(gpc->FindSoftware("SSME_SOP"));
        guidance_ = dynamic_cast<const dps::AscentGuidance*>(gpc->FindSoftware("AscentGuidance"));
    }
    FlightReading r;
    r.simT = simT;
    r.mjd = mjd;
    if (const dps::MasterTimingUnit* mtu = orbiter.GetMTU(); mtu && mtu->IsMETRunning())
        r.met_s = orbiter.GetMET();
    r.stackStatus = orbiter.GetStackStatus();
    r.majorMode = static_cast<unsigned int>(orbiter.GetGPCMajorMode());
    if (rsls_) {
        if (rsls_->GetLaunchMJD() > 0.0) r.launchMJD = rsls_->GetLaunchMJD();
        r.sequencerActive = rsls_->IsActive();
        r.sequencerAborted = rsls_->IsAborted();
        r.abortMessage = rsls_->GetFailureMessage();
        r.timeToLaunch_s = rsls_->GetTimeToLaunch();
    }
    if (sop_) {
        // Starts true so that one engine not ready clears it; without the SOP it stays false.
        r.enginesReady = true;
        for (int engine = 1; engine <= dps::SSME_SOP::ENGINES; ++engine) {
            r.engineStartCommanded =
                r.engineStartCommanded || sop_->GetLastCommand(engine) == mps::EIU::START;
            r.enginesReady = r.enginesReady && sop_->GetEngineReadyFlag(engine);
        }
        r.mecoCommanded = sop_->GetMECOCommandFlag();
        r.mecoConfirmed = sop_->GetMECOConfirmedFlag();
    }
    if (guidance_ && gpc) {
        const auto& active = gpc->GetActiveSoftware();
        // Inactive guidance leaves the throttle empty, which tells NoteThrottle to note nothing.
        if (std::find(active.begin(), active.end(), guidance_) != active.end()) {
            r.commandedThrottle_pct = guidance_->GetCommandedThrottle();
            r.threeGLimiting = guidance_->IsThreeGLimiting();
        }
    }
    r.liftOff = orbiter.GetLiftOffFlag();
    // Only the search for the maximum reads the dynamic pressure; once it is noted the host is not asked.
    if (!maxQNoted_) r.dynamicPressure_Pa = orbiter.GetDynPressure();
    // Must come after the major mode and MECO command are read, and before Note, which overwrites
    // last_.
    if (NeedsState(r)) {
        OBJHANDLE body = orbiter.GetSurfaceRef();
        VECTOR3 pos{0, 0, 0}, vel{0, 0, 0};
        orbiter.GetRelativePos(body, pos);
        orbiter.GetRelativeVel(body, vel);
        MATRIX3 obliquity;
        oapiGetPlanetObliquityMatrix(body, &obliquity);
        r.state =
            StateOf(tmul(obliquity, pos), tmul(obliquity, vel), oapiGetSize(body), oapiGetMass(body) * GGRAV);
    }
    Note(r);
}

// ---- noting what changed ----

bool FlightTimeline::NeedsState(const FlightReading& r) const {
    // The same condition as the MECO branch of Note. If the two differed, MECO could be noted with
    // an empty state and Report would deny it.
    return started_ && !mecoNoted_ && r.mecoCommanded && !last_.mecoCommanded &&
           r.majorMode == MM_SECOND_STAGE;
}

// The running clock wins over the launch date. Without the clock, a reading 0.0005 days before
// launch gives -43.2 s.
std::optional<double> FlightTimeline::METOf(const FlightReading& r) const {
    if (r.met_s) return r.met_s;
    if (r.launchMJD) return (r.mjd - *r.launchMJD) * 86400.0;
    return std::nullopt;
}

// Old milestones are dated first and last_ is replaced at the very end, because the tests in
// between compare against it.
void FlightTimeline::Note(const FlightReading& r) {
    met_s_ = METOf(r);
    if (!started_) {
        started_ = true;
        startSimT_ = r.simT;
        last_ = r;
        // The throttle level and pressure found at the start are baselines, not events.
        heldThrottle_pct_ = r.commandedThrottle_pct;
        qPeak_Pa_ = r.dynamicPressure_Pa;
        qPeakReading_ = r;
        return;
    }
    // Milestones from before the launch time was known get their MET now.
    if (r.launchMJD && undatedMilestones_) {
        for (Milestone& m : milestones_)
            if (!m.met_s) m.met_s = (m.mjd - *r.launchMJD) * 86400.0;
        undatedMilestones_ = false;
    }

    // Find keeps this to one entry even if the ready flags drop and return.
    if (r.enginesReady && !last_.enginesReady && !Find("main engines ready for start"))
        Add(r, "main engines ready for start");
    if (r.sequencerActive && !last_.sequencerActive) Add(r, "launch sequencer start (GPC start)");
    // Fires on the crossing only: 10.02 then 9.98 notes it, 9.94 after that does not. The
    // sequencer must have been active in the previous reading too, so a count that starts below
    // the mark is no crossing.
    if (r.sequencerActive && !r.sequencerAborted && r.timeToLaunch_s <= SPARKS_T_s &&
        last_.timeToLaunch_s > SPARKS_T_s && last_.sequencerActive)
        Add(r, "ignition sparks");
    if (r.engineStartCommanded && !last_.engineStartCommanded && !Find("main-engine start"))
        Add(r, "main-engine start");
    if (r.liftOff && !last_.liftOff) Add(r, "lift-off (hold-down release, booster ignition)");
    if (r.sequencerAborted && !last_.sequencerAborted) Add(r, "launch sequencer abort: " + r.abortMessage);
    // Comparing by order rather than equality still notes both separations if the status skips a
    // value between readings.
    if (r.stackStatus >= Atlantis::STACK_ET && last_.stackStatus < Atlantis::STACK_ET)
        Add(r, "booster separation");
    if (r.stackStatus >= Atlantis::STACK_ORBITER && last_.stackStatus < Atlantis::STACK_ORBITER)
        Add(r, "tank separation");
    if (r.majorMode != last_.majorMode) Add(r, MajorModeText(r.majorMode, last_.majorMode));
    NoteThrottle(r);
    NoteMaxQ(r);
    // Limiting may stop and resume; only its first start is noted.
    if (r.threeGLimiting && !last_.threeGLimiting && !threeGNoted_) {
        threeGNoted_ = true;
        Add(r, Format("3-g limiting (throttle %.1f %%)", r.commandedThrottle_pct.value_or(0.0)));
    }
    // Latched, so a later command cannot replace the stored state and MET. A command that rises in
    // another major mode is not taken as MECO.
    if (!mecoNoted_ && r.mecoCommanded && !last_.mecoCommanded && r.majorMode == MM_SECOND_STAGE) {
        mecoNoted_ = true;
        mecoState_ = r.state;
        mecoMET_s_ = METOf(r);
        Add(r, "MECO");
    }
    if (r.mecoConfirmed && !last_.mecoConfirmed) Add(r, "MECO confirmed");
    last_ = r;
}

// Waits for a moved command to settle before noting it. From a held 100, a command of 90 at 40.0 s
// and 72 at 40.5 s, then steady, is noted at 41.5 s as "throttle down to 72.0 %", stamped 40.0 s.
void FlightTimeline::NoteThrottle(const FlightReading& r) {
    // Without the guidance, after MECO and while the 3-g limit steps the level, nothing is noted.
    if (!r.commandedThrottle_pct || r.mecoCommanded || r.threeGLimiting) {
        heldThrottle_pct_ = r.commandedThrottle_pct;
        throttleChangeStart_.reset();
        return;
    }
    const double command = *r.commandedThrottle_pct;
    if (!heldThrottle_pct_) {
        heldThrottle_pct_ = command;
        return;
    }
    // During a change the command is compared with the latest target, so each further move
    // restarts the hold time.
    const double current = throttleChangeStart_ ? throttleTarget_pct_ : *heldThrottle_pct_;
    if (command != current) {
        if (!throttleChangeStart_) throttleChangeStart_ = r;
        throttleTarget_pct_ = command;
        throttleChangedAt_s_ = r.simT;
    }
    if (!throttleChangeStart_ || r.simT - throttleChangedAt_s_ < THROTTLE_HOLD_s) return;
    // Measured from the level last held: a dip from 100 to 90 and back to 100 comes to zero and is
    // not noted.
    const double change = throttleTarget_pct_ - *heldThrottle_pct_;
    if (std::abs(change) > THROTTLE_STEP_pct)
        Add(*throttleChangeStart_,
            Format(change < 0.0 ? "throttle down to %.1f %%" : "throttle up to %.1f %%",
                   throttleTarget_pct_));
    // The new level is taken over even when the step was too small to note. The reset must follow
    // Add, which reads the start reading by reference.
    heldThrottle_pct_ = throttleTarget_pct_;
    throttleChangeStart_.reset();
}

void FlightTimeline::NoteMaxQ(const FlightReading& r) {
    // Once the peak is noted, Observe leaves the pressure at zero, which would pass the fall test
    // below on every reading.
    if (maxQNoted_) return;
    // A peak of 33000 Pa is noted when the pressure drops below 31350 Pa, stamped with the reading
    // of the peak.
    if (r.dynamicPressure_Pa > qPeak_Pa_) {
        qPeak_Pa_ = r.dynamicPressure_Pa;
        qPeakReading_ = r;
        return;
    }
    // A peak at the first reading (a run loaded past it) is no maximum this run has seen.
    if (qPeak_Pa_ >= MAX_Q_MIN_Pa && r.dynamicPressure_Pa < MAX_Q_FALL * qPeak_Pa_ &&
        qPeakReading_.simT > startSimT_) {
        maxQNoted_ = true;
        Add(qPeakReading_, Format("maximum dynamic pressure %.1f kPa", qPeak_Pa_ / 1000.0));
    }
}

void FlightTimeline::Add(const FlightReading& r, std::string text) {
    if (milestones_.size() >= MAX_MILESTONES) {
        if (!fullLogged_)
            oapiWriteLogV("(FlightTimeline) %zu milestones: later ones are not kept", MAX_MILESTONES);
        fullLogged_ = true;
        return;
    }
    // The MET comes from the reading passed in, not from met_s_, since that reading may be an
    // earlier one.
    Milestone m{r.simT, r.mjd, METOf(r), std::move(text)};
    // A milestone noted late (a throttle level held, a peak passed) goes in at its own time.
    const auto at = std::upper_bound(milestones_.begin(), milestones_.end(), m.simT,
                                     [](double t, const Milestone& other) { return t < other.simT; });
    // Read in the host log as the flight's milestones.
    if (m.met_s)
        oapiWriteLogV("(FlightTimeline) %s: %s", Stamp(m).c_str(), m.text.c_str());
    else
        oapiWriteLogV("(FlightTimeline) simulation time %.2f s (launch time not known yet): %s", m.simT,
                      m.text.c_str());
    // Also covers a late milestone whose reading predates the launch time; the next Note with a
    // launch date fills it in.
    undatedMilestones_ = undatedMilestones_ || !m.met_s;
    // Inserted after logging, because the move empties the text. Equal times keep the order in
    // which they were added.
    milestones_.insert(at, std::move(m));
}

// Matches the whole text, figures included. The pointer is into milestones_, so a later Add can
// invalidate it.
const FlightTimeline::Milestone* FlightTimeline::Find(const std::string& text) const {
    for (const Milestone& m : milestones_)
        if (m.text == text) return &m;
    return nullptr;
}

// ---- states and the report ----

FlightState FlightTimeline::StateOf(const VECTOR3& pos, const VECTOR3& vel, double bodyRadius_m, double mu) {
    FlightState s;
    const double r = length(pos), v = length(vel);
    // Written this way round, the test also rejects a NaN radius.
    if (!(r > 0.0)) return s;
    s.altitude_m = r - bodyRadius_m;
    s.inertialSpeed_m_s = v;
    // The sine is the radial share of the speed: half the speed upward gives 30 degrees. The clamp
    // keeps rounding from pushing it outside asin's range.
    if (v > 0.0) s.flightPathAngle_deg = std::asin(std::clamp(dotp(pos, vel) / (r * v), -1.0, 1.0)) * DEG;
    ELEMENTS el;
    ORBITPARAM prm;
    if (mu > 0.0 && StateToElements(mu, SwapYZ(pos), SwapYZ(vel), el, &prm)) {
        s.inclination_deg = el.i * DEG;
        // An open orbit has no apogee, so both heights stay empty and Report says so.
        if (el.e < 1.0 && std::isfinite(prm.ApD)) {
            s.apogee_m = prm.ApD - bodyRadius_m;
            s.perigee_m = prm.PeD - bodyRadius_m;
        }
    }
    return s;
}

FlightState FlightTimeline::TargetState(const mission::Mission& mission, double bodyRadius_m, double mu) {
    const double r = bodyRadius_m + mission.GetMECOAlt();
    const double v = mission.GetMECOVel(), gamma = mission.GetMECOFPA();
    // An equatorial state with the target's radius, speed and flight-path angle gives the target's conic.
    FlightState s =
        StateOf(_V(r, 0.0, 0.0), _V(v * std::sin(gamma), 0.0, v * std::cos(gamma)), bodyRadius_m, mu);
    // The inclination of the constructed equatorial state means nothing, so the mission's replaces
    // it.
    s.inclination_deg = mission.GetTargetInc() * DEG;
    return s;
}

std::string FlightTimeline::Stamp(const Milestone& m) {
    if (!m.met_s) return Format("t=%9.2f s", m.simT);
    char text[48];
    // The sign is printed apart from the number so that it stays next to the T, ahead of the
    // padding.
    std::snprintf(text, sizeof text, "T%c%8.2f s", *m.met_s < 0.0 ? '-' : '+', std::abs(*m.met_s));
    return text;
}

std::string FlightTimeline::Report(const mission::Mission* mission, double bodyRadius_m, double mu) const {
    std::string out =
        "Flight timeline (T+ mission elapsed time from lift-off, T- before it; t= simulation time)\n";
    for (const Milestone& m : milestones_) out += "  " + Stamp(m) + "  " + m.text + "\n";
    if (milestones_.empty()) out += "  nothing happened\n";
    if (!mecoState_) return out + "No MECO in this run.\n";

    const std::optional<FlightState> target =
        mission ? std::optional<FlightState>(TargetState(*mission, bodyRadius_m, mu)) : std::nullopt;
    // This temporary milestone carries only a MET, so Stamp is called only when one is known.
    out += "MECO state" + (mecoMET_s_ ? " at " + Stamp({0.0, 0.0, mecoMET_s_, {}}) : std::string()) +
           "              reached        target\n";
    // Numbers become text first so that "-" can fill the same right-aligned column when there is
    // no target.
    auto row = [&out](const char* name, const char* unit, double reached, std::optional<double> aim,
                      const char* format) {
        char line[160];
        const std::string a = Format(format, reached);
        const std::string b = aim ? Format(format, *aim) : std::string("-");
        std::snprintf(line, sizeof line, "  %-22s %-4s %13s %13s\n", name, unit, a.c_str(), b.c_str());
        out += line;
    };
    const FlightState& s = *mecoState_;
    auto km = [](std::optional<double> m) { return m ? std::optional<double>(*m / 1000.0) : std::nullopt; };
    row("altitude", "km", s.altitude_m / 1000.0, target ? km(target->altitude_m) : std::nullopt, "%.3f");
    row("inertial speed", "m/s", s.inertialSpeed_m_s,
        target ? std::optional<double>(target->inertialSpeed_m_s) : std::nullopt, "%.2f");
    row("flight-path angle", "deg", s.flightPathAngle_deg,
        target ? std::optional<double>(target->flightPathAngle_deg) : std::nullopt, "%.4f");
    row("inclination", "deg", s.inclination_deg,
        target ? std::optional<double>(target->inclination_deg) : std::nullopt, "%.4f");
    auto orbitRow = [&](const char* name, std::optional<double> reached, std::optional<double> aim) {
        if (reached)
            row(name, "km", *reached / 1000.0, target ? km(aim) : std::nullopt, "%.3f");
        else
            out += std::string("  ") + name + ": no closed orbit\n";
    };
    orbitRow("apogee altitude", s.apogee_m, target ? target->apogee_m : std::nullopt);
    orbitRow("perigee altitude", s.perigee_m, target ? target->perigee_m : std::nullopt);
    return out;
}
