// The controller's computer units and computer interfaces: boot routine, discrete I/O, direct memory
// access, watchdogs and their scenario lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "mps/EIU.h"

namespace mps_test {
namespace {

using mps::CHANNEL_A;
using mps::CHANNEL_B;

class ComputerUnit : public ControllerFixture {};

TEST_F(ComputerUnit, NewControllerReportsBothChannelsFailedUntilTheWatchdogsAreReset) {
    LoadPowered();
    test->step();
    for (int c : {CHANNEL_A, CHANNEL_B}) {
        EXPECT_EQ(Process(c), 0);
        EXPECT_EQ(Mem(c, 23), 0x1E00) << c;  // boot status in the record
        for (int w = 30; w <= 33; ++w) EXPECT_EQ(Mem(c, w), 1) << c << " word " << w;
    }
    // A resets in its step before B's reset: A still sees B failed in this step, B sees A healthy.
    Send(0x4000);
    EXPECT_EQ(Mem(CHANNEL_A, 30), 0);
    EXPECT_EQ(Mem(CHANNEL_A, 31), 0);
    EXPECT_EQ(Mem(CHANNEL_A, 32), 1);
    EXPECT_EQ(Mem(CHANNEL_B, 32), 0);
    EXPECT_EQ(Mem(CHANNEL_B, 33), 0);
    EXPECT_EQ(Mem(CHANNEL_A, 118), 0x4000);  // command history in the record
    test->step(20);
    for (int c : {CHANNEL_A, CHANNEL_B})
        for (int w = 30; w <= 33; ++w) EXPECT_EQ(Mem(c, w), 0) << c << " word " << w;
    EXPECT_FALSE(Controller().IsChannelFailed(CHANNEL_A));
    EXPECT_FALSE(Controller().IsChannelFailed(CHANNEL_B));
}

TEST_F(ComputerUnit, BootRecordCarriesTimeChannelCommandsAndVote) {
    LoadPowered();
    test->runFor(3.0);
    Controller().VIE_WriteCommand(1, 0x5000);
    Controller().VIE_WriteCommand(2, 0x1234);
    Controller().VIE_WriteCommand(3, 0x5000);
    test->step();
    const double t = SimT();
    for (int c : {CHANNEL_A, CHANNEL_B}) {
        EXPECT_EQ(Mem(c, 21), static_cast<std::uint16_t>(static_cast<long long>(t * 100.0))) << c;
        EXPECT_EQ(Mem(c, 22), c);
        EXPECT_EQ(Mem(c, 23), 0x1E00);  // two equal words: voted and accepted
        EXPECT_EQ(Mem(c, 25), 5);
        EXPECT_EQ(Mem(c, 26), 0x5000);
        EXPECT_EQ(Mem(c, 27), 0x1234);
        EXPECT_EQ(Mem(c, 28), 0x5000);
        EXPECT_EQ(Mem(c, 29), 0x5000);
        EXPECT_EQ(Mem(c, 118), 0x5000);
        EXPECT_EQ(Mem(c, 110), 90);
        EXPECT_EQ(Mem(c, 120), 100);
        EXPECT_EQ(Mem(c, 123), 103);
    }
}

// Each command channel lands in its own memory word, in a running process and in the boot routine
// alike; channel 1 hangs on supply B alone, so without it that word reads 0.
TEST_F(ComputerUnit, EachCommandChannelLandsInItsOwnWord) {
    LoadInProcess(24);
    test->step();
    struct Case {
        const char* what;
        bool a, b;
        int reader;
        std::array<std::uint16_t, 3> sent, read;  // command channels 1..3
    };
    const Case cases[] = {
        {"both supplies, process", true, true, CHANNEL_A, {0x011, 0x022, 0x033}, {0x011, 0x022, 0x033}},
        {"supply B off, process", true, false, CHANNEL_A, {0x144, 0x155, 0x166}, {0, 0x155, 0x166}},
        {"supply A off, process", false, true, CHANNEL_B, {0x277, 0x288, 0x299}, {0x277, 0x288, 0x299}},
        {"supply A back, boot", true, true, CHANNEL_A, {0x311, 0x322, 0x333}, {0x311, 0x322, 0x333}},
    };
    for (const Case& c : cases) {
        Power(c.a, c.b);
        test->step();
        for (int ch = 1; ch <= 3; ++ch)
            Controller().VIE_WriteCommand(ch, c.sent[static_cast<std::size_t>(ch - 1)]);
        test->step();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Mem(c.reader, 6 + k), c.read[static_cast<std::size_t>(k)])
                << c.what << ", command channel " << k + 1;
    }
    EXPECT_EQ(Process(CHANNEL_A), 0);  // the last case ran the boot routine
}

// A unit's record goes out on port 1 while supply A is powered and on port 2 while supply B is, and
// only from the channel whose records the vehicle takes.
TEST_F(ComputerUnit, RecordsReachEachPortWhileItsSupplyIsPowered) {
    LoadInProcess(24);
    for (unsigned short line = 0; line < mps::EIU::POWER_LINES; ++line)
        sts->GetBundleManager()
            ->CreateBundle(mps::EIU::POWER_BUNDLE, mps::EIU::POWER_LINES)
            ->SetVoltage(line, 5.0f);
    const mps::EIU& eiu = *sts->GetEIU(1);
    std::array<std::uint16_t, mps::EIU::PRIMARY_WORDS> primary{};
    std::array<std::uint16_t, mps::EIU::SECONDARY_WORDS> secondary{};
    auto sentBy = [this](int channel, std::size_t words) {
        return std::vector<std::uint16_t>(&Mem(channel, 21), &Mem(channel, 21) + words);
    };
    auto asVector = [](const auto& record) {
        return std::vector<std::uint16_t>(record.begin(), record.end());
    };
    struct Case {
        const char* what;
        bool a, b;
        int sender;
        bool primaryFresh, secondaryFresh;
    };
    const Case cases[] = {
        {"both supplies", true, true, CHANNEL_A, true, true},
        {"supply B off", true, false, CHANNEL_A, true, false},
        {"supply A off", false, true, CHANNEL_B, false, true},
    };
    for (const Case& c : cases) {
        Power(c.a, c.b);
        test->step(2);
        eiu.GetPrimaryData(primary.data());
        eiu.GetSecondaryData(secondary.data());
        const std::vector<std::uint16_t> primaryBefore = asVector(primary);
        const std::vector<std::uint16_t> secondaryBefore = asVector(secondary);
        test->step();
        eiu.GetPrimaryData(primary.data());
        eiu.GetSecondaryData(secondary.data());
        EXPECT_EQ(asVector(primary), c.primaryFresh ? sentBy(c.sender, primary.size()) : primaryBefore)
            << c.what;
        EXPECT_EQ(asVector(secondary),
                  c.secondaryFresh ? sentBy(c.sender, secondary.size()) : secondaryBefore)
            << c.what;
    }
}

TEST_F(ComputerUnit, BootRoutineAcceptsOrRejectsWholeWords) {
    struct Case {
        std::uint16_t a, b, c;
        std::uint16_t status;  // of the boot record
        std::uint16_t history;
    };
    const std::vector<Case> cases = {
        {0x2800, 0x2800, 0x2800, 0x1E00, 0x2800},
        {0xA000, 0xA000, 0xA000, 0x1E00, 0xA000},
        {0x2801, 0x2801, 0x2801, 0x1E04, 0},  // the data field makes it another word
        {0xC000, 0xC000, 0xC000, 0x1E04, 0},
        {0x2800, 0x4400, 0x9000, 0x1E04, 0},  // three different words: no command
    };
    for (const Case& k : cases) {
        Restart();
        LoadPowered();
        Controller().VIE_WriteCommand(1, k.a);
        Controller().VIE_WriteCommand(2, k.b);
        Controller().VIE_WriteCommand(3, k.c);
        test->step();
        EXPECT_EQ(Mem(CHANNEL_A, 23), k.status) << std::hex << k.a;
        EXPECT_EQ(Mem(CHANNEL_A, 118), k.history) << std::hex << k.a;
        EXPECT_EQ(Process(CHANNEL_A), 0);
    }
}

TEST_F(ComputerUnit, StandbyCommandStartsProcess24InTheNextStep) {
    LoadPowered();
    Send(0x4000);
    Send(0x9800);
    EXPECT_EQ(Process(CHANNEL_A), 24);
    EXPECT_EQ(Mem(CHANNEL_A, 23), 0x1E00);  // this step still sent the boot record
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, 3), 0x1C00);
    EXPECT_EQ(Mem(CHANNEL_A, 24), 0x1C00);
    EXPECT_EQ(Mem(CHANNEL_B, 3), 0x1C00);
}

TEST_F(ComputerUnit, VehicleDataSourceCommands) {
    LoadPowered();
    Send(0x4000);
    Send(0x2000);
    EXPECT_FALSE(Controller().GetVehicleInterface().IsChannelADataSelected());
    Send(0x1C00);
    EXPECT_TRUE(Controller().GetVehicleInterface().IsChannelADataSelected());
}

TEST_F(ComputerUnit, UnpoweredUnitForgetsItsProcessAndBootsAgain) {
    LoadInProcess(24);
    test->step();
    EXPECT_EQ(Process(CHANNEL_A), 24);
    Power(false, true);
    test->step();
    EXPECT_EQ(Process(CHANNEL_A), 0);
    EXPECT_EQ(Process(CHANNEL_B), 24);
    // In the same step B judges A failed and the vehicle gets B's records.
    EXPECT_EQ(Mem(CHANNEL_B, 292), 1);
    EXPECT_EQ(Mem(CHANNEL_B, 3) & 0x8000, 0x8000);
    EXPECT_FALSE(Controller().GetVehicleInterface().IsChannelADataSelected());
    Power(true, true);
    test->step();
    EXPECT_EQ(Mem(CHANNEL_A, 23), 0x1E00);  // booting
}

TEST_F(ComputerUnit, ChannelBTakesTheValvesWhenChannelALosesPower) {
    LoadInProcess(25);  // oxidizer dump: MOV open
    test->step(3);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
    Power(false, true);
    test->step();
    // B's writes are taken: a terminate from B alone closes the valves.
    Controller().VIE_WriteCommand(2, 0xD000);
    Controller().VIE_WriteCommand(3, 0xD000);
    test->step(2);
    EXPECT_EQ(Process(CHANNEL_B), 26);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetTarget(), 0.0);
}

TEST_F(ComputerUnit, PowerLossWithTheOtherChannelFailedClosesAllValves) {
    // B's watchdogs expired: A flags B failed, then A's supply drops.
    LoadPowered("CIE_chA bWDT 0 0\nCIE_chB bWDT 1 1\nDCU_chA SW 25\n");
    Power(true, false);
    test->step(3);
    EXPECT_EQ(Mem(CHANNEL_A, 292), 1);
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
    Power(false, false);
    test->step();
    for (int v = 0; v < mps::VALVE_COUNT; ++v) EXPECT_DOUBLE_EQ(Engine().GetValve(v).GetTarget(), 0.0) << v;
}

TEST_F(ComputerUnit, PowerLossWithBothChannelsHealthyKeepsTheValves) {
    LoadInProcess(25);
    test->step(3);
    Power(false, true);
    test->step();
    EXPECT_DOUBLE_EQ(Engine().GetValve(mps::MOV).GetTarget(), 1.0);
}

TEST_F(ComputerUnit, DiscreteAddressesOutsideTheMapAreLoggedAndReadZero) {
    LoadInProcess(24);
    test->step();
    mps::DigitalComputerUnit& unit = Unit(CHANNEL_A);
    Controller().VIE_WriteCommand(2, 0x2800);
    EXPECT_EQ(unit.DIORead(0x2100), 0x2800);
    struct Case {
        std::uint16_t address;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0xA000, " ComputerInterfaceElectronics::DIO || DIO_DEV_OUTPUT || 40960 7"},
        {0x0300, " ComputerInterfaceElectronics::DIO || DIO_DEV_OEchA || 768 7"},
        {0x1500, " ComputerInterfaceElectronics::DIO || DIO_DEV_OEchB || 5376 7"},
        {0x2300, " ComputerInterfaceElectronics::DIO || DIO_DEV_VIE || 8960 7"},
        {0x3000, " ComputerInterfaceElectronics::DIO || DIO_DEV_INPUT || 12288 7"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Controller().GetComputerInterface(CHANNEL_A).DIO(k.address, 7), 0);
        EXPECT_TRUE(test->logContains(k.text)) << k.text;
    }
    // Output electronics registers read back what was written.
    unit.DIOWrite(0x0000, 0x0051);
    EXPECT_EQ(unit.DIORead(0x0100), 0x0050);
    EXPECT_EQ(unit.DIORead(0x0000), 0x0051);
}

TEST_F(ComputerUnit, DirectMemoryAccessStaysInsideMemoryAndRecord) {
    LoadInProcess(24);
    test->step();
    mps::DigitalComputerUnit& unit = Unit(CHANNEL_A);
    std::uint16_t* m = unit.GetMemory();
    m[65535] = 77;
    unit.DMARead(0x1F17, 65534, 5);  // runs off the end of memory: only two words land
    EXPECT_EQ(m[65534], 0);          // CCV measured closed
    EXPECT_EQ(m[65535], 0);
    unit.DMARead(0x4000, 500, 3);  // no such page
    EXPECT_EQ(m[500], 0);
    unit.DMAWrite(1, 65500, 400);  // longer than a record, past the end of memory: no fault
    // Channel B's page reads B's samples: the same measured positions.
    unit.DMARead(0x2F17, 900, 5);
    unit.DMARead(0x1F17, 910, 5);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(m[900 + v], m[910 + v]);
}

// A transfer is copied a row of codes at a time; one that crosses into the next row or the next
// page must still take each word from its own code.
TEST_F(ComputerUnit, TransferAcrossRowsAndPagesReadsEachWordFromItsOwnCode) {
    LoadInProcess(24);
    test->runFor(2.0);  // array 2 holds 512 down to 497: rows with words that differ
    mps::DigitalComputerUnit& unit = Unit(CHANNEL_A);
    const mps::InputElectronics& a = Controller().GetInputElectronics(CHANNEL_A);
    const mps::InputElectronics& b = Controller().GetInputElectronics(CHANNEL_B);
    struct Case {
        std::uint16_t source;
        int count;
        const char* what;
    };
    const Case cases[] = {
        {0x1EFE, 20, "into the sensor row"},      {0x1F0C, 12, "through arrays 1 and 2 and the positions"},
        {0x1FFE, 20, "from page A into page B"},  {0x0FFF, 3, "from the sensor row into the next row"},
        {0x2EF0, 0x120, "over a whole row of B"},
    };
    for (const Case& c : cases) {
        std::uint16_t* m = unit.GetMemory();
        constexpr int kAt = 2000;
        std::fill(m + kAt, m + kAt + c.count, std::uint16_t{0xBEEF});
        unit.DMARead(c.source, kAt, c.count);
        for (int k = 0; k < c.count; ++k) {
            const int code = c.source + k;
            const mps::InputElectronics& input = code < 0x2000 ? a : b;
            ASSERT_EQ(m[kAt + k], input.GetData(static_cast<std::uint16_t>(code)))
                << c.what << ", code " << std::hex << code;
        }
    }
    // The sensor row does hold values: the copies above were not all zero.
    EXPECT_EQ(a.GetData(0x1F0F), 512);
    EXPECT_EQ(b.GetData(0x2F0F), 511);
}

TEST_F(ComputerUnit, ScenarioLinesRoundTrip) {
    LoadInProcess(16);
    test->step(3);
    const std::string block = SavedVesselBlock();
    EXPECT_NE(block.find("DCU_chA SW 16\n"), std::string::npos);
    EXPECT_NE(block.find("DCU_chB SW 16\n"), std::string::npos);
    EXPECT_NE(block.find("DCU_chA MEM "), std::string::npos);
    EXPECT_NE(block.find("CIE_chA bWDT 0 0\n"), std::string::npos);
    const std::string text = host->saveScenarioText();
    Restart();
    ASSERT_TRUE(host->loadScenarioText(text));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(SavedVesselBlock(), block);
}

TEST_F(ComputerUnit, BadProcessNumbersAreIgnored) {
    LoadPowered("DCU_chA SW 7\nDCU_chA SW 27\nDCU_chB SW -1\nDCU_chA MEM 1 2\n");
    EXPECT_EQ(Process(CHANNEL_A), 7);
    EXPECT_EQ(Process(CHANNEL_B), 0);
    EXPECT_TRUE(test->logContains("(DigitalComputerUnit) Bad value in scenario line \"DCU_chA SW 27\""));
    EXPECT_TRUE(test->logContains("(DigitalComputerUnit) Bad value in scenario line \"DCU_chA MEM 1 2\""));
}

}  // namespace
}  // namespace mps_test
