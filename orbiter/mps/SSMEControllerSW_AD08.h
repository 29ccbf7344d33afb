// Controller software version AD08: the memory map, the step frame every process runs, the valve
// schedules of start and shutdown, the mainstage control laws, the output table and the process
// command tables.
//
// Memory (words): 0 channel; 1, 2 time (whole seconds, 0.1 ms); 3 status word; 5 voted command;
// 6..8 command channels 1..3; 9, 10 command history; 11 commanded and 12 current power level;
// 13 start and 14 shutdown timer (0.1 ms); 15 purge sequence 4 start (s); 16, 17 start and shutdown
// enable; 21..148 output table; 150..172 and 220..242 sensor samples of input electronics A and B;
// 292, 293 other channel failed; 320..324 measured, 325..329 held and 330..334 commanded valve
// positions; 370.. start and 610.. shutdown schedules, 48 words per valve.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "mps/SSMEControllerSW.h"

namespace mps {

class SSMEControllerSW_AD08 : public SSMEControllerSW {
  public:
    // Memory map.
    static constexpr int M_CHANNEL = 0;
    static constexpr int M_SECONDS = 1;
    static constexpr int M_FRACTION = 2;
    static constexpr int M_STATUS = 3;
    static constexpr int M_VOTED = 5;
    static constexpr int M_COMMANDS = 6;
    static constexpr int M_LAST_COMMAND = 9;
    static constexpr int M_PREVIOUS_COMMAND = 10;
    static constexpr int M_COMMANDED_PL = 11;
    static constexpr int M_CURRENT_PL = 12;
    static constexpr int M_START_TIMER = 13;
    static constexpr int M_SHUTDOWN_TIMER = 14;
    static constexpr int M_PURGE4_START = 15;
    static constexpr int M_START_ENABLE = 16;
    static constexpr int M_SHUTDOWN_ENABLE = 17;
    static constexpr int M_OUTPUT_TABLE = 21;
    static constexpr int M_SENSORS_A = 150;
    static constexpr int M_SENSORS_B = 220;
    static constexpr int M_OTHER_FAILED = 292;
    static constexpr int M_MEASURED = 320;
    static constexpr int M_HELD = 325;
    static constexpr int M_COMMANDED = 330;
    static constexpr int M_START_SCHEDULES = 370;
    static constexpr int M_SHUTDOWN_SCHEDULES = 610;
    static constexpr int SCHEDULE_WORDS = 48;
    static constexpr int SCHEDULE_SEGMENTS = 16;
    static constexpr std::uint16_t SCHEDULE_END = 65535;

    //! [counts] 100 % rated power level.
    static constexpr double RATED_PL_COUNTS = 2746.788990825688;
    static constexpr int VALVE_OPEN_COUNTS = 4095;

    explicit SSMEControllerSW_AD08(DigitalComputerUnit* unit);
    ~SSMEControllerSW_AD08() override;

    void Process01() override { Run(1); }
    void Process02() override { Run(2); }
    void Process03() override { Run(3); }
    void Process04() override { Run(4); }
    void Process05() override { Run(5); }
    void Process06() override { Run(6); }
    void Process07() override { Run(7); }
    void Process08() override { Run(8); }
    void Process09() override { Run(9); }
    void Process10() override { Run(10); }
    void Process11() override { Run(11); }
    void Process12() override { Run(12); }
    void Process13() override { Run(13); }
    void Process14() override { Run(14); }
    void Process15() override { Run(15); }
    void Process16() override { Run(16); }
    void Process17() override { Run(17); }
    void Process18() override { Run(18); }
    void Process19() override { Run(19); }
    void Process20() override { Run(20); }
    void Process21() override { Run(21); }
    void Process22() override { Run(22); }
    void Process23() override { Run(23); }
    void Process24() override { Run(24); }
    void Process25() override { Run(25); }
    void Process26() override { Run(26); }
    int BuildOutputTable() override;
    void OnPowerLoss() override;

    //! Two-of-three vote; false (and voted 0) when all three words differ.
    static bool Vote(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t& voted) {
        if (a == b || a == c) {
            voted = a;
            return true;
        }
        if (b == c) {
            voted = b;
            return true;
        }
        voted = 0;
        return false;
    }
    //! The status value a process adds to the status word.
    static std::uint16_t StatusValue(int process) {
        static constexpr std::array<std::uint16_t, PROCESSES + 1> kValues = {
            0,      0x0200, 0x1200, 0x2200, 0x3200, 0x4200, 0x5200, 0x6200, 0x7200,
            0x1400, 0x2400, 0x3400, 0x4400, 0x5400, 0x1600, 0x2600, 0x1800, 0x2800,
            0x3800, 0x4800, 0x5800, 0x1A00, 0x2A00, 0x3A00, 0x1C00, 0x2C00, 0x3C00};
        if (process < 1 || process > PROCESSES) return 0;
        return kValues[static_cast<std::size_t>(process)];
    }
    //! std::llround(x), halves away from zero, without the library call for the values the time
    //! stamp takes (0 up to 2^62).
    static long long NearestWhole(double x) {
        // Below 2^52 the fraction x - trunc(x) is exact; from there on every value is whole.
        if (!(x >= 0.0 && x < 0x1p62)) return std::llround(x);
        const auto whole = static_cast<long long>(x);
        return x - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
    }

  private:
    //! What the command table makes of this step's voted word.
    struct Decision {
        enum Kind { NONE, ACCEPT, REJECT, IGNORE } kind = NONE;
        int next = 0;      //!< process to move to, 0 none
        bool end = false;  //!< the step ends without the status routine
    };

    //! Memory word n; every n the software uses lies inside the unit's memory.
    std::uint16_t& M(int n) { return memory_[n]; }
    void Run(int process);
    Decision Decode(int process, std::uint16_t word);
    void StatusRoutine(int process);
    void SensorRead();
    //! Commands all valves: counts in valve order, held to the valves' travel.
    void WriteValves(const int* counts);
    //! The schedule's command for a valve at a time of the table.
    int Schedule(int table, std::uint16_t now, int valve);
    void RunSchedules(int tables, std::uint16_t now);
    //! The output table's words; BuildOutputTable without the call through the software interface.
    void FillOutputTable();
    void AdjustShutdownTables();
    void MainstageControl();
    int MeasuredSum();
    void WriteSchedules(bool start, bool shutdown);

    //! The mainstage laws' numbers that follow from the step length alone (the slews) and from it
    //! and the power level (targets, rounded targets and rates), kept while those stay the same: in
    //! steady mainstage they do for step after step.
    struct MainstageLaw {
        bool stepKnown = false;
        bool levelKnown = false;
        double dt = 0.0;  //!< [s]
        long long pl = 0;
        long long slew = 0, ccvRate = 0, fpovRate = 0, opovRate = 0;
        double ccvTarget = 0.0, fpovTarget = 0.0, opovTarget = 0.0;
        long long ccvLanding = 0, fpovLanding = 0, opovLanding = 0;  //!< the targets rounded
    };

    std::uint16_t* const memory_;  //!< the unit's memory, which never moves
    // The inputs SensorRead last copied: the words it fills are written by nothing else, so while
    // the input electronics' words and the chosen channel stay the same, memory already holds them.
    bool sensorsRead_ = false;
    bool sensorsReadFromB_ = false;
    unsigned sensorGeneration_ = 0;
    MainstageLaw law_;
};

}  // namespace mps
