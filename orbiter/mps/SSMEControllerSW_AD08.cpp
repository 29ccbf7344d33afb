/*
 * Runs one controller step per call to Run: it stamps the time, advances the schedule timer, votes
 * and decodes a command word, then hands the resulting process to StatusRoutine. That routine
 * reads the sensors, commands the valves, may set the process for the next step and sends the
 * output table. Steps pass their state on mainly through numbered 16-bit memory words reached by
 * M(), the valve schedules among them. The order matters: decoding may zero a timer that the same
 * step then uses, and valve moves start from the positions just read.
 */
#include "mps/SSMEControllerSW_AD08.h"

#include <math/SameBits.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "mps/ComputerInterfaceElectronics.h"
#include "mps/DigitalComputerUnit.h"
#include "mps/SSMEController.h"

namespace mps {

// The helpers of a step are defined inline: in the shared library a function is otherwise called,
// never inlined, even from its own file.

namespace {

// A segment stays in force until the next one starts, not merely until its own end: in between,
// the valve holds the target. An end of 1 asks for the move at once.
struct Segment {
    std::uint16_t start, target, end;  //!< [0.1 ms], [counts], [0.1 ms]
};
using Table = std::vector<Segment>;

// Valve order CCV, MFV, MOV, FPOV, OPOV.
const std::array<Table, VALVE_COUNT> kStartTables = {{
    {{0, 4095, 1}, {14700, 2867, 17800}, {24000, 2088, 26000}, {28500, 4095, 37200}},
    {{0, 4095, 7100}},
    {{0, 0, 1}, {2000, 2416, 12900}, {24900, 4095, 39400}},
    {{0, 0, 1},
     {1000, 2293, 4290},
     {7200, 1925, 7900},
     {7900, 2211, 9500},
     {11500, 2088, 12100},
     {15200, 1966, 17700},
     {17700, 2170, 19300},
     {20500, 2048, 21400},
     {24200, 2318, 24800},
     {24800, 2375, 27700},
     {27700, 2744, 33800},
     {33800, 3112, 37500},
     {37500, 3206, 43000}},
    {{0, 0, 1},
     {1200, 1147, 3000},
     {3000, 1556, 7400},
     {7400, 2150, 9000},
     {10800, 1720, 11600},
     {11600, 1638, 15500},
     {15500, 1536, 16000},
     {17700, 1392, 20900},
     {20900, 1802, 21800},
     {24000, 1966, 24600},
     {24600, 2048, 28400},
     {28400, 2334, 33700},
     {33700, 2580, 37900},
     {37900, 2630, 42900}},
}};

// Each valve's last segment has target 0, so the measured positions can reach zero and release
// process 21. The latest nominal end, 54000, is 5.4 s.
const std::array<Table, VALVE_COUNT> kShutdownTables = {{
    {{0, 2848, 3260}, {6050, 3065, 7090}, {45930, 0, 53140}},
    {{0, 4095, 1}, {13290, 2515, 35180}, {45590, 0, 54000}},
    {{0, 3852, 3680}, {3680, 0, 27200}},
    {{0, 2438, 7130}, {7130, 1576, 18620}, {18620, 0, 23620}},
    {{0, 2091, 2990}, {2990, 695, 14250}, {14250, 0, 15060}},
}};

//! Shutdown table words that change with the power level at shutdown: each by rnd(x × k), where
//! x is the deficit of the chamber pressure from 100 %. Words listed together take one value.
struct Adjustment {
    // Memory word numbers, not indices into kShutdownTables. An unused second slot holds 0 and is
    // skipped through count.
    int words[2];
    int count;
    double k;  //!< signed: positive adds
};
constexpr Adjustment kAdjustments[] = {
    {{611, 0}, 1, -0.55825},   {{612, 0}, 1, -1.42094},   {{613, 0}, 1, -2.72494},   {{614, 0}, 1, 0.00687},
    {{615, 0}, 1, -1.19147},   {{616, 0}, 1, -2.96765},   {{618, 0}, 1, -2.86836},   {{661, 0}, 1, 0.69503},
    {{662, 0}, 1, 0.00709},    {{663, 0}, 1, -13.47015},  {{664, 0}, 1, -2.43811},   {{666, 0}, 1, -2.92352},
    {{707, 0}, 1, 0.0141},     {{708, 709}, 2, -1.22457}, {{711, 0}, 1, 0.08605},    {{755, 0}, 1, 0.04174},
    {{756, 757}, 2, -5.18512}, {{758, 0}, 1, 0.02611},    {{759, 760}, 2, -5.33957}, {{762, 0}, 1, -5.48299},
    {{803, 0}, 1, -0.28285},   {{806, 0}, 1, -0.31488},   {{807, 808}, 2, -0.51851}, {{810, 0}, 1, -0.81638},
};

//! The nearest integer.
long long Rnd(double x) {
    // Halves go upward for either sign: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<long long>(std::floor(x + 0.5));
}

//! Timers count 0.1 ms in a 16-bit word; they stop one below the schedule terminator, so a long
//! step or a long phase ends the schedules at their targets instead of starting them over.
void AdvanceTimer(std::uint16_t& timer, double simDT) {
    // A step of 0.02 s adds 200; a negative one adds nothing. The sum is formed in 64 bits, so it
    // is capped before it could wrap the timer word.
    const long long t = timer + std::max(0ll, Rnd(simDT * 10000.0));
    timer = static_cast<std::uint16_t>(std::min(t, 65534ll));
}

std::uint16_t ClampCounts(long long c) {
    return static_cast<std::uint16_t>(
        std::clamp(c, 0ll, static_cast<long long>(SSMEControllerSW_AD08::VALVE_OPEN_COUNTS)));
}

//! Moves a position towards the target by a rate, landing on rnd(target), which the caller gives;
//! a rate below 0 holds it.
inline long long MoveTowards(long long c, double target, long long landing, long long rate) {
    // Example: target 3206.3, landing 3206, rate 31. From 3190 the step reaches 3221, passes the
    // target and lands on 3206. The next step overshoots and lands there again, so the valve
    // settles although the target is not a whole count.
    rate = std::max(0ll, rate);
    if (c < target) {
        c += rate;
        if (c > target) c = landing;
    } else if (c > target) {
        c -= rate;
        if (c < target) c = landing;
    }
    return c;
}

constexpr int kAllClosed[VALVE_COUNT] = {};

// The fourth entry of both lists is tested only with withExtra, so the order matters as well as
// the values.
constexpr std::uint16_t kChannelAOnly[] = {0x6000, 0x6800, 0x7000, 0x9C00};
constexpr std::uint16_t kChannelBOnly[] = {0x6400, 0x6C00, 0x7400, 0xA000};

}  // namespace

// The unit must be valid already, since its memory is fetched here. Both sets of nominal schedules
// are written, ready for RunSchedules.
SSMEControllerSW_AD08::SSMEControllerSW_AD08(DigitalComputerUnit* unit)
    : SSMEControllerSW(unit), memory_(unit->GetMemory()) {
    WriteSchedules(true, true);
}

SSMEControllerSW_AD08::~SSMEControllerSW_AD08() = default;

// Lays out each table as start, target, end triples in the valve's own block of SCHEDULE_WORDS,
// closed by the terminator. The longest, OPOV's 14 start segments, takes 14 × 3 + 1 = 43 words, so
// a block may not be shorter than that.
void SSMEControllerSW_AD08::WriteSchedules(bool start, bool shutdown) {
    auto write = [this](int base, const Table& table) {
        int n = base;
        for (const Segment& s : table) {
            M(n++) = s.start;
            M(n++) = s.target;
            M(n++) = s.end;
        }
        M(n) = SCHEDULE_END;
    };
    for (int v = 0; v < VALVE_COUNT; ++v) {
        if (start) write(M_START_SCHEDULES + SCHEDULE_WORDS * v, kStartTables[static_cast<std::size_t>(v)]);
        if (shutdown)
            write(M_SHUTDOWN_SCHEDULES + SCHEDULE_WORDS * v, kShutdownTables[static_cast<std::size_t>(v)]);
    }
}

// A command that changes the process takes effect in this very step, because StatusRoutine is
// given the new number.
void SSMEControllerSW_AD08::Run(int process) {
    // The time stamp in whole 0.1-ms ticks, to the nearest tick: cut off, a time such as 64.08 s (held
    // as 64.0799999...) would stamp one tick early and fail the flight software's time-stamp check.
    const long long ticks = NearestWhole(std::max(0.0, unit_->GetTime()) * 10000.0);
    // Example: 64.08 s is 640800 ticks, stored as 64 and 800. The seconds word wraps after 65535.
    M(M_SECONDS) = static_cast<std::uint16_t>(static_cast<unsigned long long>(ticks / 10000) & 0xFFFFu);
    M(M_FRACTION) = static_cast<std::uint16_t>(ticks % 10000);
    M(M_CHANNEL) = static_cast<std::uint16_t>(unit_->GetChannel());
    M(M_STATUS) = 0;
    // Timers advance before decoding, so a start or shutdown command accepted below leaves its
    // timer at 0 for this step. Process 21 relies on that 0 to correct its tables.
    if (process == 14 || process == 15) AdvanceTimer(M(M_START_TIMER), unit_->GetStepLength());
    if (process == 21) AdvanceTimer(M(M_SHUTDOWN_TIMER), unit_->GetStepLength());

    int status = process;
    if (process < 17 || process > 20) {  // mainstage modes 2..5 decode no commands
        unit_->DIOReadCommands(&M(M_COMMANDS));
        if (!Vote(M(6), M(7), M(8), M(M_VOTED))) M(M_STATUS) += 4;
        const Decision d = Decode(process, M(M_VOTED));
        if (d.kind == Decision::ACCEPT) {
            // Rejected and ignored words leave this history alone; output words 118 and 119 report
            // it.
            M(M_PREVIOUS_COMMAND) = M(M_LAST_COMMAND);
            M(M_LAST_COMMAND) = M(M_VOTED);
        } else if (d.kind == Decision::REJECT) {
            M(M_STATUS) += 4;
        }
        // Leaving here skips StatusRoutine: no watchdog kick, no valve command and no output
        // record in this step.
        if (d.end) return;
        if (d.next != 0) {
            unit_->SetProcess(d.next);
            status = d.next;
        }
    }
    StatusRoutine(status);
}

// Sorts a word by its upper six bits. Words handled alike in every process that decodes commands
// come first, then the set for the current process; what no branch claims is rejected. Enable
// flags, timers and the commanded level are written here as a side effect, not by the caller.
inline SSMEControllerSW_AD08::Decision SSMEControllerSW_AD08::Decode(int process, std::uint16_t word) {
    const std::uint16_t command = word & 0xFC00u;
    const int data = word & 0x3FF;
    const bool channelA = unit_->GetChannel() == CHANNEL_A;
    using K = Decision;
    const Decision accept{K::ACCEPT, 0, false};
    const Decision reject{K::REJECT, 0, false};
    const Decision ignore{K::IGNORE, 0, false};
    auto to = [](int next) { return Decision{K::ACCEPT, next, false}; };
    const Decision acceptAndEnd{K::ACCEPT, 0, true};

    switch (command) {
        case 0:
            return {};
        case 0x1C00:
            unit_->GetController()->GetVehicleInterface().SelectChannelAData();
            return accept;
        case 0x2000:
            unit_->GetController()->GetVehicleInterface().SelectChannelBData();
            return accept;
        case 0x2800:
            return accept;
        case 0x4800:
        case 0x4C00:
            // Halts the named channel's unit at once; the boot routine runs from the next step.
            if ((command == 0x4800) == channelA) {
                // Reached by channel A for 0x4800 and by channel B for 0x4C00, where both sides of
                // the test are false and so equal. Kind NONE keeps the word out of the command
                // history.
                unit_->SetProcess(0);
                return Decision{K::NONE, 0, true};
            }
            return ignore;
        default:
            break;
    }

    // Words of one channel, ignored without rejection by the other; withExtra adds 0x9C00 / 0xA000.
    auto channelOnly = [&](bool withExtra, Decision& out) {
        // True means the word belongs to one of the channels and out is set. On false, out is
        // untouched and the caller goes on testing.
        const int n = withExtra ? 4 : 3;
        for (int k = 0; k < n; ++k) {
            if (command == kChannelAOnly[k]) {
                out = channelA ? accept : ignore;
                return true;
            }
            if (command == kChannelBOnly[k]) {
                out = channelA ? ignore : accept;
                return true;
            }
        }
        return false;
    };
    // Shutdown takes two words: 0xC800 sets the enable flag, and 0xCC00 is rejected unless that
    // flag is set. The timer is zeroed so the shutdown schedules begin with their first segment.
    auto shutdownEnable = [&](int next, Decision& out) {
        if (command == 0xC800) {
            M(M_SHUTDOWN_ENABLE) = 1;
            out = accept;
            return true;
        }
        if (command == 0xCC00) {
            if (M(M_SHUTDOWN_ENABLE) == 1) {
                M(M_SHUTDOWN_TIMER) = 0;
                out = to(next);
            } else {
                out = reject;
            }
            return true;
        }
        return false;
    };

    // Words the checkout processes accept without further action.
    auto checkoutWord = [command] {
        return command == 0x0C00 || command == 0x1000 || command == 0x1400 || command == 0x1800 ||
               command == 0x2400;
    };

    Decision out = reject;
    if (process == 1 || (process >= 3 && process <= 8)) {
        // 0x9C00 and 0xA000 are left out here, so both channels reject them in these processes.
        if (channelOnly(false, out)) return out;
        if (checkoutWord()) return accept;
        switch (command) {
            case 0x3C00:
                return acceptAndEnd;
            case 0xD000:
                return to(26);
            case 0xD800:
            case 0xDC00:
                return to(2);
            default:
                return reject;
        }
    }
    if (process == 2) {
        if (channelOnly(true, out)) return out;
        if (checkoutWord()) return accept;
        switch (command) {
            case 0x2C00:
                return to(1);
            case 0x3000:
                return to(8);
            case 0xB000:
                return to(9);
            case 0xD000:
                return to(26);
            case 0x3C00:
            case 0xDC00:
                return acceptAndEnd;
            default:
                return reject;
        }
    }
    // The way to ignition: 0xB400 leads from 9 to 10, 0xB800 to 11 and 0xBC00 to 12, which moves
    // on to 13 by itself after 180 s. There 0xC000 must come before 0xC400. A shutdown from these
    // processes goes to 23, which closes the valves without a schedule, whereas process 16 uses
    // the scheduled shutdown of 21.
    if (process >= 9 && process <= 13) {
        if (channelOnly(true, out)) return out;
        if (shutdownEnable(23, out)) return out;
        switch (command) {
            case 0x3C00:
            case 0xD800:
                return to(2);
            case 0xD000:
                return to(26);
            default:
                break;
        }
        if (process == 9 && command == 0xB400) return to(10);
        if (process == 10 && command == 0xB000) return to(9);
        if (process == 10 && command == 0xB800) return to(11);
        if (process == 11 && command == 0xBC00) {
            M(M_PURGE4_START) = M(M_SECONDS);
            return to(12);
        }
        if (process == 12 && command == 0xB800) return to(11);
        if (process == 13 && command == 0xC000) {
            M(M_START_ENABLE) = 1;
            return accept;
        }
        if (process == 13 && command == 0xC400) {
            if (M(M_START_ENABLE) != 1) return reject;
            M(M_START_TIMER) = 0;
            return to(14);
        }
        return reject;
    }
    if (process == 14 || process == 15) {
        if (shutdownEnable(23, out)) return out;
        return reject;
    }
    if (process == 16) {
        if (shutdownEnable(21, out)) return out;
        if (command == 0xE000 || command == 0xE400) return accept;
        if (command == 0xD400) {
            // Integer division cuts off: data 629 gives 67 % and 1840 counts, 628 gives 66 % and
            // is rejected, 1023 gives 109 % and 2994 counts. The percentage serves the range test
            // only; the counts come from the raw data and so keep finer steps.
            const int level = (data * 109) / 1023;  // [%]
            if (level < 67 || level > 109) return reject;
            M(M_COMMANDED_PL) = static_cast<std::uint16_t>((data * 2994) / 1023);
            return accept;
        }
        return reject;
    }
    // Once closing has begun, only the words of the first switch, such as the channel halt, still
    // act.
    if (process >= 21 && process <= 23) return reject;
    if (process == 24) {
        if (channelOnly(true, out)) return out;
        switch (command) {
            case 0xAC00:
                return accept;
            case 0x3C00:
            case 0xD800:
                return to(2);
            case 0xA400:
                return to(25);
            case 0xD000:
                return to(26);
            default:
                return reject;
        }
    }
    if (process == 25) {
        if (channelOnly(true, out)) return out;
        return command == 0xD000 ? to(26) : reject;
    }
    if (process == 26) {
        if (channelOnly(true, out)) return out;
        return command == 0x3C00 ? to(2) : reject;
    }
    return reject;
}

// The failure words are refreshed before SensorRead, which picks its source from them, and the
// output table is filled last so that it carries the positions just commanded. A SetProcess inside
// the switch does not change the number this call works with.
inline void SSMEControllerSW_AD08::StatusRoutine(int process) {
    ComputerInterfaceElectronics* cie = unit_->GetComputerInterface();
    M(M_STATUS) = static_cast<std::uint16_t>(M(M_STATUS) + StatusValue(process));
    // Without a computer interface the failure words keep their previous values.
    if (cie != nullptr) {
        cie->KickWatchdog(0);
        cie->KickWatchdog(1);
        M(M_OTHER_FAILED) = cie->IsOtherChannelFailed(0) ? 1 : 0;
        M(M_OTHER_FAILED + 1) = cie->IsOtherChannelFailed(1) ? 1 : 0;
    }
    if (M(M_OTHER_FAILED) != 0 || M(M_OTHER_FAILED + 1) != 0) M(M_STATUS) += 0x8000;
    SensorRead();

    const std::uint16_t seconds = M(M_SECONDS);
    switch (process) {
        case 12: {  // purge sequence 4
            const int counts[VALVE_COUNT] = {VALVE_OPEN_COUNTS, 0, 0, 0, 0};
            WriteValves(counts);
            // The 16-bit difference stays right when the seconds word wraps: a start at 65500 and
            // a reading of 144 give 180.
            if (static_cast<std::uint16_t>(seconds - M(M_PURGE4_START)) >= 180) unit_->SetProcess(13);
            break;
        }
        case 14:
            M(M_COMMANDED_PL) = 2747;
            // The schedules still run in the step that changes the process, so no valve command is
            // left out. This change comes after 3 s, the one from 15 to 16 after 5 s.
            if (M(M_START_TIMER) > 30000) unit_->SetProcess(15);
            RunSchedules(M_START_SCHEDULES, M(M_START_TIMER));
            break;
        case 15:
            M(M_COMMANDED_PL) = 2747;
            if (M(M_START_TIMER) > 50000) {
                unit_->SetProcess(16);
                // Gives the mainstage ramp its starting level. The command is 2747 as well, so the
                // level stays put until another one is commanded.
                M(M_CURRENT_PL) = 2747;
            }
            RunSchedules(M_START_SCHEDULES, M(M_START_TIMER));
            break;
        case 16:
            MainstageControl();
            break;
        case 21:
            // The timer is 0 in the step that accepted the shutdown, so the correction uses the
            // chamber pressure of that moment. Once the timer runs, the tables stay as corrected.
            if (M(M_SHUTDOWN_TIMER) == 0) AdjustShutdownTables();
            RunSchedules(M_SHUTDOWN_SCHEDULES, M(M_SHUTDOWN_TIMER));
            // The shutdown ends on measured positions, not on elapsed time.
            if (MeasuredSum() == 0) unit_->SetProcess(22);
            break;
        case 22:
            unit_->SetProcess(24);
            break;
        case 23:
            WriteValves(kAllClosed);
            unit_->SetProcess(24);
            break;
        case 25: {  // oxidizer dump through the main oxidizer valve
            const int counts[VALVE_COUNT] = {0, 0, VALVE_OPEN_COUNTS, 0, 0};
            WriteValves(counts);
            break;
        }
        case 26:
            WriteValves(kAllClosed);
            if (MeasuredSum() == 0) unit_->SetProcess(24);
            break;
        // The remaining processes send no valve command from here.
        default:
            break;
    }
    FillOutputTable();
    unit_->DMAWriteBoth(M_OUTPUT_TABLE, DATA_RECORD_WORDS);
}

inline void SSMEControllerSW_AD08::SensorRead() {
    // Positions come from the second source only when channel B runs with the other channel
    // failed. Otherwise both units work from the same words and so start their valve moves from
    // equal values.
    const bool useB = unit_->GetChannel() == CHANNEL_B && M(M_OTHER_FAILED) + M(M_OTHER_FAILED + 1) != 0;
    const ComputerInterfaceElectronics* cie = unit_->GetComputerInterface();
    if (cie != nullptr) {
        const unsigned generation = cie->GetInputGeneration();
        // The source is part of the test because a failure can switch it while the input
        // generation stands still; the measured positions would then be left over from the other
        // source.
        if (sensorsRead_ && generation == sensorGeneration_ && useB == sensorsReadFromB_) return;
        sensorsRead_ = true;
        sensorGeneration_ = generation;
        sensorsReadFromB_ = useB;
    }
    // The blocks fill words 150 to 172, and their counterparts lie 70 words higher, at 220 to 242.
    // FillOutputTable uses these numbers directly, so the two must change together.
    unit_->DMARead(0x1000, 169, 2);
    unit_->DMARead(0x1004, 171, 2);
    unit_->DMARead(0x1F00, 150, 11);
    unit_->DMARead(0x1F0F, 161, 8);
    unit_->DMARead(0x2000, 239, 2);
    unit_->DMARead(0x2004, 241, 2);
    unit_->DMARead(0x2F00, 220, 11);
    unit_->DMARead(0x2F0F, 231, 8);
    const std::uint16_t base = useB ? 0x2F17 : 0x1F17;
    unit_->DMARead(base, M_MEASURED, VALVE_COUNT);
    unit_->DMARead(static_cast<std::uint16_t>(base + 5), M_HELD, VALVE_COUNT);
}

inline void SSMEControllerSW_AD08::WriteValves(const int* counts) {
    // Valve v's word: the position in bits 4..15, code 3 + v below.
    std::uint16_t words[VALVE_COUNT];
    for (int v = 0; v < VALVE_COUNT; ++v) {
        const std::uint16_t position = ClampCounts(counts[v]);
        // Storing the clamped value makes the output table show what was sent. The clamp also
        // keeps the packed word within 16 bits: valve 0 at 4095 gives 4095 × 16 + 3 = 65523.
        M(M_COMMANDED + v) = position;
        words[v] = static_cast<std::uint16_t>(position * 16 + 3 + v);
    }
    unit_->DIOWriteOutputs(words, VALVE_COUNT);
}

// Returns a valve's next position by closing a share of the gap between its measured position and
// the target. Working from the measurement each time means a lagging valve gets larger moves as
// the end draws near.
int SSMEControllerSW_AD08::Schedule(int table, std::uint16_t now, int valve) {
    const long long measured = M(M_MEASURED + valve);
    for (int k = 0; k < SCHEDULE_SEGMENTS; ++k) {
        const int n = table + 3 * k;
        const std::uint16_t start = M(n);
        if (start == SCHEDULE_END) break;
        // The last segment in use has the terminator as its next start. Timers stop below that
        // value, so the segment stays in force and its target is held.
        const std::uint16_t next = k + 1 < SCHEDULE_SEGMENTS ? M(n + 3) : SCHEDULE_END;
        if (!(start <= now && now < next)) continue;
        const long long target = M(n + 1);
        const std::uint16_t end = M(n + 2);
        if (now >= end) return static_cast<int>(target);
        // Share of the gap to close: the step over the time left. For CCV's start segment {14700,
        // 2867, 17800} at 14700, a step of 0.02 s gives 200 / 3100 = 0.0645; from 4095 the valve
        // moves 79 counts to 4016. A step longer than the time left gives a share above 1, which
        // the limits below cut to the target.
        const double step = unit_->GetStepLength() * 10000.0 / static_cast<double>(end - now);
        long long c = measured;
        if (measured < target) {
            c += Rnd(static_cast<double>(target - measured) * step);
            if (c > target) c = target;
        } else if (measured > target) {
            c -= Rnd(static_cast<double>(measured - target) * step);
            if (c < target) c = target;
        }
        return static_cast<int>(c);
    }
    // With an empty table, or before the first start, the valve is told to stay where it was
    // measured.
    return static_cast<int>(measured);
}

// All positions are worked out first, because WriteValves sends the valves as one block.
void SSMEControllerSW_AD08::RunSchedules(int tables, std::uint16_t now) {
    int counts[VALVE_COUNT];
    for (int v = 0; v < VALVE_COUNT; ++v) counts[v] = Schedule(tables + SCHEDULE_WORDS * v, now, v);
    WriteValves(counts);
}

void SSMEControllerSW_AD08::AdjustShutdownTables() {
    // From the nominal tables each time, so repeated shutdowns do not compound; times stay below the
    // terminator and positions within the valve's travel.
    WriteSchedules(false, true);
    // SensorRead has filled this word earlier in the step. Above 100 % x is negative, which
    // reverses the direction of each correction.
    const double x = RATED_PL_COUNTS - M(M_SENSORS_A + 8);
    for (const Adjustment& a : kAdjustments) {
        // The size is rounded first and the sign of k applied afterwards. With x = 900, k =
        // -1.22457 gives 1102, taken off both words 708 and 709, so paired words that start equal
        // stay equal.
        const long long change = Rnd(x * std::fabs(a.k));
        for (int w = 0; w < a.count; ++w) {
            const int n = a.words[w];
            // The middle word of a triple is a position, the other two are times. Counting from
            // the first valve's block works for the later valves only while SCHEDULE_WORDS is a
            // multiple of 3.
            const bool isTarget = (n - M_SHUTDOWN_SCHEDULES) % 3 == 1;
            const long long limit = isTarget ? VALVE_OPEN_COUNTS : SCHEDULE_END - 1;
            const long long value = a.k > 0 ? M(n) + change : M(n) - change;
            M(n) = static_cast<std::uint16_t>(std::clamp(value, 0ll, limit));
        }
    }
}

// Moves the current power level towards the commanded one, then drives CCV, FPOV and OPOV to the
// positions that level calls for, with MFV and MOV held fully open. Rates and targets depend only
// on step length and level, so law_ keeps them until one of these changes.
inline void SSMEControllerSW_AD08::MainstageControl() {
    constexpr double kCountsPerPercent = RATED_PL_COUNTS / 100.0;
    const double dt = unit_->GetStepLength();
    MainstageLaw& law = law_;
    if (!law.stepKnown || !SameBits(dt, law.dt)) {
        law.stepKnown = true;
        // The FPOV and OPOV rates below contain dt, so a new step length must force them to be
        // worked out again even at an unchanged level.
        law.levelKnown = false;
        law.dt = dt;
        // Power level at 10 % per second towards the command.
        law.slew = Rnd(dt * kCountsPerPercent * 10.0);
        // Matches the slope of the CCV law below, 31.7 / 33 × 40.95 = 39.34 counts per percent, at
        // 10 % per second. A step of 0.02 s gives 8 counts.
        law.ccvRate = Rnd(dt * 393.3657);
    }
    long long pl = M(M_CURRENT_PL);
    const long long commanded = M(M_COMMANDED_PL);
    if (pl < commanded)
        pl = std::min(pl + law.slew, commanded);
    else if (pl > commanded)
        pl = std::max(pl - law.slew, commanded);
    M(M_CURRENT_PL) = static_cast<std::uint16_t>(pl);
    if (!law.levelKnown || pl != law.pl) {
        law.levelKnown = true;
        law.pl = pl;
        const double P = static_cast<double>(pl) / kCountsPerPercent;  // [%]
        // At P = 100 the three laws give 4095, 3206 and 2630 counts, the last targets of the start
        // schedules, so mainstage takes over at that level without a jump. Changing either side
        // alone would bring one.
        law.ccvTarget = (P * 31.7 + 130.0) / 33.0 * 40.95;
        law.ccvLanding = Rnd(law.ccvTarget);
        law.fpovTarget = (P * P * 0.0035 - P * 0.3168 + 74.978) * 40.95;
        law.fpovLanding = Rnd(law.fpovTarget);
        // The bracket is the slope of the parabola above, 2 × 0.0035 × P - 0.3168. It turns
        // negative below about 45 %, where MoveTowards would hold the valve; accepted commands
        // begin at 67 %.
        law.fpovRate = Rnd((P * 0.007 - 0.3168) * dt * 4095.0);
        law.opovTarget = (P * P * 0.004 - P * 0.3679 + 61.024) * 40.95;
        law.opovLanding = Rnd(law.opovTarget);
        law.opovRate = Rnd((P * 0.008 - 0.3679) * dt * 4095.0);
    }

    long long ccv = M(M_MEASURED);
    // Above 100 % the law would ask for more than full opening, 108.6 % at a level of 109 %, so
    // here CCV is simply driven open and stopped at its limit.
    if (static_cast<double>(pl) >= RATED_PL_COUNTS) {
        if (ccv < VALVE_OPEN_COUNTS)
            ccv = std::min(ccv + law.ccvRate, static_cast<long long>(VALVE_OPEN_COUNTS));
    } else {
        ccv = MoveTowards(ccv, law.ccvTarget, law.ccvLanding, law.ccvRate);
    }
    const int counts[VALVE_COUNT] = {
        static_cast<int>(ccv), VALVE_OPEN_COUNTS, VALVE_OPEN_COUNTS,
        static_cast<int>(MoveTowards(M(M_MEASURED + 3), law.fpovTarget, law.fpovLanding, law.fpovRate)),
        static_cast<int>(MoveTowards(M(M_MEASURED + 4), law.opovTarget, law.opovLanding, law.opovRate))};
    WriteValves(counts);
}

// Serves as an all-closed test. Positions are unsigned and cannot cancel out, and five of 4095 add
// up to 20475, so the 16-bit mask cannot turn open valves into a zero.
inline int SSMEControllerSW_AD08::MeasuredSum() {
    unsigned sum = 0;
    for (int v = 0; v < VALVE_COUNT; ++v) sum += M(M_MEASURED + v);
    return static_cast<int>(sum & 0xFFFFu);
}

// Refills the table from the current memory words without sending it, unlike StatusRoutine.
int SSMEControllerSW_AD08::BuildOutputTable() {
    FillOutputTable();
    return DATA_RECORD_WORDS;
}

// The cleared ranges and the assignments together cover words 21 to 148, 128 in all. A word that
// gets a new use must be assigned after the clears or taken out of its range, or it is sent as 0.
inline void SSMEControllerSW_AD08::FillOutputTable() {
    // Only the words between those that carry something are cleared, so every word is written once.
    auto clear = [this](int first, int last) { std::fill(&M(first), &M(last) + 1, std::uint16_t{0}); };
    clear(28, 33);
    clear(49, 60);
    clear(69, 83);
    clear(85, 88);
    clear(90, 109);
    clear(111, 117);
    clear(121, 122);
    clear(124, 141);
    clear(144, 147);
    M(21) = M(M_SECONDS);
    M(22) = M(M_FRACTION);
    M(23) = M(M_CHANNEL);
    M(24) = M(M_STATUS);
    M(25) = 5;
    M(27) = 7;
    // Mean of four words while neither failure flag is set, otherwise of the unit's own pair. The
    // sum is cut to 16 bits before the shift, so it must stay below 65536; the shift drops the
    // fraction.
    if (M(M_OTHER_FAILED) + M(M_OTHER_FAILED + 1) == 0)
        M(26) =
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(M(158) + M(159) + M(228) + M(229)) >> 2);
    else if (unit_->GetChannel() == CHANNEL_A)
        M(26) = static_cast<std::uint16_t>(static_cast<std::uint16_t>(M(158) + M(159)) >> 1);
    else
        M(26) = static_cast<std::uint16_t>(static_cast<std::uint16_t>(M(228) + M(229)) >> 1);
    for (int v = 0; v < VALVE_COUNT; ++v) {
        M(34 + v) = M(M_COMMANDED + v);
        M(39 + v) = M(M_HELD + v);
        M(44 + v) = M(M_MEASURED + v);
    }
    M(61) = M(158);
    M(62) = M(159);
    M(63) = M(228);
    M(64) = M(229);
    M(65) = M(161);
    M(66) = M(231);
    M(67) = M(163);
    M(68) = M(233);
    M(84) = M(162);
    M(89) = M(232);
    M(110) = 90;
    M(118) = M(M_LAST_COMMAND);
    M(119) = M(M_PREVIOUS_COMMAND);
    M(120) = 100;
    M(123) = 103;
    M(142) = M(164);
    M(143) = M(234);
    M(148) = 128;
}

// Judges by the failure words the last StatusRoutine left in memory. If neither is set, nothing is
// done here.
void SSMEControllerSW_AD08::OnPowerLoss() {
    // With the other channel already failed nothing commands the valves any more: close them.
    if (M(M_OTHER_FAILED) != 0 || M(M_OTHER_FAILED + 1) != 0) unit_->GetController()->CloseAllValves();
}

}  // namespace mps
