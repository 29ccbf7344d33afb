// The engine controller's power supplies, vehicle interface, input and output electronics, driven by
// scripted computer units in place of the controller software.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "mps/ComputerInterfaceElectronics.h"
#include "mps/DigitalComputerUnit.h"

namespace mps_test {
namespace {

using mps::CHANNEL_A;
using mps::CHANNEL_B;

//! A computer unit that kicks its watchdogs every powered step (after resetting them once) and runs a
//! script of its own.
class ScriptedUnit : public mps::DigitalComputerUnit {
  public:
    using mps::DigitalComputerUnit::DigitalComputerUnit;

    void Boot() override {
        if (!kicking) return;
        if (!reset) {
            for (int n = 0; n < 2; ++n) cie_->ResetWatchdog(n);
            reset = true;
        }
        for (int n = 0; n < 2; ++n) cie_->KickWatchdog(n);
        if (script) script(*controller_, channel_);
    }
    void OnPowerLoss() override { ++powerLosses; }

    bool kicking = true;
    bool reset = false;
    int powerLosses = 0;
    std::function<void(mps::SSMEController&, int)> script;
};

class ControllerHardware : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_NE(LoadOrbiter(), nullptr);
        for (int c : {CHANNEL_A, CHANNEL_B}) {
            auto unit = std::make_unique<ScriptedUnit>(c, &Controller());
            units[static_cast<std::size_t>(c)] = unit.get();
            Controller().SetComputerUnit(c, std::move(unit));
        }
        Power(true, true);
    }

    void Power(bool a, bool b) {
        SetLine("SSMEC_R2_SWITCHES", 0, a);
        SetLine("SSMEC_R2_SWITCHES", 1, b);
    }
    //! Both units write the word to both output electronics in their step, as the software does.
    void WriteEveryStep(std::uint16_t word) {
        for (ScriptedUnit* unit : units)
            unit->script = [word](mps::SSMEController& c, int channel) {
                c.OE_WriteStorageRegister(CHANNEL_A, word, channel);
                c.OE_WriteStorageRegister(CHANNEL_B, word, channel);
            };
    }
    //! A valve command word: position counts and the valve's code.
    static std::uint16_t ValveWord(int counts, int code) {
        return static_cast<std::uint16_t>(counts << 4 | code);
    }

    std::array<ScriptedUnit*, 2> units{};
};

TEST_F(ControllerHardware, CommandChannelsFollowTheSupplies) {
    struct Case {
        bool a, b;
        std::array<bool, 3> stored;  // command channels 1, 2, 3
    };
    const Case cases[] = {{true, true, {true, true, true}},
                          {true, false, {false, true, true}},
                          {false, true, {true, true, true}},
                          {false, false, {false, false, false}}};
    mps::VehicleInterfaceElectronics& vie = Controller().GetVehicleInterface();
    for (const Case& c : cases) {
        Power(c.a, c.b);
        test->step();
        for (int ch = 1; ch <= 3; ++ch) {
            vie.WriteCommand(ch, 0xC000);
            EXPECT_EQ(vie.ReadCommand(ch), c.stored[static_cast<std::size_t>(ch - 1)] ? 0xC000 : 0)
                << "A " << c.a << " B " << c.b << " channel " << ch;
        }
        // A command word lives for one controller step.
        test->step();
        for (int ch = 1; ch <= 3; ++ch) EXPECT_EQ(vie.ReadCommand(ch), 0);
    }
}

TEST_F(ControllerHardware, SupplyReportsEachPowerLossOnce) {
    test->step(5);
    EXPECT_EQ(units[0]->powerLosses, 0);
    Power(false, true);
    test->step(5);
    EXPECT_EQ(units[0]->powerLosses, 1);
    EXPECT_EQ(units[1]->powerLosses, 0);
    Power(true, true);
    test->step();
    Power(false, false);
    test->step(3);
    EXPECT_EQ(units[0]->powerLosses, 2);
    EXPECT_EQ(units[1]->powerLosses, 1);
    // Engine 2's switches are off from the start: each supply reports one loss in the first step.
    EXPECT_FALSE(Controller(2).GetPowerSupply(CHANNEL_A).IsPowered());
}

TEST_F(ControllerHardware, ValveCommandWordsSetTheValveTargets) {
    WriteEveryStep(ValveWord(4095, 5));
    test->step(25);
    EXPECT_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
    // Decoded in the first step, followed from the second: 24 steps at 120 %/s.
    EXPECT_NEAR(Engine().GetValve(mps::MOV).GetPosition(), 24 * 0.02 * 1.2, 1e-9);
    test->runFor(0.5);
    EXPECT_EQ(Engine().GetValve(mps::MOV).GetPosition(), 1.0);

    WriteEveryStep(ValveWord(2048, 7));
    test->runFor(1.0);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::OPOV).GetPosition(), 2048.0 / 4095.0);
    EXPECT_EQ(Controller().OE_ReadStorageRegister(CHANNEL_B), ValveWord(2048, 7));

    // An unknown code is logged and changes nothing.
    WriteEveryStep(ValveWord(4095, 8));
    test->step();
    EXPECT_TRUE(test->logContains(" OutputElectronics_BLOCK_II::CommandDecoder || 65528"));
    test->step(10);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::OPOV).GetPosition(), 2048.0 / 4095.0);
    EXPECT_EQ(Engine().GetValve(mps::MOV).GetPosition(), 1.0);
}

// Words written together are judged by the writer's health at the time of the write, like single
// writes: a channel that fails or recovers between two steps is refused or taken from the next write.
TEST_F(ControllerHardware, WordsWrittenTogetherFollowTheWritersHealthAtEachWrite) {
    // Valve words of all five valves, counts base + valve, written as channel `writer`.
    auto write = [this](int writer, int base) {
        std::array<std::uint16_t, mps::VALVE_COUNT> words{};
        for (int v = 0; v < mps::VALVE_COUNT; ++v)
            words[static_cast<std::size_t>(v)] = ValveWord(base + v, 3 + v);
        Controller().GetComputerInterface(writer).WriteOutputs(words.data(), mps::VALVE_COUNT);
    };
    struct Stage {
        const char* what;
        bool kickA, kickB;
        int baseA, baseB;  //!< counts each channel writes
        int held;          //!< counts base both output electronics hold afterwards
    };
    const Stage stages[] = {
        {"both healthy", true, true, 1000, 3000, 1000},
        {"A failed", false, true, 2000, 3000, 3000},
        {"both failed", false, false, 2000, 1500, 3000},
        {"A reset", true, false, 2000, 1500, 2000},
    };
    for (const Stage& s : stages) {
        if (s.kickA && !units[0]->kicking) units[0]->reset = false;  // a recovering unit resets first
        units[0]->kicking = s.kickA;
        units[1]->kicking = s.kickB;
        test->step(2);
        write(CHANNEL_A, s.baseA);
        write(CHANNEL_B, s.baseB);
        for (int oe : {CHANNEL_A, CHANNEL_B}) {
            std::array<double, mps::VALVE_COUNT> commanded{};
            Controller().GetCommandedPositions(oe, commanded.data());
            for (int v = 0; v < mps::VALVE_COUNT; ++v)
                EXPECT_EQ(commanded[static_cast<std::size_t>(v)], (s.held + v) / 4095.0)
                    << s.what << ", output electronics " << oe << ", valve " << v;
            EXPECT_EQ(Controller().OE_ReadStorageRegister(oe), ValveWord(s.held + 4, 7)) << s.what;
        }
    }
}

// Output electronics do not decode again words that repeat words which changed nothing. A write in
// between, a single word or a restored scenario line, must make the repeat decode again.
TEST_F(ControllerHardware, RepeatedWordsAfterAnotherWriteAreDecodedAgain) {
    std::array<std::uint16_t, mps::VALVE_COUNT> words{};
    for (int v = 0; v < mps::VALVE_COUNT; ++v)
        words[static_cast<std::size_t>(v)] = ValveWord(1000 + 100 * v, 3 + v);
    auto writeAll = [this, &words] {
        Controller().GetComputerInterface(CHANNEL_A).WriteOutputs(words.data(), mps::VALVE_COUNT);
    };
    auto expectWords = [this, &words](const std::string& what) {
        for (int oe : {CHANNEL_A, CHANNEL_B}) {
            std::array<double, mps::VALVE_COUNT> commanded{};
            Controller().GetCommandedPositions(oe, commanded.data());
            for (int v = 0; v < mps::VALVE_COUNT; ++v)
                EXPECT_EQ(commanded[static_cast<std::size_t>(v)], (1000 + 100 * v) / 4095.0)
                    << what << ", output electronics " << oe << ", valve " << v;
            EXPECT_EQ(Controller().OE_ReadStorageRegister(oe), words[4])
                << what << ", output electronics " << oe;
        }
    };
    auto parseBoth = [this](const std::string& name, const std::string& value) {
        for (int oe : {CHANNEL_A, CHANNEL_B}) {
            const std::string line = std::string("OE_ch") + mps::ChannelLetter(oe) + " " + name + " " + value;
            ASSERT_TRUE(Controller().GetOutputElectronics(oe).ParseLine(line.c_str())) << line;
        }
    };
    test->step(2);
    writeAll();
    writeAll();  // changes nothing: remembered
    expectWords("written twice");
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"single word",
         [this] {
             for (int oe : {CHANNEL_A, CHANNEL_B})
                 Controller().OE_WriteStorageRegister(oe, ValveWord(4000, 3), CHANNEL_A);
         }},
        {"restored positions", [&parseBoth] { parseBoth("SH", "0.5 0.5 0.5 0.5 0.5"); }},
        {"restored storage register", [&parseBoth] { parseBoth("StorageRegister", "3"); }},
        {"restored on/off registers", [&parseBoth] { parseBoth("ONOFFCommandRegister", "16 0"); }},
    };
    for (const auto& [what, write] : writes) {
        write();
        writeAll();
        expectWords(what);
        writeAll();
        expectWords(std::string(what) + ", repeated");
    }
}

// Words with unknown codes are never taken for repeats: each write logs them again, word by word,
// output electronics A before B, as single writes do.
TEST_F(ControllerHardware, UnknownWordsWrittenTogetherAreLoggedAtEveryWrite) {
    test->step(2);
    const std::array<std::uint16_t, 2> words = {ValveWord(1, 8), ValveWord(2, 9)};
    const std::string first = " OutputElectronics_BLOCK_II::CommandDecoder || 24";
    const std::string second = " OutputElectronics_BLOCK_II::CommandDecoder || 41";
    for (int write = 0; write < 2; ++write) {
        const std::size_t mark = test->log().size();
        Controller().GetComputerInterface(CHANNEL_A).WriteOutputs(words.data(), 2);
        std::vector<std::string> logged;
        for (const std::string& line : test->logSince(mark))
            if (line.find("CommandDecoder") != std::string::npos) logged.push_back(line);
        ASSERT_EQ(logged.size(), 4u) << "write " << write;
        for (std::size_t k = 0; k < logged.size(); ++k)
            EXPECT_NE(logged[k].find(k < 2 ? first : second), std::string::npos)
                << "write " << write << ": " << logged[k];
    }
}

TEST_F(ControllerHardware, OnOffRegisterOneDrivesEachChannelsIgniters) {
    // Igniter bits 4 and 6 set, bit 5 clear.
    WriteEveryStep(0x0050 | 1);
    test->step(2);
    for (int ch : {CHANNEL_A, CHANNEL_B}) {
        EXPECT_EQ(Controller().OE_ReadRegister(ch, mps::OutputElectronics::ONOFF_1), 0x0050);
        EXPECT_TRUE(Engine().GetIgniter(0 + ch));
        EXPECT_FALSE(Engine().GetIgniter(2 + ch));
        EXPECT_TRUE(Engine().GetIgniter(4 + ch));
    }
    WriteEveryStep(0x0000 | 1);
    test->step(2);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Engine().GetIgniter(i)) << i;
}

TEST_F(ControllerHardware, ChannelBTakesOverWhenChannelAsWatchdogExpires) {
    std::array<bool, 2> passed{};
    for (ScriptedUnit* unit : units)
        unit->script = [&passed](mps::SSMEController& c, int channel) {
            std::array<std::uint16_t, mps::DATA_RECORD_WORDS> record{};
            passed[static_cast<std::size_t>(channel)] = c.VIE_SendPrimaryData(record.data(), channel);
            // Channel B commands the MOV open, channel A keeps it closed.
            const std::uint16_t word = static_cast<std::uint16_t>((channel == CHANNEL_B ? 4095 : 0) << 4 | 5);
            c.OE_WriteStorageRegister(CHANNEL_A, word, channel);
            c.OE_WriteStorageRegister(CHANNEL_B, word, channel);
        };
    test->step(5);
    EXPECT_TRUE(passed[0]);
    EXPECT_FALSE(passed[1]);
    EXPECT_TRUE(Controller().GetVehicleInterface().IsChannelADataSelected());
    EXPECT_EQ(Engine().GetValve(mps::MOV).GetTarget(), 0.0);

    units[0]->kicking = false;  // channel A's computer stops
    test->step(2);
    EXPECT_FALSE(Controller().GetVehicleInterface().IsChannelADataSelected());
    EXPECT_TRUE(passed[1]);
    EXPECT_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
}

TEST_F(ControllerHardware, EachChannelJudgesTheOthersWatchdogs) {
    std::array<bool, 2> otherFailed{true, true};
    for (ScriptedUnit* unit : units)
        unit->script = [&otherFailed](mps::SSMEController& c, int channel) {
            mps::ComputerInterfaceElectronics& cie = c.GetComputerInterface(channel);
            otherFailed[static_cast<std::size_t>(channel)] =
                cie.IsOtherChannelFailed(0) || cie.IsOtherChannelFailed(1);
        };
    // A new controller shows both channels failed until each unit resets its watchdogs.
    EXPECT_TRUE(Controller().IsChannelFailed(CHANNEL_A));
    test->step();
    EXPECT_TRUE(otherFailed[0]);  // A asks before B has reset its watchdogs
    EXPECT_FALSE(otherFailed[1]);
    for (int i = 0; i < 50; ++i) {
        test->step();
        ASSERT_FALSE(otherFailed[0]) << i;
        ASSERT_FALSE(otherFailed[1]) << i;
    }
    // Channel A loses power: its unit stops, and channel B judges it failed in the same step.
    Power(false, true);
    test->step();
    EXPECT_TRUE(otherFailed[1]);
    EXPECT_TRUE(Controller().IsChannelFailed(CHANNEL_A));
    EXPECT_FALSE(Controller().IsChannelFailed(CHANNEL_B));
    // The expiry is latched: power back does not heal the channel until its unit resets the watchdogs.
    Power(true, true);
    test->step(3);
    EXPECT_TRUE(otherFailed[1]);
    units[0]->reset = false;
    test->step(2);
    EXPECT_FALSE(otherFailed[1]);
}

TEST_F(ControllerHardware, BothChannelsFailedLeaveTheValvesAlone) {
    WriteEveryStep(ValveWord(4095, 4));
    test->step(3);
    ASSERT_EQ(Engine().GetValve(mps::MFV).GetTarget(), 1.0);
    units[0]->kicking = units[1]->kicking = false;
    test->step();
    Engine().GetValve(mps::MFV).SetTarget(0.25);
    test->step(5);
    EXPECT_EQ(Engine().GetValve(mps::MFV).GetTarget(), 0.25);
}

TEST_F(ControllerHardware, UnpoweredControllerKeepsItsValveTargets) {
    WriteEveryStep(ValveWord(4095, 4));
    test->step(3);
    Power(false, false);
    test->step();
    Engine().GetValve(mps::MFV).SetTarget(0.5);
    test->step(5);
    EXPECT_EQ(Engine().GetValve(mps::MFV).GetTarget(), 0.5);
    EXPECT_EQ(Controller().VIE_ReadCommand(2), 0);
}

// The output electronics set a valve's target only when it is not already their command: a target
// another part changed goes back to the command in the next step, however long the command stood.
TEST_F(ControllerHardware, ValveTargetChangedElsewhereReturnsToTheCommand) {
    WriteEveryStep(ValveWord(2048, 4));  // MFV
    test->step(30);
    const double command = 2048.0 / 4095.0;
    ASSERT_EQ(Engine().GetValve(mps::MFV).GetTarget(), command);
    for (double other : {0.0, 1.0, 0.25}) {
        Engine().GetValve(mps::MFV).SetTarget(other);
        test->step();
        EXPECT_EQ(Engine().GetValve(mps::MFV).GetTarget(), command) << other;
        test->step(10);
    }
}

TEST_F(ControllerHardware, InputElectronicsServeSensorsAndPositionsByCode) {
    WriteEveryStep(ValveWord(4095, 3));  // CCV
    test->runFor(2.0);                   // pre-start: array 2 = 512 down to 497
    const mps::InputElectronics& a = Controller().GetInputElectronics(CHANNEL_A);
    const mps::InputElectronics& b = Controller().GetInputElectronics(CHANNEL_B);
    struct Case {
        std::uint16_t code;
        std::uint16_t a, b;
    };
    const Case cases[] = {
        {0x0F0F, 512, 511},    // array 2, first sample of each channel
        {0x0F16, 498, 497},    // array 2, eighth sample
        {0x0F17, 4095, 4095},  // measured CCV
        {0x0F18, 0, 0},        // measured MFV
        {0x0F1C, 4095, 4095},  // held CCV command
        {0x0F21, 0, 0},        // beyond the held commands: no value
        {0x0000, 0, 0},        // array 4
        {0x0007, 0, 0},        // no value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.GetData(c.code), c.a) << std::hex << c.code;
        EXPECT_EQ(b.GetData(c.code), c.b) << std::hex << c.code;
    }
}

TEST_F(ControllerHardware, ChamberPressureSamplesSplitBetweenTheChannels) {
    Engine().GetValve(mps::MOV).SetTarget(1.0);
    Engine().GetValve(mps::OPOV).SetTarget(2630.0 / 4095.0);
    Engine().GetValve(mps::MFV).SetTarget(1.0);
    // Valves stay as set: the units command nothing and the output electronics follow the held values,
    // so hold the same positions.
    WriteEveryStep(0);
    for (ScriptedUnit* unit : units)
        unit->script = [](mps::SSMEController& c, int channel) {
            for (int code : {4, 5})
                for (int oe : {CHANNEL_A, CHANNEL_B})
                    c.OE_WriteStorageRegister(oe, static_cast<std::uint16_t>(4095 << 4 | code), channel);
            for (int oe : {CHANNEL_A, CHANNEL_B})
                c.OE_WriteStorageRegister(oe, static_cast<std::uint16_t>(2630 << 4 | 7), channel);
        };
    test->runFor(7.0);
    ASSERT_EQ(Engine().GetState(), mps::SSME::MAINSTAGE);
    // Array 1 elements 14 (A) and 15 (B) land in sample 8 of each channel.
    const double reported = sts->GetSSMEThrustLevel(1);
    EXPECT_NEAR(Controller().GetInputElectronics(CHANNEL_A).GetData(0x0F08), mps::SSME::Counts(reported),
                1.0);
    EXPECT_NEAR(Controller().GetInputElectronics(CHANNEL_B).GetData(0x0F08),
                mps::SSME::Counts(mps::SSME::MainstageLevel(2630.0 / 4095.0)), 1.0);
}

// The input electronics convert their words only when a sampled value changes: after frames in which
// nothing moved, a moving valve and a starting engine must still show in the very frame they change.
TEST_F(ControllerHardware, DataWordsFollowValuesThatChangeAfterASteadyStretch) {
    const mps::InputElectronics& a = Controller().GetInputElectronics(CHANNEL_A);
    const mps::InputElectronics& b = Controller().GetInputElectronics(CHANNEL_B);
    auto counts = [](double position) { return static_cast<std::uint16_t>(std::floor(position * 4095.0)); };
    test->runFor(1.0);  // pre-start, valves closed: nothing changes from frame to frame
    EXPECT_EQ(a.GetData(0x0F17), 0);
    EXPECT_EQ(a.GetData(0x0F08), 0);

    // The CCV opens over several frames; measured and held words follow it frame by frame. The input
    // electronics sample before the units write, so the held command shows from the second frame.
    auto command = [this](std::initializer_list<int> codes) {
        for (ScriptedUnit* unit : units)
            unit->script = [codes = std::vector<int>(codes)](mps::SSMEController& c, int channel) {
                for (int code : codes)
                    for (int oe : {CHANNEL_A, CHANNEL_B})
                        c.OE_WriteStorageRegister(oe, ValveWord(4095, code), channel);
            };
    };
    command({3});
    for (int frame = 0; frame < 20; ++frame) {
        test->step();
        const double ccv = Engine().GetValve(mps::CCV).GetPosition();
        ASSERT_EQ(a.GetData(0x0F17), counts(ccv)) << "frame " << frame;
        ASSERT_EQ(b.GetData(0x0F17), counts(ccv)) << "frame " << frame;
        ASSERT_EQ(a.GetData(0x0F1C), frame == 0 ? 0 : 4095) << "frame " << frame;
    }
    ASSERT_GT(Engine().GetValve(mps::CCV).GetPosition(), 0.0);

    // The engine starts: chamber pressure in array 1 changes every frame, element 14 on A, 15 on B.
    command({3, 4, 5});
    int changes = 0;
    std::uint16_t last = a.GetData(0x0F08);
    for (int frame = 0; frame < 100; ++frame) {
        test->step();
        const std::vector<double>& pc = Engine().GetSensorArray(0);
        ASSERT_EQ(a.GetData(0x0F08), static_cast<std::uint16_t>(std::floor(pc[14]))) << "frame " << frame;
        ASSERT_EQ(b.GetData(0x0F08), static_cast<std::uint16_t>(std::floor(pc[15]))) << "frame " << frame;
        if (a.GetData(0x0F08) != last) ++changes;
        last = a.GetData(0x0F08);
    }
    EXPECT_EQ(Engine().GetState(), mps::SSME::START);
    EXPECT_GT(changes, 10);
}

class ControllerWithoutThrusters : public EngineFixture {};

// A missing thruster reports -1 %, a negative count: the data word holds at 0 instead of wrapping.
TEST_F(ControllerWithoutThrusters, NegativeSensorCountsReadAsZero) {
    ASSERT_NE(LoadOrbiter("", false), nullptr);
    SetLine("SSMEC_R2_SWITCHES", 0, true);
    SetLine("SSMEC_R2_SWITCHES", 1, true);
    Engine().GetValve(mps::MFV).SetTarget(1.0);
    Engine().GetValve(mps::MOV).SetTarget(1.0);
    test->runFor(1.0);
    ASSERT_EQ(Engine().GetState(), mps::SSME::START);
    ASSERT_LT(Engine().GetSensorArray(0)[14], 0.0);
    EXPECT_EQ(Controller().GetInputElectronics(CHANNEL_A).GetData(0x0F08), 0);
    // One line for all the engine calls without a thruster.
    EXPECT_EQ(test->logCount("No SSME handle ready"), 1);
}

class ControllerScenario : public EngineFixture {};

TEST_F(ControllerScenario, RegistersSwitchAndWatchdogsRoundTrip) {
    const std::string lines =
        "@SUBSYSTEM MPS_R\n"
        "VIE_WDTstate 0\n"
        "VIE_VehicleDataSwitch 1\n"
        "OE_chA StorageRegister 65525\n"
        "OE_chA ONOFFCommandRegister 80 0\n"
        "OE_chA SH 1.000000 0.500000 1.000000 0.780000 0.642000\n"
        "OE_chB StorageRegister 4\n"
        "OE_chB ONOFFCommandRegister 16 32\n"
        "OE_chB SH 0.000000 0.000000 0.000000 0.000000 0.000000\n"
        "CIE_chA bWDT 0 0\n"
        "CIE_chB bWDT 0 1\n"
        "@ENDSUBSYSTEM\n";
    ASSERT_NE(LoadOrbiter(lines), nullptr);
    mps::SSMEController& c = Controller(3);
    EXPECT_TRUE(c.GetVehicleInterface().IsChannelADataSelected());
    EXPECT_FALSE(c.GetVehicleInterface().GetWatchdogState());
    EXPECT_EQ(c.OE_ReadStorageRegister(CHANNEL_A), 65525);
    EXPECT_EQ(c.OE_ReadRegister(CHANNEL_B, mps::OutputElectronics::ONOFF_2), 32);
    double held[mps::VALVE_COUNT] = {};
    c.GetCommandedPositions(CHANNEL_A, held);
    EXPECT_EQ(held[mps::OPOV], 0.642);

    const std::string block = SavedVesselBlock();
    const auto begin = block.find("@SUBSYSTEM MPS_R");
    ASSERT_NE(begin, std::string::npos);
    const std::string engine = block.substr(begin, block.find("@ENDSUBSYSTEM", begin) - begin);
    for (const char* line :
         {"  VIE_WDTstate 0\n", "  VIE_VehicleDataSwitch 1\n", "  OE_chA StorageRegister 65525\n",
          "  OE_chA ONOFFCommandRegister 80 0\n",
          "  OE_chA SH 1.000000 0.500000 1.000000 0.780000 0.642000\n",
          "  OE_chB ONOFFCommandRegister 16 32\n", "  CIE_chA bWDT 0 0\n", "  CIE_chB bWDT 0 1\n"})
        EXPECT_NE(engine.find(line), std::string::npos) << line;
    // The controller's lines follow the engine's, in the controller's order.
    EXPECT_LT(engine.find("SSME_BLOCK_II_pos"), engine.find("VIE_WDTstate"));
    EXPECT_LT(engine.find("OE_chB SH"), engine.find("CIE_chA"));
}

TEST_F(ControllerScenario, BrokenControllerLinesAreLoggedAndIgnored) {
    ASSERT_NE(LoadOrbiter("@SUBSYSTEM MPS_C\n"
                          "OE_chA StorageRegister 70000\n"
                          "OE_chB SH 1 2\n"
                          "VIE_WDTstate x\n"
                          "CIE_chA bWDT\n"
                          "@ENDSUBSYSTEM\n"),
              nullptr);
    EXPECT_EQ(Controller().OE_ReadStorageRegister(CHANNEL_A), 0);
    EXPECT_TRUE(Controller().GetVehicleInterface().GetWatchdogState());
    EXPECT_TRUE(
        test->logContains("(OutputElectronics) Bad value in scenario line \"OE_chA StorageRegister 70000\""));
    EXPECT_TRUE(test->logContains("(VehicleInterfaceElectronics) Bad value"));
    EXPECT_TRUE(test->logContains("(ComputerInterfaceElectronics) Bad value"));
}

}  // namespace
}  // namespace mps_test
