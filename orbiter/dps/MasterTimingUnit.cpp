/*
 * Advances the clocks and event timers by the step length and turns them into display digits.
 * OnPreStep works out next values from the current ones; OnPropagate makes them current, takes
 * over pending modes and controls, and then refreshes the digits from the committed values.
 * Commands write the next or pending side, so they count from the following OnPropagate, though
 * SetEventTimer also changes the digits at once. Scenario lines set current and next sides
 * together, and Realize commits once without a step so that digits exist before the first frame.
 */
#include "MasterTimingUnit.h"

#include <discsignals/BoundedText.h>
#include <math/SameBits.h>
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace dps {

namespace {

// Indexed by the EventTimerMode value when saving, and the index is cast back when loading, so the
// order must follow the enum.
constexpr const char* MODE_NAMES[] = {"UP", "DOWN", "TEST"};
// Same order as EventTimerControl, for the same reason.
constexpr const char* CONTROL_NAMES[] = {"STOPPED", "STARTED"};
constexpr std::size_t MAX_WORD = 39;  //!< longest mode or control word of a saved timer line

// Limits the value first, because casting a double outside the range of int16 is undefined. The
// cast drops the fraction: 59.9 gives 59.
std::int16_t ToDigit(double v) {
    if (!(v > -32768.0)) return -32768;  // also NaN
    if (v > 32767.0) return 32767;
    return static_cast<std::int16_t>(v);
}

//! trunc(fmod(x, m)) for a whole m, without fmod's cost at the clocks' large millisecond counts: the
//! whole part of the remainder is the remainder of the whole part, exact while x's whole part is.
double WholeRemainder(double x, long long m) {
    if (!(std::fabs(x) < 9.0e15)) return std::trunc(std::fmod(x, static_cast<double>(m)));  // also NaN
    // With x = 12345.6 and m = 1000 the cast gives 12345 and the remainder 345. Below the limit
    // above, x always fits a long long.
    return static_cast<double>(static_cast<long long>(x) % m);
}

// Keys of the clocks and timers, each followed by its number ("MET0", "EVENT_TIMER1").
constexpr const char* kMETKey = "MET";
constexpr const char* kEventTimerKey = "EVENT_TIMER";

//! Whole text of s as a non-negative integer; false for anything else.
bool ParseIndex(const char* s, int& n) {
    // Also turns away an empty string, so a bare "MET" is no clock key.
    if (*s < '0' || *s > '9') return false;
    long v = 0;
    for (; *s; ++s) {
        // Testing v before the next digit is added keeps it at 10009 or less, so neither v nor the
        // cast to int can overflow.
        if (*s < '0' || *s > '9' || v > 1000) return false;
        v = v * 10 + (*s - '0');
    }
    n = static_cast<int>(v);
    return true;
}

//! A saved clock or timer value: finite and within one wrap period.
bool ParseTime(std::istream& in, double& t) {
    // The rest of the stream stays unread, which lets ParseEventTimer go on with the mode and
    // control words. The period itself is accepted because OnPreStep wraps only values above it.
    return static_cast<bool>(in >> t) && std::isfinite(t) && t >= 0.0 && t <= MasterTimingUnit::PERIOD_s;
}

}  // namespace

MasterTimingUnit::MasterTimingUnit(AtlantisSubsystemDirector* director) : AtlantisSubsystem(director, "MTU") {
    const double gmt = GMTFromMJD(oapiGetSimMJD());
    // Both sides get the date's time; with only the current one set, the first OnPropagate would
    // replace it with zero.
    gmt_s_.fill(gmt);
    gmtNext_s_.fill(gmt);
}

MasterTimingUnit::~MasterTimingUnit() = default;

double MasterTimingUnit::GMTFromMJD(double mjd) {
    using namespace std::chrono;
    // Beyond a few thousand years the calendar is meaningless for this clock.
    if (!std::isfinite(mjd) || mjd < 0.0 || mjd > 3.0e6) return 0.0;
    // The day number and the fraction are split because the calendar types count whole days; the
    // fraction returns as seconds at the end.
    const double whole = std::floor(mjd);
    const sys_days date{days{static_cast<long long>(whole) - 40587}};  // MJD 40587 is 1 January 1970
    const sys_days newYear{year_month_day{date}.year() / January / 1};
    // Days since 1 January, counted from 0. MJD 40588.5 is noon on 2 January 1970: 1 day and half
    // a day, 129600 s.
    const double dayOfYear = static_cast<double>((date - newYear).count());
    return dayOfYear * 86400.0 + (mjd - whole) * 86400.0;
}

// ---- accessors ----

short MasterTimingUnit::GetGMTSec(unsigned short clock) const {
    // The enum gives the first index of a quantity and the clock number is added: GMT_SEC + 2 is
    // element 9. The index is unsigned, so one upper bound is enough here and in the accessors
    // below.
    return clock < CLOCKS ? digits_[GMT_SEC + clock] : 0;
}
short MasterTimingUnit::GetGMTMin(unsigned short clock) const {
    return clock < CLOCKS ? digits_[GMT_MIN + clock] : 0;
}
short MasterTimingUnit::GetGMTHour(unsigned short clock) const {
    return clock < CLOCKS ? digits_[GMT_HOUR + clock] : 0;
}
short MasterTimingUnit::GetGMTDay(unsigned short clock) const {
    return clock < CLOCKS ? digits_[GMT_DAY + clock] : 0;
}
short MasterTimingUnit::GetMETMilli(unsigned short clock) const {
    return clock < CLOCKS ? digits_[MET_MILLI + clock] : 0;
}
short MasterTimingUnit::GetMETSec(unsigned short clock) const {
    return clock < CLOCKS ? digits_[MET_SEC + clock] : 0;
}
short MasterTimingUnit::GetMETMin(unsigned short clock) const {
    return clock < CLOCKS ? digits_[MET_MIN + clock] : 0;
}
short MasterTimingUnit::GetMETHour(unsigned short clock) const {
    return clock < CLOCKS ? digits_[MET_HOUR + clock] : 0;
}
short MasterTimingUnit::GetMETDay(unsigned short clock) const {
    return clock < CLOCKS ? digits_[MET_DAY + clock] : 0;
}
short MasterTimingUnit::GetEventTimerMin(unsigned short timer) const {
    return timer < EVENT_TIMERS ? digits_[EVENT_TIMER_MIN + timer] : 0;
}
short MasterTimingUnit::GetEventTimerSec(unsigned short timer) const {
    return timer < EVENT_TIMERS ? digits_[EVENT_TIMER_SEC + timer] : 0;
}
double MasterTimingUnit::GetMET(unsigned short clock) const {
    return clock < CLOCKS ? met_s_[clock] : 0.0;
}
double MasterTimingUnit::GetGMT(unsigned short clock) const {
    return clock < CLOCKS ? gmt_s_[clock] : 0.0;
}

EventTimerMode MasterTimingUnit::GetEventTimerMode(unsigned short timer) const {
    // The fallback, like STOPPED below, is the state a new timer starts in.
    return timer < EVENT_TIMERS ? timers_[timer].mode : EventTimerMode::DOWN;
}
EventTimerControl MasterTimingUnit::GetEventTimerControl(unsigned short timer) const {
    return timer < EVENT_TIMERS ? timers_[timer].control : EventTimerControl::STOPPED;
}

// ---- commands ----

void MasterTimingUnit::SetEventTimer(unsigned short timer, short minutes, short seconds) {
    if (timer >= EVENT_TIMERS) return;
    digits_[EVENT_TIMER_MIN + timer] = minutes;
    digits_[EVENT_TIMER_SEC + timer] = seconds;
    // 2 minutes 30 seconds become 150 s.
    timers_[timer].next_s = minutes * 60.0 + seconds;
    // Forces the digits to be worked out again at the next OnPropagate, even for an unchanged
    // value. Outside TEST, 0 minutes 90 seconds first shows as given and then as 1:30.
    timers_[timer].shown = false;
}

void MasterTimingUnit::ResetEventTimer(unsigned short timer) {
    // The digits keep the old time until OnPropagate commits the zero; mode and control stay as
    // they are.
    if (timer < EVENT_TIMERS) timers_[timer].next_s = 0.0;
}

void MasterTimingUnit::StartEventTimer(unsigned short timer) {
    // OnPropagate commits the request, so counting begins with the OnPreStep after it.
    if (timer < EVENT_TIMERS) timers_[timer].pendingControl = EventTimerControl::STARTED;
}

void MasterTimingUnit::StopEventTimer(unsigned short timer) {
    if (timer < EVENT_TIMERS) timers_[timer].pendingControl = EventTimerControl::STOPPED;
}

void MasterTimingUnit::SetEventTimerMode(unsigned short timer, int mode) {
    // The range test keeps the cast within the enum, and with it the later index into MODE_NAMES.
    if (timer >= EVENT_TIMERS || mode < 0 || mode > 2) return;
    timers_[timer].pendingMode = static_cast<EventTimerMode>(mode);
}

void MasterTimingUnit::StartMET() {
    // Within this class only a MET_RUNNING or RUNNING scenario line clears the flag again.
    metRunningPending_ = true;
}

// ---- stepping ----

void MasterTimingUnit::Realize() {
    // OnPropagate uses none of its arguments; the call only commits and fills the digits from
    // loaded or initial values.
    OnPropagate(0.0, 0.0, oapiGetSimMJD());
}

void MasterTimingUnit::OnPreStep(double, double simDT, double) {
    auto advance = [simDT](double current) {
        double next = current + simDT;
        // One subtraction is enough for steps up to a full period: 34559999.5 s plus 1 s gives 0.5
        // s.
        if (next > PERIOD_s) next -= PERIOD_s;
        return next;
    };
    for (int n = 0; n < CLOCKS; ++n) {
        gmtNext_s_[n] = advance(gmt_s_[n]);
        // While MET stands still the next value keeps its last content, so the commit leaves the
        // clock unchanged.
        if (metRunning_) metNext_s_[n] = advance(met_s_[n]);
    }
    for (EventTimer& t : timers_) {
        // A stopped timer's next_s is left alone, which is how a time from SetEventTimer or
        // ResetEventTimer reaches the commit.
        if (t.control != EventTimerControl::STARTED) continue;
        switch (t.mode) {
            case EventTimerMode::UP:
                // Wraps like the clocks, so the saved time stays one that loads.
                t.next_s = advance(t.value_s);
                break;
            case EventTimerMode::DOWN:
                // With 0.3 s left and a 0.5 s step the timer goes to 0, not to -0.2.
                if (simDT < t.value_s) {
                    t.next_s = t.value_s - simDT;
                } else {
                    t.next_s = 0.0;  // a count-down stops itself at zero
                    // Set as pending, so that the stop and the zero are committed in the same
                    // OnPropagate.
                    t.pendingControl = EventTimerControl::STOPPED;
                }
                break;
            // The time is held while the digits show the test pattern, so leaving TEST goes on
            // from the held value.
            case EventTimerMode::TEST:
                break;
        }
    }
}

void MasterTimingUnit::OnPropagate(double, double, double) {
    for (int n = 0; n < CLOCKS; ++n) {
        gmt_s_[n] = gmtNext_s_[n];
        met_s_[n] = metNext_s_[n];
        UpdateClockDigits(n);
    }
    for (int n = 0; n < EVENT_TIMERS; ++n) {
        EventTimer& t = timers_[n];
        // Value and mode must be committed before the digit update, which reads both.
        t.value_s = t.next_s;
        t.mode = t.pendingMode;
        t.control = t.pendingControl;
        UpdateEventTimerDigits(n);
    }
    metRunning_ = metRunningPending_;
}

// Splits each clock's seconds into digits. 93784.25 s gives 250 ms, 4 s, 3 min, 2 h and one whole
// day, shown as day 2 for GMT and day 1 for MET.
void MasterTimingUnit::UpdateClockDigits(int n) {
    auto fill = [this, n](double value, int milli, int sec, int min, int hour, int day, int dayBase,
                          long long& shown_s) {
        const auto s = static_cast<long long>(value > 0.0 ? std::min(value, PERIOD_s) : 0.0);  // NaN: 0
        // Stands before the early return because the milliseconds change within one second.
        digits_[milli + n] = ToDigit(WholeRemainder(value * 1000.0, 1000));
        // The initial -1 never equals s, which is at least 0, so the first call fills every digit.
        if (s == shown_s) return;
        shown_s = s;
        digits_[sec + n] = static_cast<std::int16_t>(s % 60);
        digits_[min + n] = static_cast<std::int16_t>(s / 60 - (s / 3600) * 60);
        digits_[hour + n] = static_cast<std::int16_t>(s / 3600 - (s / 86400) * 24);
        // A clock at exactly 400 days has not wrapped yet; the remainder shows it as the first
        // day.
        digits_[day + n] = static_cast<std::int16_t>((s / 86400) % 400 + dayBase);
    };
    const auto i = static_cast<std::size_t>(n);
    fill(gmt_s_[i], GMT_MILLI, GMT_SEC, GMT_MIN, GMT_HOUR, GMT_DAY, 1, gmtShown_s_[i]);
    fill(met_s_[i], MET_MILLI, MET_SEC, MET_MIN, MET_HOUR, MET_DAY, 0, metShown_s_[i]);
}

void MasterTimingUnit::UpdateEventTimerDigits(int n) {
    EventTimer& t = timers_[n];
    // The mode is compared as well, since entering or leaving TEST changes the digits while the
    // value stays the same.
    if (t.shown && t.shownMode == t.mode && SameBits(t.shown_s, t.value_s)) return;
    t.shown = true;
    t.shownMode = t.mode;
    t.shown_s = t.value_s;
    if (t.mode == EventTimerMode::TEST) {
        digits_[EVENT_TIMER_MIN + n] = 88;
        digits_[EVENT_TIMER_SEC + n] = 88;
        return;
    }
    // 125.5 s splits into 5.5 and 120, shown as 2:05. Minutes beyond 32767, possible in a long
    // count-up, stay at that limit through ToDigit.
    const double seconds = std::fmod(t.value_s, 60.0);
    digits_[EVENT_TIMER_MIN + n] = ToDigit((t.value_s - seconds) / 60.0);
    digits_[EVENT_TIMER_SEC + n] = ToDigit(seconds);
}

// ---- scenario ----

void MasterTimingUnit::OnSaveState(FILEHANDLE scn) const {
    // Committed state is written, not pending requests, so the block describes a single frame.
    oapiWriteScenario_int(scn, "MET_RUNNING", metRunning_ ? 1 : 0);
    for (int n = 0; n < CLOCKS; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "MET%01d", n);
        oapiWriteScenario_float(scn, key, met_s_[n]);
    }
    for (int n = 0; n < EVENT_TIMERS; ++n) {
        const EventTimer& t = timers_[n];
        char key[16], value[96];
        std::snprintf(key, sizeof key, "EVENT_TIMER%1d", n);
        // Time, mode, control: the order in which ParseEventTimer reads them.
        std::snprintf(value, sizeof value, "%f %s %s", t.value_s, MODE_NAMES[static_cast<int>(t.mode)],
                      CONTROL_NAMES[static_cast<int>(t.control)]);
        oapiWriteScenario_string(scn, key, value);
    }
}

bool MasterTimingUnit::OnParseKeyValue(const char* keyword, const char* value) {
    if (!keyword || !value) return false;
    oapiWriteLog(value);

    // Must come before the "MET" prefix test, which MET_RUNNING would also pass, only to fail
    // there because "_RUNNING" is no index.
    if (strcasecmp(keyword, "MET_RUNNING") == 0 || strcasecmp(keyword, "RUNNING") == 0) {
        std::istringstream in(value);
        int running = 0;
        if (!(in >> running)) {
            fw::WriteLog(256, "(MTU) ERROR: %s needs an integer; line ignored.", keyword);
            return false;
        }
        // Both flags are set, or the next OnPropagate would overwrite the loaded one with the old
        // pending value.
        metRunning_ = metRunningPending_ = running != 0;
        return true;
    }
    if (fw::StartsWithNoCase(keyword, kMETKey)) {
        int n = 0;
        if (!ParseIndex(keyword + std::strlen(kMETKey), n) || n >= CLOCKS) return false;
        std::istringstream in(value);
        double t = 0.0;
        if (!ParseTime(in, t)) {
            fw::WriteLog(256, "(MTU) ERROR: %s needs a time from 0 to 34560000 s; line ignored.", keyword);
            return false;
        }
        met_s_[n] = metNext_s_[n] = t;
        oapiWriteLog("B");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, kEventTimerKey)) {
        const char* rest = keyword + std::strlen(kEventTimerKey);
        // Text after the prefix must be the timer number, as in "EVENT_TIMER1"; the bare key falls
        // through to the older form.
        if (*rest != '\0') {
            int n = 0;
            if (!ParseIndex(rest, n) || !ParseEventTimer(n, value)) return false;
            oapiWriteLog(value);
            return true;
        }
        // The older form carries the timer number as the first value.
        std::istringstream in(value);
        int n = 0;
        if (!(in >> n)) return false;
        std::string tail;
        // From "1 90 UP STARTED" n takes 1 and the tail is " 90 UP STARTED"; its leading blank is
        // skipped when the time is read.
        std::getline(in, tail);
        if (!ParseEventTimer(n, tail.c_str())) return false;
        oapiWriteLog(value);
        return true;
    }
    return false;
}

bool MasterTimingUnit::ParseEventTimer(int n, const char* text) {
    if (n < 0 || n >= EVENT_TIMERS) return false;
    std::istringstream in(text);
    double t = 0.0;
    // Checked before the timer is touched, so a rejected line changes nothing.
    if (!ParseTime(in, t)) {
        fw::WriteLog(256, "(MTU) ERROR: EVENT_TIMER%d needs a time from 0 to 34560000 s; line ignored.", n);
        return false;
    }
    // Missing words stay empty and match no name below.
    std::string mode, control;
    in >> mode >> control;
    mode.resize(std::min(mode.size(), MAX_WORD));
    control.resize(std::min(control.size(), MAX_WORD));

    // Current and next value both, so that a running timer goes on from the saved time.
    EventTimer& timer = timers_[n];
    timer.value_s = timer.next_s = t;
    // The comparison is exact, including case; an unknown word leaves the timer's mode as it was,
    // and the control loop works the same way.
    for (int m = 0; m < 3; ++m)
        if (mode == MODE_NAMES[m]) timer.mode = timer.pendingMode = static_cast<EventTimerMode>(m);
    for (int c = 0; c < 2; ++c)
        if (control == CONTROL_NAMES[c])
            timer.control = timer.pendingControl = static_cast<EventTimerControl>(c);
    return true;
}

}  // namespace dps
