#include <string>

#include "Atlantis.h"
#include "OrbiterTestHost.h"
#include "core/files.h"
#include "dps/MasterTimingUnit.h"

namespace orbiter_test {
namespace {

using dps::EventTimerControl;
using dps::EventTimerMode;
using dps::MasterTimingUnit;

constexpr double DAY = 86400.0;

class MasterTimingUnitTest : public OrbiterTestHost {
  protected:
    //! A director without a vessel holding one timing unit made at the host's current date.
    MasterTimingUnit& MakeMTU() {
        director = std::make_unique<AtlantisSubsystemDirector>(nullptr);
        mtu = director->AddSubsystem(std::make_unique<MasterTimingUnit>(director.get()));
        director->RealizeAll();
        return *mtu;
    }
    //! One frame of the unit's two steps, as the director calls them (frames of days need no sub-steps).
    void Frame(double dt) {
        mtu->OnPreStep(t, dt, 0.0);
        mtu->OnPropagate(t, dt, 0.0);
        t += dt;
    }
    std::string Save() {
        OrvexFile scn;
        scn.use = OrvexFile::Use::Write;
        director->SaveState(&scn);
        return scn.out.str();
    }
    //! Reads saved text back as the vessel's scenario reader would hand it over.
    void Load(const std::string& text) {
        OrvexFile scn;
        scn.use = OrvexFile::Use::ScenarioRead;
        for (const std::string& line : orvex::host::splitLines(text))
            scn.lines.emplace_back(orvex::host::trimLeft(line));
        char* line = nullptr;
        while (oapiReadScenario_nextline(&scn, line)) director->ParseScenarioLine(&scn, line);
    }
    std::string Digits(int clock) const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%03d/%02d:%02d:%02d.%03d", mtu->GetMETDay(clock),
                      mtu->GetMETHour(clock), mtu->GetMETMin(clock), mtu->GetMETSec(clock),
                      mtu->GetMETMilli(clock));
        return buf;
    }
    std::string GMTDigits(int clock) const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%03d/%02d:%02d:%02d", mtu->GetGMTDay(clock), mtu->GetGMTHour(clock),
                      mtu->GetGMTMin(clock), mtu->GetGMTSec(clock));
        return buf;
    }
    std::string TimerDigits(int timer) const {
        return std::to_string(mtu->GetEventTimerMin(timer)) + ":" +
               std::to_string(mtu->GetEventTimerSec(timer));
    }

    std::unique_ptr<AtlantisSubsystemDirector> director;
    MasterTimingUnit* mtu = nullptr;
    double t = 0.0;
};

TEST_F(MasterTimingUnitTest, GMTShowsTheDayOfYearAndTimeOfDayOfTheSimulationDate) {
    struct Case {
        double mjd;
        const char* digits;
    };
    const Case cases[] = {
        {51544.5, "001/12:00:00"},  // 1 January 2000, noon
        {60310.0, "001/00:00:00"},  // 1 January 2024, midnight
        {60310.5, "001/12:00:00"},
        {60462.0 + (5 * 3600 + 7 * 60 + 9.25) / DAY, "153/05:07:09"},  // 1 June of a leap year
        {60096.0, "152/00:00:00"},                                     // 1 June 2023
        {60675.99999, "366/23:59:59"},                                 // 31 December 2024
    };
    for (const Case& c : cases) {
        Host().setStartMJD(c.mjd);
        MakeMTU();
        EXPECT_EQ(GMTDigits(0), c.digits) << c.mjd;
        EXPECT_EQ(GMTDigits(2), c.digits) << c.mjd;
        EXPECT_GE(mtu->GetGMT(1), 0.0);
    }
}

TEST_F(MasterTimingUnitTest, ClocksWrapAfterFourHundredDays) {
    Host().setStartMJD(60675.5);  // day 366, 12:00
    MakeMTU();
    Load("@SUBSYSTEM MTU\nMET_RUNNING 1\nMET0 34559999.5\nMET1 100\n@ENDSUBSYSTEM\n");
    Frame(1.0);
    EXPECT_DOUBLE_EQ(mtu->GetMET(0), 0.5);
    EXPECT_EQ(Digits(0), "000/00:00:00.500");
    EXPECT_EQ(Digits(1), "000/00:01:41.000");

    // 35 days later the GMT clock is past day 400 and starts again at day 1.
    Frame(35.0 * DAY);
    EXPECT_EQ(GMTDigits(0), "001/12:00:01");
}

TEST_F(MasterTimingUnitTest, ClockDigitsFollowTheClockFrameByFrameAndAfterALoad) {
    Host().setStartMJD(60675.5);  // day 366, 12:00
    MakeMTU();
    Load("@SUBSYSTEM MTU\nMET_RUNNING 1\nMET0 3599.5\n@ENDSUBSYSTEM\n");
    struct Case {
        const char* met;
        const char* gmt;
    };
    const Case frames[] = {
        {"000/00:59:59.800", "366/12:00:00"}, {"000/01:00:00.100", "366/12:00:00"},
        {"000/01:00:00.400", "366/12:00:00"}, {"000/01:00:00.700", "366/12:00:01"},
        {"000/01:00:01.000", "366/12:00:01"},
    };
    for (const Case& c : frames) {
        Frame(0.3);
        EXPECT_EQ(Digits(0), c.met);
        EXPECT_EQ(GMTDigits(0), c.gmt);
    }
    // Loaded back to an earlier second, and within the same second.
    const Case loads[] = {{"86399.9", "000/23:59:59.900"},
                          {"3600.25", "000/01:00:00.250"},
                          {"3600.5", "000/01:00:00.500"},
                          {"0", "000/00:00:00.000"}};
    for (const Case& c : loads) {
        Load(std::string("@SUBSYSTEM MTU\nMET0 ") + c.met + "\n@ENDSUBSYSTEM\n");
        Frame(0.0);
        EXPECT_EQ(Digits(0), c.gmt) << c.met;
    }
}

// The milliseconds digits are the whole part of the clock's milliseconds beyond its seconds, also at
// the large counts of a clock near its 400-day wrap.
TEST_F(MasterTimingUnitTest, MillisecondsDigitsAreTheWholeMillisecondsOfTheClock) {
    struct Case {
        const char* met;
        int milli;
    };
    const Case cases[] = {
        {"0", 0},        {"0.0004", 0},   {"0.9995", 999},       {"12.3456", 345},
        {"59.999", 999}, {"3600.001", 1}, {"34559999.875", 875}, {"1000000.5", 500},
    };
    Host().setStartMJD(60675.5);
    MakeMTU();
    for (const Case& c : cases) {
        Load(std::string("@SUBSYSTEM MTU\nMET_RUNNING 0\nMET0 ") + c.met + "\n@ENDSUBSYSTEM\n");
        Frame(0.0);
        EXPECT_EQ(mtu->GetMETMilli(0), c.milli) << c.met;
    }
}

TEST_F(MasterTimingUnitTest, AnEventTimerCountingUpWrapsLikeTheClocksAndItsSaveLoadsAgain) {
    MakeMTU();
    Load("@SUBSYSTEM MTU\nEVENT_TIMER1 34559999.5 UP STARTED\n@ENDSUBSYSTEM\n");
    Frame(1.0);
    const std::string saved = Save();
    EXPECT_NE(saved.find("  EVENT_TIMER1 0.500000 UP STARTED\n"), std::string::npos) << saved;
    MakeMTU();
    Load(saved);
    EXPECT_EQ(Save(), saved);
    EXPECT_FALSE(LoggedContaining("(MTU) ERROR"));
}

TEST_F(MasterTimingUnitTest, METStartsInTheFrameAfterStartMET) {
    MakeMTU();
    Frame(1.0);
    EXPECT_EQ(Digits(0), "000/00:00:00.000");
    mtu->StartMET();
    Frame(1.0);  // the flag takes effect at this frame's propagate step
    EXPECT_EQ(Digits(0), "000/00:00:00.000");
    EXPECT_TRUE(mtu->IsMETRunning());
    Frame(0.25);
    Frame(3661.0);
    EXPECT_EQ(Digits(0), "000/01:01:01.250");
    EXPECT_EQ(Digits(2), "000/01:01:01.250");
}

TEST_F(MasterTimingUnitTest, EventTimersCountInTheirModes) {
    MakeMTU();
    // Stopped timers take a set value at the next propagate step.
    mtu->SetEventTimer(0, 0, 1);
    mtu->SetEventTimer(1, 59, 58);
    EXPECT_EQ(TimerDigits(0), "0:1");  // shown at once
    Frame(0.0);
    mtu->SetEventTimerMode(1, 0);
    mtu->StartEventTimer(0);
    mtu->StartEventTimer(1);
    Frame(0.7);  // start and mode take effect here
    EXPECT_EQ(mtu->GetEventTimerControl(0), EventTimerControl::STARTED);
    Frame(0.5);
    EXPECT_EQ(TimerDigits(0), "0:0");  // 0.3 s left
    Frame(0.5);                        // a DOWN count stops itself at zero
    EXPECT_EQ(TimerDigits(0), "0:0");
    EXPECT_EQ(mtu->GetEventTimerControl(0), EventTimerControl::STOPPED);
    Frame(2.0);
    EXPECT_EQ(TimerDigits(0), "0:0");
    EXPECT_EQ(TimerDigits(1), "60:1");  // UP keeps counting past 59 minutes

    // A running timer recomputes its value every pre-step, so a set value is lost.
    mtu->SetEventTimer(1, 5, 0);
    Frame(1.0);
    EXPECT_EQ(TimerDigits(1), "60:2");

    // TEST shows 88:88 and holds the value.
    mtu->SetEventTimerMode(1, 2);
    Frame(1.0);
    Frame(30.0);
    EXPECT_EQ(TimerDigits(1), "88:88");
    mtu->SetEventTimerMode(1, 0);
    Frame(0.0);
    EXPECT_EQ(TimerDigits(1), "60:3");
}

// A stopped timer's digits are worked out again only when its value or mode changes; digits set
// directly are replaced at the next propagate even when the value they stand for is the one shown.
TEST_F(MasterTimingUnitTest, DigitsSetDirectlyGiveWayToTheTimersValueAtTheNextFrame) {
    MakeMTU();
    mtu->SetEventTimer(0, 6, 10);
    Frame(0.0);
    Frame(1.0);
    EXPECT_EQ(TimerDigits(0), "6:10");
    mtu->SetEventTimer(0, 5, 70);  // the same 370 s, shown as set until the frame
    EXPECT_EQ(TimerDigits(0), "5:70");
    Frame(1.0);
    EXPECT_EQ(TimerDigits(0), "6:10");
    mtu->SetEventTimer(0, 0, 42);
    Frame(1.0);
    EXPECT_EQ(TimerDigits(0), "0:42");
}

TEST_F(MasterTimingUnitTest, IndicesOutOfRangeReadZeroAndChangeNothing) {
    MakeMTU();
    mtu->SetEventTimer(2, 12, 34);
    mtu->SetEventTimer(65535, 12, 34);
    mtu->StartEventTimer(2);
    mtu->SetEventTimerMode(0, 7);
    mtu->SetEventTimerMode(0, -1);
    Frame(1.0);
    EXPECT_EQ(mtu->GetMETDay(3), 0);
    EXPECT_EQ(mtu->GetGMTDay(3), 0);
    EXPECT_EQ(mtu->GetGMTHour(60000), 0);
    EXPECT_EQ(mtu->GetEventTimerMin(2), 0);
    EXPECT_EQ(mtu->GetEventTimerSec(2), 0);
    EXPECT_EQ(TimerDigits(0), "0:0");
    EXPECT_EQ(TimerDigits(1), "0:0");
    EXPECT_EQ(mtu->GetEventTimerMode(0), EventTimerMode::DOWN);
    EXPECT_EQ(GMTDigits(0), "001/12:00:01");  // digits beyond the timers are untouched
}

TEST_F(MasterTimingUnitTest, SavedBlockReadsBackToTheSameState) {
    MakeMTU();
    mtu->StartMET();
    mtu->SetEventTimer(0, 10, 0);
    mtu->SetEventTimerMode(1, 0);
    mtu->StartEventTimer(1);
    Frame(0.0);
    Frame(259200.123456);  // three days: the MET must come back to the microsecond
    const std::string saved = Save();
    EXPECT_NE(saved.find("  MET_RUNNING 1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  EVENT_TIMER0 600.000000 DOWN STOPPED\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  EVENT_TIMER1 259200.123456 UP STARTED\n"), std::string::npos) << saved;

    MakeMTU();
    Load(saved);
    Frame(0.0);
    EXPECT_TRUE(mtu->IsMETRunning());
    EXPECT_NEAR(mtu->GetMET(0), 259200.123456, 1e-6);
    EXPECT_EQ(mtu->GetEventTimerMode(1), EventTimerMode::UP);
    EXPECT_EQ(mtu->GetEventTimerControl(1), EventTimerControl::STARTED);
    EXPECT_EQ(Save(), saved);
}

TEST_F(MasterTimingUnitTest, BadBlockLinesAreLoggedAndLeaveTheState) {
    MakeMTU();
    const std::string longWord(300, 'X');
    Load(
        "@SUBSYSTEM MTU\n"
        "MET0 -5\nMET1 nan\nMET2 1e300\nMET3 10\nMETX 10\nMET_RUNNING\nMET_RUNNING yes\n"
        "EVENT_TIMER0 abc UP STARTED\nEVENT_TIMER0 30 " +
        longWord + " " + longWord +
        "\n"
        "EVENT_TIMER 1 45.5 UP STARTED\nEVENT_TIMER7 1 UP STARTED\nEVENT_TIMER 2 5 UP STARTED\n"
        "@ENDSUBSYSTEM\n");
    Frame(0.0);
    EXPECT_EQ(Digits(0), "000/00:00:00.000");
    EXPECT_EQ(Digits(1), "000/00:00:00.000");
    EXPECT_EQ(Digits(2), "000/00:00:00.000");
    EXPECT_FALSE(mtu->IsMETRunning());
    EXPECT_TRUE(LoggedContaining("(MTU) ERROR: MET0"));
    EXPECT_TRUE(LoggedContaining("(MTU) ERROR: EVENT_TIMER0"));
    // Unknown words keep the mode and control; the time is taken.
    EXPECT_EQ(TimerDigits(0), "0:30");
    EXPECT_EQ(mtu->GetEventTimerMode(0), EventTimerMode::DOWN);
    EXPECT_EQ(mtu->GetEventTimerControl(0), EventTimerControl::STOPPED);
    // The older form with the timer number as the first value.
    EXPECT_EQ(TimerDigits(1), "0:45");
    EXPECT_EQ(mtu->GetEventTimerMode(1), EventTimerMode::UP);
}

}  // namespace
}  // namespace orbiter_test
