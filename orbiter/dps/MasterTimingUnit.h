// The orbiter's clock source: three GMT clocks, three MET clocks and two event timers, each also
// held as display digits.
//
// Every advancing value is double-buffered: the pre-step and the setters write the next value,
// the propagate step commits it and recomputes the digits, so every reader in one frame sees the
// same time.
//
// Scenario block (read and written): "MET_RUNNING 0|1", "MET0".."MET2" <s>, and
// "EVENT_TIMER0", "EVENT_TIMER1" <s> <UP|DOWN|TEST> <STOPPED|STARTED>; read only: "RUNNING" and
// the older "EVENT_TIMER <n> <s> <mode> <control>". GMT is not saved: it comes from the date.
#pragma once

#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>

namespace dps {

enum class EventTimerMode : int { UP = 0, DOWN = 1, TEST = 2 };
enum class EventTimerControl : int { STOPPED = 0, STARTED = 1 };

class MasterTimingUnit : public AtlantisSubsystem {
  public:
    static constexpr int CLOCKS = 3;
    static constexpr int EVENT_TIMERS = 2;
    static constexpr double PERIOD_s = 400.0 * 86400.0;  //!< every clock wraps after 400 days

    // Digit layout: the clocks (or timers) of one quantity lie at consecutive indices.
    enum Digit : int {
        EVENT_TIMER_MIN = 0,
        EVENT_TIMER_SEC = 2,
        GMT_MILLI = 4,
        GMT_SEC = 7,
        GMT_MIN = 10,
        GMT_HOUR = 13,
        GMT_DAY = 16,  //!< day of year, counted from 1
        MET_MILLI = 19,
        MET_SEC = 22,
        MET_MIN = 25,
        MET_HOUR = 28,
        MET_DAY = 31,  //!< counted from 0
        DIGIT_COUNT = 34,
    };

    explicit MasterTimingUnit(AtlantisSubsystemDirector* director);
    ~MasterTimingUnit() override;

    // Digit accessors; a clock index outside 0..2 or a timer index outside 0..1 reads 0.
    short GetGMTSec(unsigned short clock) const;
    short GetGMTMin(unsigned short clock) const;
    short GetGMTHour(unsigned short clock) const;
    short GetGMTDay(unsigned short clock) const;
    short GetMETMilli(unsigned short clock) const;
    short GetMETSec(unsigned short clock) const;
    short GetMETMin(unsigned short clock) const;
    short GetMETHour(unsigned short clock) const;
    short GetMETDay(unsigned short clock) const;
    short GetEventTimerMin(unsigned short timer) const;
    short GetEventTimerSec(unsigned short timer) const;

    //! [s] current MET of a clock (0 for an index out of range).
    double GetMET(unsigned short clock) const;
    //! [s] current GMT of a clock since 00:00 of day 1 (0 for an index out of range).
    double GetGMT(unsigned short clock) const;

    // Event timer and MET commands; an index (or mode) out of range has no effect.
    //! Shows minutes:seconds at once and makes it the timer's next value.
    void SetEventTimer(unsigned short timer, short minutes, short seconds);
    void ResetEventTimer(unsigned short timer);
    void StartEventTimer(unsigned short timer);
    void StopEventTimer(unsigned short timer);
    void SetEventTimerMode(unsigned short timer, int mode);
    EventTimerMode GetEventTimerMode(unsigned short timer) const;
    EventTimerControl GetEventTimerControl(unsigned short timer) const;
    //! MET clocks start advancing from the frame after the next propagate step.
    void StartMET();
    bool IsMETRunning() const { return metRunning_; }

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;

    //! [s] time since 00:00 of 1 January of the date's year (never negative).
    static double GMTFromMJD(double mjd);

  private:
    struct EventTimer {
        double value_s = 0.0, next_s = 0.0;
        EventTimerMode mode = EventTimerMode::DOWN, pendingMode = EventTimerMode::DOWN;
        EventTimerControl control = EventTimerControl::STOPPED, pendingControl = EventTimerControl::STOPPED;
        //! The value and mode the digits were last worked out from: a stopped timer's digits stay as
        //! they are without the remainder each frame. Not shown after the digits were set directly.
        double shown_s = 0.0;
        EventTimerMode shownMode = EventTimerMode::DOWN;
        bool shown = false;
    };

    bool ParseEventTimer(int timer, const char* text);
    void UpdateClockDigits(int clock);
    void UpdateEventTimerDigits(int timer);

    std::array<double, CLOCKS> gmt_s_{}, gmtNext_s_{};
    std::array<double, CLOCKS> met_s_{}, metNext_s_{};
    std::array<EventTimer, EVENT_TIMERS> timers_{};
    std::array<std::int16_t, DIGIT_COUNT> digits_{};
    //! [s] the whole seconds each clock's second-to-day digits were last worked out from (GMT, MET);
    //! only the milliseconds change between them. -1 before the first.
    std::array<long long, CLOCKS> gmtShown_s_{-1, -1, -1}, metShown_s_{-1, -1, -1};
    bool metRunning_ = false, metRunningPending_ = false;
};

}  // namespace dps
