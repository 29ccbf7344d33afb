// The controller software: step frame, vote, valve schedules, mainstage control laws, output table
// and the command tables of the processes, driven by command words through the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "mps/SSMEControllerSW_AD08.h"

namespace mps_test {
namespace {

using mps::CHANNEL_A;
using mps::CHANNEL_B;
using SW = mps::SSMEControllerSW_AD08;

//! Word n of the output table (the data record sent to the engine interface units).
constexpr int Out(int n) {
    return SW::M_OUTPUT_TABLE + n;
}
//! Word n of the shutdown valve schedule of valve v.
constexpr int ShutdownWord(int valve, int word) {
    return SW::M_SHUTDOWN_SCHEDULES + SW::SCHEDULE_WORDS * valve + word;
}

long long Rnd(double x) {
    return static_cast<long long>(std::floor(x + 0.5));
}

class ControllerSoftware : public ControllerFixture {
  protected:
    //! A healthy controller in engine ready (process 13) started to mainstage and run on a while.
    void StartToMainstage(double mainstageFor_s = 6.0) {
        Restart();
        LoadInProcess(13);
        test->step();
        SendAll({0xC000, 0xC400});
        ASSERT_EQ(Process(CHANNEL_A), 14);
        ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 16; }, 400));
        test->runFor(mainstageFor_s);
        ASSERT_EQ(Engine().GetState(), mps::SSME::MAINSTAGE);
    }
};

TEST_F(ControllerSoftware, LaunchRoadFromBootToStandbyByCommandWords) {
    LoadPowered();
    SendAll({0x4000, 0x9800});
    test->step();
    EXPECT_EQ(Process(CHANNEL_A), 24);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x1C00);
    struct Stage {
        std::uint16_t word;
        int process;
        std::uint16_t status;  // in the step of the command
    };
    for (const Stage& s : std::vector<Stage>{{0xD800, 2, 0x1200},
                                             {0xB000, 9, 0x1400},
                                             {0xB400, 10, 0x2400},
                                             {0xB800, 11, 0x3400},
                                             {0xBC00, 12, 0x4400}}) {
        Send(s.word);
        for (int c : {CHANNEL_A, CHANNEL_B}) {
            EXPECT_EQ(Process(c), s.process) << std::hex << s.word;
            EXPECT_EQ(Mem(c, SW::M_STATUS), s.status) << std::hex << s.word;
            EXPECT_EQ(Mem(c, Out(3)), s.status);  // status word in the output table
            EXPECT_EQ(Mem(c, SW::M_LAST_COMMAND), s.word);
        }
    }
    // Purge sequence 4: CCV open, the rest closed.
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED), SW::VALVE_OPEN_COUNTS);
    test->step(10);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::CCV).GetTarget(), 1.0);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MFV).GetTarget(), 0.0);
    // 180 s after entry (seconds counted modulo 2^16) the engine is ready.
    for (int c : {CHANNEL_A, CHANNEL_B})
        Mem(c, SW::M_PURGE4_START) = static_cast<std::uint16_t>(Mem(c, SW::M_SECONDS) - 179);
    test->step();
    EXPECT_EQ(Process(CHANNEL_A), 12);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 13; }, 60));
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x5400);

    Send(0xC400);  // no start enable yet
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x5404);
    EXPECT_EQ(Process(CHANNEL_A), 13);
    SendAll({0xC000, 0xC400});
    EXPECT_EQ(Process(CHANNEL_A), 14);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x1600);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 15; }, 200));
    EXPECT_GT(Mem(CHANNEL_A, SW::M_START_TIMER), 30000);
    EXPECT_LE(Mem(CHANNEL_A, SW::M_START_TIMER), 30200);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 16; }, 200));
    EXPECT_GT(Mem(CHANNEL_A, SW::M_START_TIMER), 50000);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_CURRENT_PL), 2747);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x1800);
    test->runFor(6.0);
    EXPECT_EQ(Engine().GetState(), mps::SSME::MAINSTAGE);
    EXPECT_NEAR(ThrusterPercent(), 100.0, 0.5);

    // Throttle to 67 %: 5 counts per 20 ms step.
    Send(0xD400 | 629);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED_PL), 1840);
    const int before = Mem(CHANNEL_A, SW::M_CURRENT_PL);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_CURRENT_PL), before - 5);
    test->runFor(12.0);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_CURRENT_PL), 1840);
    EXPECT_NEAR(ThrusterPercent(), 67.0, 0.5);

    // Shutdown.
    SendAll({0xC800, 0xCC00});
    EXPECT_EQ(Process(CHANNEL_A), 21);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x1A00);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 24; }, 600));
    for (int v = 0; v < mps::VALVE_COUNT; ++v) EXPECT_EQ(Mem(CHANNEL_A, SW::M_MEASURED + v), 0) << v;
    test->runFor(6.0);
    EXPECT_EQ(Engine().GetState(), mps::SSME::POSTSHUTDOWN);

    Send(0xA400);
    EXPECT_EQ(Process(CHANNEL_A), 25);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x2C00);
    test->step(2);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
    test->runFor(2.0);
    Send(0xD000);
    EXPECT_EQ(Process(CHANNEL_A), 26);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 24; }, 200));
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetPosition(), 0.0);
}

TEST_F(ControllerSoftware, StartSchedulesCommandTheValvesFromTheStartTimer) {
    LoadInProcess(13);
    test->step();
    SendAll({0xC000, 0xC400});
    // Time 0: segments ending at time 1 reach their targets at once; the MFV ramps.
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_START_TIMER), 0);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED), SW::VALVE_OPEN_COUNTS);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 1), Rnd(SW::VALVE_OPEN_COUNTS / 7100.0 * 200.0));
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 2), 0);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 3), 0);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 4), 0);
    while (Mem(CHANNEL_A, SW::M_START_TIMER) < 6900) {
        EXPECT_LT(Mem(CHANNEL_A, SW::M_COMMANDED + 1), SW::VALVE_OPEN_COUNTS)
            << Mem(CHANNEL_A, SW::M_START_TIMER);
        test->step();
    }
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 1), SW::VALVE_OPEN_COUNTS);
    // The held command read back from the output electronics.
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_HELD + 1), SW::VALVE_OPEN_COUNTS);
    // Last points of the schedules at the end of start.
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 16; }, 300));
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 3), 3206);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 4), 2630);
}

TEST_F(ControllerSoftware, MainstageHoldsTheRatedValvePositions) {
    StartToMainstage();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED), SW::VALVE_OPEN_COUNTS);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 1), SW::VALVE_OPEN_COUNTS);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 2), SW::VALVE_OPEN_COUNTS);
    const double P = 2747.0 / 27.46788990825688;
    EXPECT_NEAR(Mem(CHANNEL_A, SW::M_COMMANDED + 3), (P * P * 0.0035 - P * 0.3168 + 74.978) * 40.95, 1.0);
    EXPECT_NEAR(Mem(CHANNEL_A, SW::M_COMMANDED + 4), (P * P * 0.004 - P * 0.3679 + 61.024) * 40.95, 1.0);
    EXPECT_NEAR(Mem(CHANNEL_A, SW::M_COMMANDED + 3), 3206, 2);
    EXPECT_NEAR(Mem(CHANNEL_A, SW::M_COMMANDED + 4), 2630, 2);
}

// In steady mainstage the step length and the power level stay the same step after step; a step
// with a new length or level must still slew and command the valves as at any other time, whatever
// the steps before it ran at.
TEST_F(ControllerSoftware, MainstageCommandsFollowEachNewStepLengthAndPowerLevel) {
    LoadInProcess(16);
    test->step(20);
    ASSERT_EQ(Process(CHANNEL_A), 16);
    struct Case {
        std::uint16_t level;  //!< current power level before the step, commanded well below
        double dt;            //!< [s]
    };
    // 2005 at 0.02 s and 2011 at 0.04 s both slew to 2000: one level at two step lengths.
    const std::vector<Case> cases = {{2747, 0.02}, {2005, 0.02}, {2011, 0.04}, {2400, 0.04},
                                     {2400, 0.01}, {2747, 0.01}, {2005, 0.02}};
    double t = SimT();
    std::array<std::uint16_t, mps::VALVE_COUNT> measured{};
    for (int v = 0; v < mps::VALVE_COUNT; ++v)
        measured[static_cast<std::size_t>(v)] = Mem(CHANNEL_A, SW::M_MEASURED + v);
    // The level after the step and the valve commands; then the commands the valves settle on when
    // each step's command is what they measure at the next.
    using Result = std::array<std::uint16_t, 1 + 2 * mps::VALVE_COUNT>;
    auto stepAt = [&](const Case& c) {
        auto step = [&] {
            Mem(CHANNEL_A, SW::M_CURRENT_PL) = c.level;
            Mem(CHANNEL_A, SW::M_COMMANDED_PL) = 1000;
            t += c.dt;
            Unit(CHANNEL_A).Step(t, c.dt);
        };
        for (int v = 0; v < mps::VALVE_COUNT; ++v)
            Mem(CHANNEL_A, SW::M_MEASURED + v) = measured[static_cast<std::size_t>(v)];
        step();
        Result r{Mem(CHANNEL_A, SW::M_CURRENT_PL)};
        for (int v = 0; v < mps::VALVE_COUNT; ++v)
            r[1 + static_cast<std::size_t>(v)] = Mem(CHANNEL_A, SW::M_COMMANDED + v);
        for (int k = 0; k < 1000; ++k) {
            for (int v = 0; v < mps::VALVE_COUNT; ++v)
                Mem(CHANNEL_A, SW::M_MEASURED + v) = Mem(CHANNEL_A, SW::M_COMMANDED + v);
            step();
        }
        for (int v = 0; v < mps::VALVE_COUNT; ++v) {
            const std::uint16_t settled = Mem(CHANNEL_A, SW::M_COMMANDED + v);
            r[1 + mps::VALVE_COUNT + static_cast<std::size_t>(v)] = settled;
            Mem(CHANNEL_A, SW::M_MEASURED + v) = settled;
        }
        step();  // a valve on its target stays there
        for (int v = 0; v < mps::VALVE_COUNT; ++v)
            EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + v),
                      r[1 + mps::VALVE_COUNT + static_cast<std::size_t>(v)])
                << "valve " << v << " at " << c.level << " and " << c.dt << " s";
        return r;
    };
    std::vector<Result> forward;
    for (const Case& c : cases) {
        forward.push_back(stepAt(c));
        EXPECT_EQ(stepAt(c), forward.back()) << "repeated " << c.level << " at " << c.dt;
    }
    for (std::size_t k = cases.size(); k-- > 0;)
        EXPECT_EQ(stepAt(cases[k]), forward[k]) << "backwards " << cases[k].level << " at " << cases[k].dt;
    // The slew is 10 % per second of the step's length; the valves that follow the level move.
    EXPECT_EQ(forward[1][0], 2000);
    EXPECT_EQ(forward[2][0], 2000);
    EXPECT_NE(forward[1][1 + mps::FPOV], forward[2][1 + mps::FPOV]);
    EXPECT_NE(forward[1][1 + mps::OPOV], forward[2][1 + mps::OPOV]);
    EXPECT_NE(forward[3][1 + mps::FPOV], forward[4][1 + mps::FPOV]);
    EXPECT_NE(forward[1][1 + mps::CCV], forward[3][1 + mps::CCV]);
    // Settled, the level's own targets.
    constexpr std::size_t kSettled = 1 + mps::VALVE_COUNT;
    for (int v : {mps::CCV, mps::FPOV, mps::OPOV}) {
        EXPECT_NE(forward[1][kSettled + v], forward[3][kSettled + v]) << v;
        EXPECT_NE(forward[3][kSettled + v], forward[5][kSettled + v]) << v;
    }
}

TEST_F(ControllerSoftware, OutputTableLayout) {
    StartToMainstage(1.0);
    for (int c : {CHANNEL_A, CHANNEL_B}) {
        EXPECT_EQ(Mem(c, Out(0)), Mem(c, SW::M_SECONDS));
        EXPECT_EQ(Mem(c, Out(1)), Mem(c, SW::M_FRACTION));
        EXPECT_EQ(Mem(c, Out(2)), c);
        EXPECT_EQ(Mem(c, Out(3)), 0x1800);
        EXPECT_EQ(Mem(c, Out(4)), 5);
        EXPECT_EQ(Mem(c, Out(6)), 7);
        const int pc = (Mem(c, SW::M_SENSORS_A + 8) + Mem(c, SW::M_SENSORS_A + 9) +
                        Mem(c, SW::M_SENSORS_B + 8) + Mem(c, SW::M_SENSORS_B + 9)) >>
                       2;
        EXPECT_EQ(Mem(c, Out(5)), pc);
        EXPECT_GT(pc, 2600);
        for (int v = 0; v < mps::VALVE_COUNT; ++v) {
            EXPECT_EQ(Mem(c, Out(13) + v), Mem(c, SW::M_COMMANDED + v));
            EXPECT_EQ(Mem(c, Out(18) + v), Mem(c, SW::M_HELD + v));
            EXPECT_EQ(Mem(c, Out(23) + v), Mem(c, SW::M_MEASURED + v));
        }
        EXPECT_EQ(Mem(c, Out(40)), Mem(c, SW::M_SENSORS_A + 8));
        EXPECT_EQ(Mem(c, Out(43)), Mem(c, SW::M_SENSORS_B + 9));
        EXPECT_EQ(Mem(c, Out(127)), 128);
    }
    const double t = SimT();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_SECONDS), static_cast<std::uint16_t>(std::floor(t)));
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_FRACTION), static_cast<std::uint16_t>((t - std::floor(t)) * 10000.0));
}

// The output table is made afresh at every step: whatever its words held before (a boot record
// leaves words there that the table does not carry), the same step gives the same record.
TEST_F(ControllerSoftware, OutputTableKeepsNothingOfWhatItHeldBefore) {
    StartToMainstage(1.0);
    const double t = SimT() + 0.02;
    for (int c : {CHANNEL_A, CHANNEL_B}) {
        std::vector<std::vector<std::uint16_t>> records;
        for (std::uint16_t before : {0xFFFF, 0x0000, 0x5A5A}) {
            std::fill(&Mem(c, Out(0)), &Mem(c, Out(0)) + mps::DATA_RECORD_WORDS, before);
            Unit(c).Step(t, 0.02);
            records.emplace_back(&Mem(c, Out(0)), &Mem(c, Out(0)) + mps::DATA_RECORD_WORDS);
        }
        EXPECT_EQ(records[0], records[1]) << "channel " << c;
        EXPECT_EQ(records[0], records[2]) << "channel " << c;
    }
}

// A unit copies its sensor words again only when an input electronics' words changed: after a stretch
// in which nothing moved, a valve moved by hand and a new held command must reach both units' memories
// in the very next step.
TEST_F(ControllerSoftware, SensorWordsFollowChangesAfterASteadyStretch) {
    LoadInProcess(11);  // a standby process that commands no valve
    test->step(50);
    struct Change {
        const char* what;
        double mov;          //!< MOV position set by hand
        std::uint16_t held;  //!< MOV command counts written to both output electronics
    };
    const Change changes[] = {
        {"moved", 0.5, 0}, {"held", 0.5, 1000}, {"both back", 0.0, 0}, {"again", 0.25, 4095}};
    for (const Change& c : changes) {
        Engine().GetValve(mps::MOV).Set(c.mov);
        for (int oe : {CHANNEL_A, CHANNEL_B})
            Controller().OE_WriteStorageRegister(oe, static_cast<std::uint16_t>(c.held << 4 | 5), CHANNEL_A);
        test->step();
        const auto counts =
            static_cast<std::uint16_t>(std::floor(Engine().GetValve(mps::MOV).GetPosition() * 4095.0));
        for (int ch : {CHANNEL_A, CHANNEL_B}) {
            EXPECT_EQ(Mem(ch, SW::M_MEASURED + mps::MOV), counts) << c.what << " channel " << ch;
            EXPECT_EQ(Mem(ch, SW::M_HELD + mps::MOV), c.held) << c.what << " channel " << ch;
        }
        test->step(20);  // steady again before the next change
    }
}

TEST_F(ControllerSoftware, ChamberPressureFromTheOwnChannelWhenTheOtherHasFailed) {
    StartToMainstage(1.0);
    Power(true, false);
    test->step(2);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_OTHER_FAILED), 1);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x9800);
    EXPECT_EQ(Mem(CHANNEL_A, Out(5)),
              (Mem(CHANNEL_A, SW::M_SENSORS_A + 8) + Mem(CHANNEL_A, SW::M_SENSORS_A + 9)) >> 1);
    // Channel A still commands the valves: thrust holds.
    test->runFor(2.0);
    EXPECT_NEAR(ThrusterPercent(), 100.0, 0.5);
}

TEST_F(ControllerSoftware, ShutdownTablesFollowThePowerLevelAtShutdown) {
    StartToMainstage();
    for (std::uint16_t throttle : {629, 1023}) {
        if (throttle == 1023) StartToMainstage();
        Send(0xD400 | throttle);
        test->runFor(12.0);
        SendAll({0xC800, 0xCC00});
        ASSERT_EQ(Process(CHANNEL_A), 21);
        const double x = SW::RATED_PL_COUNTS - Mem(CHANNEL_A, SW::M_SENSORS_A + 8);
        struct Word {
            int n;
            long long nominal;
            double k;
        };
        for (const Word& w : std::vector<Word>{{ShutdownWord(0, 2), 3260, -1.42094},
                                               {ShutdownWord(1, 5), 35180, -13.47015},
                                               {ShutdownWord(2, 1), 3852, 0.0141},
                                               {ShutdownWord(2, 2), 3680, -1.22457},
                                               {ShutdownWord(2, 3), 3680, -1.22457},
                                               {ShutdownWord(4, 8), 15060, -0.81638}}) {
            const long long change = Rnd(x * std::fabs(w.k));
            EXPECT_EQ(Mem(CHANNEL_A, w.n), w.k > 0 ? w.nominal + change : w.nominal - change)
                << "word " << w.n << " level " << throttle;
        }
        // Above 100 % the schedule is longer, below shorter.
        if (throttle == 1023)
            EXPECT_GT(Mem(CHANNEL_A, ShutdownWord(0, 2)), 3260);
        else
            EXPECT_LT(Mem(CHANNEL_A, ShutdownWord(0, 2)), 3260);
        ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 24; }, 600));
    }
}

TEST_F(ControllerSoftware, RepeatedShutdownAdjustsFromTheNominalTables) {
    StartToMainstage();
    Send(0xD400 | 629);
    test->runFor(12.0);
    Send(0xC800);  // the shutdown enable stays set
    for (int round = 0; round < 3; ++round) {
        for (int c : {CHANNEL_A, CHANNEL_B}) Unit(c).SetProcess(16);
        Send(0xCC00);
        ASSERT_EQ(Process(CHANNEL_A), 21);
        const double x = SW::RATED_PL_COUNTS - Mem(CHANNEL_A, SW::M_SENSORS_A + 8);
        EXPECT_EQ(Mem(CHANNEL_A, ShutdownWord(1, 5)), 35180 - Rnd(x * 13.47015)) << round;
        EXPECT_EQ(Mem(CHANNEL_A, ShutdownWord(0, 2)), 3260 - Rnd(x * 1.42094)) << round;
    }
    // Shutdown takes only the common words.
    Send(0xB000);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x1A04);
    Send(0x2800);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_LAST_COMMAND), 0x2800);
    EXPECT_EQ(Process(CHANNEL_A), 21);
    ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 24; }, 600));
}

TEST_F(ControllerSoftware, ShutdownTimerStopsInsteadOfStartingTheScheduleOver) {
    LoadPowered(
        "SSME_Valves 0.5 0.5 0.5 0.5 0.5 0 0 0\nCIE_chA bWDT 0 0\nCIE_chB bWDT 0 0\nDCU_chA SW 21\n"
        "DCU_chB SW 21\n");
    for (int c : {CHANNEL_A, CHANNEL_B}) Mem(c, SW::M_SHUTDOWN_TIMER) = 65400;
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_SHUTDOWN_TIMER), 65534);
    // Past the end of every segment: the main fuel valve is commanded closed, not reopened.
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED + 1), 0);
    test->step(5);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_SHUTDOWN_TIMER), 65534);
}

TEST_F(ControllerSoftware, CommandWordsAreAcceptedRejectedOrIgnoredByProcess) {
    struct Case {
        int process;
        std::uint16_t word;
        int channel;
        bool accepted, rejected;
        int next;
    };
    const std::vector<Case> cases = {
        {13, 0xC400, CHANNEL_A, false, true, 13},  // start without enable
        {13, 0xC000, CHANNEL_A, true, false, 13},
        {16, 0xD400 | 628, CHANNEL_A, false, true, 16},
        {16, 0xD400 | 629, CHANNEL_A, true, false, 16},
        {16, 0xE000, CHANNEL_B, true, false, 16},
        {16, 0xCC00, CHANNEL_A, false, true, 16},  // shutdown without enable
        {16, 0xB000, CHANNEL_A, false, true, 16},
        {2, 0xD800, CHANNEL_A, false, true, 2},
        {1, 0xD800, CHANNEL_A, true, false, 2},
        {5, 0xDC00, CHANNEL_A, true, false, 2},
        {12, 0xD800, CHANNEL_A, true, false, 2},
        {24, 0xD800, CHANNEL_A, true, false, 2},
        {2, 0x2C00, CHANNEL_A, true, false, 1},
        {2, 0x3000, CHANNEL_A, true, false, 8},
        {10, 0xB000, CHANNEL_A, true, false, 9},
        {12, 0xB800, CHANNEL_A, true, false, 11},
        {9, 0xD000, CHANNEL_B, true, false, 24},  // terminate; valves already closed: on to standby
        {25, 0xD000, CHANNEL_A, true, false, 26},
        {26, 0x3C00, CHANNEL_A, true, false, 2},
        {22, 0x2800, CHANNEL_A, true, false, 24},
        {17, 0xCC00, CHANNEL_A, false, false, 17},  // nothing decoded in mainstage modes 2..5
        {14, 0xC000, CHANNEL_A, false, true, 14},
        // Words of one channel: accepted there, ignored without rejection by the other.
        {24, 0x6000, CHANNEL_A, true, false, 24},
        {24, 0x6000, CHANNEL_B, false, false, 24},
        {24, 0xA000, CHANNEL_B, true, false, 24},
        {1, 0x9C00, CHANNEL_A, false, true, 1},
        {2, 0x9C00, CHANNEL_A, true, false, 2},
        {14, 0x6400, CHANNEL_B, false, true, 14},
    };
    for (const Case& k : cases) {
        Restart();
        LoadInProcess(k.process);
        test->step();
        Send(k.word);
        const std::string what = "process " + std::to_string(k.process) + " word " + std::to_string(k.word) +
                                 " channel " + std::to_string(k.channel);
        EXPECT_EQ(Mem(k.channel, SW::M_LAST_COMMAND) == k.word, k.accepted) << what;
        EXPECT_EQ((Mem(k.channel, SW::M_STATUS) & 4) != 0, k.rejected) << what;
        EXPECT_EQ(Process(k.channel), k.next) << what;
    }
}

TEST_F(ControllerSoftware, ThrottleLevelsFromTheDataField) {
    for (auto [data, counts] : std::vector<std::pair<int, int>>{{629, 1840}, {1023, 2994}, {700, 2048}}) {
        Restart();
        LoadInProcess(16);
        test->step();
        Send(static_cast<std::uint16_t>(0xD400 | data));
        EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED_PL), counts) << data;
    }
}

TEST_F(ControllerSoftware, ThreeDifferentWordsAreNoCommand) {
    LoadInProcess(13);
    test->step();
    Controller().VIE_WriteCommand(1, 0xC000);
    Controller().VIE_WriteCommand(2, 0xC400);
    Controller().VIE_WriteCommand(3, 0xD000);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_VOTED), 0);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x5404);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_LAST_COMMAND), 0);
    EXPECT_EQ(Process(CHANNEL_A), 13);
    // Two of three decide.
    Controller().VIE_WriteCommand(1, 0xC000);
    Controller().VIE_WriteCommand(2, 0xD000);
    Controller().VIE_WriteCommand(3, 0xC000);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_LAST_COMMAND), 0xC000);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_START_ENABLE), 1);
}

TEST_F(ControllerSoftware, HaltCommandStopsOnlyItsChannel) {
    LoadInProcess(24);
    test->step();
    Send(0x4800);
    EXPECT_EQ(Process(CHANNEL_A), 0);
    EXPECT_EQ(Process(CHANNEL_B), 24);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, Out(2)), 0x1E00);  // boot routine
    Send(0x4C00);
    EXPECT_EQ(Process(CHANNEL_B), 0);
}

TEST_F(ControllerSoftware, StepWithoutStatusRoutineSendsNoTableAndLatchesTheWatchdogs) {
    LoadInProcess(1);
    test->step();
    EXPECT_FALSE(Controller().IsChannelFailed(CHANNEL_A));
    Send(0x3C00);
    for (int c : {CHANNEL_A, CHANNEL_B}) {
        EXPECT_EQ(Mem(c, SW::M_LAST_COMMAND), 0x3C00);
        EXPECT_NE(Mem(c, Out(1)), Mem(c, SW::M_FRACTION));  // the table is the previous step's
        EXPECT_EQ(Mem(c, Out(3)), 0x0200);
    }
    EXPECT_TRUE(Controller().IsChannelFailed(CHANNEL_A));
    EXPECT_TRUE(Controller().IsChannelFailed(CHANNEL_B));
    test->step(3);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_OTHER_FAILED), 1);
    EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS), 0x8200);
    EXPECT_TRUE(Controller().IsChannelFailed(CHANNEL_A));
}

TEST_F(ControllerSoftware, SaveInMainstageAndLoadKeepsThrust) {
    for (bool withWords : {true, false}) {
        Restart();
        StartToMainstage(4.0);
        Send(0xD400 | 629);
        test->runFor(2.0);
        std::string text = host->saveScenarioText();
        if (!withWords) {
            // An older scenario without the process's words runs at the rated level.
            for (const char* key : {"DCU_chA MEM", "DCU_chB MEM"}) {
                const auto at = text.find(key);
                ASSERT_NE(at, std::string::npos);
                text.erase(at, text.find('\n', at) - at + 1);
            }
        }
        const int level = Mem(CHANNEL_A, SW::M_CURRENT_PL);
        Restart();
        ASSERT_TRUE(host->loadScenarioText(text));
        sts = Orbiter();
        ASSERT_NE(sts, nullptr);
        sts->CreateMainEngines(_V(0, 0, 0));
        sts->GetSSME(1)->Realize();
        Power(true, true);
        EXPECT_EQ(Process(CHANNEL_A), 16);
        test->step();
        if (withWords) {
            EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED_PL), 1840);
            EXPECT_NEAR(Mem(CHANNEL_A, SW::M_CURRENT_PL), level, 5);
            test->runFor(12.0);
            EXPECT_NEAR(ThrusterPercent(), 67.0, 0.5);
        } else {
            EXPECT_EQ(Mem(CHANNEL_A, SW::M_COMMANDED_PL), 2747);
            test->runFor(12.0);
            EXPECT_NEAR(ThrusterPercent(), 100.0, 0.5);
        }
        EXPECT_EQ(Mem(CHANNEL_A, SW::M_STATUS) & 0x8000, 0);
    }
}

TEST_F(ControllerSoftware, StartInterruptedBySaveAndLoadGoesOnFromItsTimer) {
    // At 2.0 s the main oxidizer valve holds still at its commanded position, at 2.6 s it opens again:
    // a restored valve must sit exactly where it was, or the engine reads a closing valve as a shutdown.
    for (const double saveAt_s : {2.0, 2.6}) {
        SCOPED_TRACE(saveAt_s);
        Restart();
        LoadInProcess(13);
        test->step();
        SendAll({0xC000, 0xC400});
        test->runFor(saveAt_s);
        ASSERT_EQ(Process(CHANNEL_A), 14);
        const int timer = Mem(CHANNEL_A, SW::M_START_TIMER);
        const std::string text = host->saveScenarioText();
        Restart();
        ASSERT_TRUE(host->loadScenarioText(text));
        sts = Orbiter();
        ASSERT_NE(sts, nullptr);
        sts->CreateMainEngines(_V(0, 0, 0));
        sts->GetSSME(1)->Realize();
        Power(true, true);
        test->step();
        EXPECT_EQ(Process(CHANNEL_A), 14);
        EXPECT_EQ(Mem(CHANNEL_A, SW::M_START_TIMER), timer + 200);
        EXPECT_EQ(Mem(CHANNEL_A, SW::M_START_ENABLE), 1);  // start enable kept
        ASSERT_TRUE(StepUntil([this] { return Process(CHANNEL_A) == 16; }, 200));
        test->runFor(6.0);
        EXPECT_EQ(Engine().GetState(), mps::SSME::MAINSTAGE);
        EXPECT_NEAR(ThrusterPercent(), 100.0, 0.5);
    }
}

// In steady mainstage the engine rewrites the same chamber pressure and the units the same valve
// commands every frame, which the input electronics skip; a throttle afterwards must show in their
// words in the very frame the pressure, a valve or a held command changes.
TEST_F(ControllerSoftware, InputWordsFollowAThrottleAfterSteadyMainstage) {
    StartToMainstage(2.0);
    test->step(50);
    const mps::InputElectronics& a = Controller().GetInputElectronics(CHANNEL_A);
    const mps::InputElectronics& b = Controller().GetInputElectronics(CHANNEL_B);
    auto counts = [](double x) { return static_cast<std::uint16_t>(std::floor(x)); };
    std::array<double, mps::VALVE_COUNT> held{};
    Controller().GetCommandedPositions(CHANNEL_A, held.data());
    Put(0xD400 | 700);  // to 75 %
    int pcChanges = 0, heldChanges = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const std::uint16_t lastPc = a.GetData(0x0F08);
        const std::uint16_t lastHeld = a.GetData(0x0F1C + mps::OPOV);
        test->step();
        const std::vector<double>& pc = Engine().GetSensorArray(0);
        ASSERT_EQ(a.GetData(0x0F08), counts(pc[14])) << "frame " << frame;
        ASSERT_EQ(b.GetData(0x0F08), counts(pc[15])) << "frame " << frame;
        for (int v = 0; v < mps::VALVE_COUNT; ++v) {
            const double measured = Engine().GetValve(v).GetPosition() * 4095.0;
            ASSERT_EQ(a.GetData(static_cast<std::uint16_t>(0x0F17 + v)), counts(measured))
                << frame << " " << v;
            // Sampled before the units write: the commands of the frame before.
            const auto commanded = held[static_cast<std::size_t>(v)] * 4095.0;
            ASSERT_EQ(a.GetData(static_cast<std::uint16_t>(0x0F1C + v)), counts(commanded))
                << frame << " " << v;
        }
        ASSERT_EQ(Mem(CHANNEL_A, SW::M_SENSORS_A + 8), a.GetData(0x0F08)) << "frame " << frame;
        Controller().GetCommandedPositions(CHANNEL_A, held.data());
        if (a.GetData(0x0F08) != lastPc) ++pcChanges;
        if (a.GetData(0x0F1C + mps::OPOV) != lastHeld) ++heldChanges;
    }
    EXPECT_GT(pcChanges, 10);
    EXPECT_GT(heldChanges, 10);
    EXPECT_LT(Mem(CHANNEL_A, SW::M_CURRENT_PL), 2747);

    // Settled again, a command written between frames changes the held word before any valve moves.
    test->step(300);
    for (int oe : {CHANNEL_A, CHANNEL_B})
        Controller().OE_WriteStorageRegister(oe, static_cast<std::uint16_t>(1000 << 4 | (3 + mps::OPOV)),
                                             CHANNEL_A);
    test->step();
    EXPECT_EQ(a.GetData(0x0F1C + mps::OPOV), counts(1000.0 / 4095.0 * 4095.0));
}

// The time stamp's rounding without the library call gives std::llround's ticks for every value,
// halves and the largest times included.
TEST(ControllerTimeStamp, NearestWholeAgreesWithLlround) {
    const double values[] = {0.0,
                             0.5,
                             1.5,
                             2.5,
                             0.49999999999999994,
                             64.08 * 10000.0,
                             655.36 * 10000.0,
                             4503599627370495.5,
                             4503599627370497.0,
                             9007199254740993.0,
                             0x1p62 - 1024.0,
                             0x1p62,
                             1e300,
                             -0.0};
    for (double x : values) EXPECT_EQ(SW::NearestWhole(x), std::llround(x)) << x;
    // Frame times of steps of 1/50, 1/60 and 1/100 s summed over long runs.
    for (double dt : {0.02, 1.0 / 60.0, 0.01}) {
        double t = 0.0;
        for (int k = 0; k < 200000; ++k, t += dt)
            ASSERT_EQ(SW::NearestWhole(t * 10000.0), std::llround(t * 10000.0)) << t;
    }
}

}  // namespace
}  // namespace mps_test
