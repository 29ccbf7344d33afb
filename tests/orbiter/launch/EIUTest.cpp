// The engine interface units between the flight software and the engine controllers: power from
// panel O17's lines, command words into the controllers' registers, data records back.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "LaunchFixture.h"
#include "dps/ShuttleBus.h"

namespace launch_test {
namespace {

// Drives the engine interface units and checks what arrives on either side. Words given to
// SendCommand show up in the controller's VIE registers and, after a step, in the words list of
// Unit(n); values set with Report travel the other way and come out of the unit as records. The
// order of sending, stepping and reading matters, because a step uses up the word waiting in the
// registers.
class EngineInterfaceUnit : public LaunchFixture {
  protected:
    void SetUp() override {
        LaunchFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
        // units of a vessel that did not load.
        ASSERT_NE(LoadInMode(101), nullptr);
    }
};

TEST_F(EngineInterfaceUnit, EachPowerLineFeedsTwoUnits) {
    struct Case {
        std::array<bool, 3> lines;    // "EIU L-C", "EIU C-R", "EIU R-L"
        std::array<bool, 3> powered;  // units 1, 2, 3
    };
    const Case cases[] = {
        {{true, true, true}, {true, true, true}},    {{false, true, true}, {true, true, true}},
        {{true, false, false}, {true, true, false}}, {{false, true, false}, {true, false, true}},
        {{false, false, true}, {false, true, true}}, {{false, false, false}, {false, false, false}},
        {{false, true, true}, {true, true, true}},   {{true, true, false}, {true, true, true}},
    };
    for (const Case& c : cases) {
        for (int line = 0; line < 3; ++line) EIUPower(line, c.lines[static_cast<std::size_t>(line)]);
        // The step also empties the registers of the previous row's word. Without it unit 3, dark
        // in the third row, would still show the 0xB000 it passed on in the second.
        test->step();
        for (unsigned short e = 1; e <= 3; ++e) {
            const bool expected = c.powered[e - 1u];
            EXPECT_EQ(EIU(e).IsPowered(), expected) << "unit " << e;
            // Only a powered unit passes a word on.
            EXPECT_EQ(EIU(e).SendCommand(0xB000), expected) << "unit " << e;
            EXPECT_EQ(Controller(e).VIE_ReadCommand(1), expected ? 0xB000 : 0) << "unit " << e;
        }
    }
}

TEST_F(EngineInterfaceUnit, CommandsFillTheRegistersTheControllerPowers) {
    test->step();
    ASSERT_TRUE(EIU(2).SendCommand(mps::EIU::START_ENABLE));
    // One send fills all three command channels, and it does so at once, before any step.
    for (int channel = 1; channel <= 3; ++channel) EXPECT_EQ(Controller(2).VIE_ReadCommand(channel), 0xC000);
    test->step();
    EXPECT_EQ(Unit(2).words, (std::vector<std::uint16_t>{0xC000}));

    // Supply B off: command channel 1 is dead, 2 and 3 still agree, so the word is voted through.
    ControllerPower(2, true, false);
    // This step comes before the next send, so the new word meets a controller that has already
    // lost supply B.
    test->step();
    EXPECT_TRUE(EIU(2).SendCommand(mps::EIU::START));  // the unit was powered, whatever the channels kept
    EXPECT_EQ(Controller(2).VIE_ReadCommand(1), 0);
    EXPECT_EQ(Controller(2).VIE_ReadCommand(2), 0xC400);
    EXPECT_EQ(Controller(2).VIE_ReadCommand(3), 0xC400);
    test->step();
    // Two matching channels out of three are enough for the word to be accepted.
    EXPECT_EQ(Unit(2).words.back(), 0xC400);
}

TEST_F(EngineInterfaceUnit, AWordLivesForOneControllerStep) {
    test->step();
    // Two sends before a step write the same registers, so the controller sees one word. The
    // second of the two steps then finds nothing waiting and adds no entry.
    EIU(1).SendCommand(mps::EIU::SHUTDOWN_ENABLE);
    EIU(1).SendCommand(mps::EIU::SHUTDOWN_ENABLE);
    test->step(2);
    EXPECT_EQ(Unit(1).words, (std::vector<std::uint16_t>{0xC800}));
    // The same word sent again after each step counts each time: three rounds give three 0xCC00
    // entries, so repeats are not filtered out.
    for (int i = 0; i < 3; ++i) {
        EIU(1).SendCommand(mps::EIU::SHUTDOWN);
        test->step();
    }
    EXPECT_EQ(Unit(1).words, (std::vector<std::uint16_t>{0xC800, 0xCC00, 0xCC00, 0xCC00}));
}

TEST_F(EngineInterfaceUnit, RecordsComeBackFromTheSelectedChannel) {
    Report(3, kReady, 12.5);
    test->step(3);
    const double t = SimT();
    std::array<std::uint16_t, mps::EIU::PRIMARY_WORDS> primary{};
    std::array<std::uint16_t, mps::EIU::SECONDARY_WORDS> secondary{};
    EIU(3).GetPrimaryData(primary.data());
    EIU(3).GetSecondaryData(secondary.data());
    for (const std::uint16_t* record : {primary.data(), secondary.data()}) {
        // Words 0 and 1 are the time stamp, whole seconds and ten-thousandths of a second, which
        // is why the tolerance is one count, 1e-4 s.
        EXPECT_NEAR(record[0] + record[1] / 10000.0, t, 1e-4);
        EXPECT_EQ(record[2], mps::CHANNEL_A);  // channel A's watchdogs are healthy
        EXPECT_EQ(record[3], kReady);
        EXPECT_EQ(record[5], 343);  // 12.5 % in counts
    }
    // Channel A's computer stops: channel B's records take over.
    Unit(3).kicking = false;
    test->step(2);
    EIU(3).GetPrimaryData(primary.data());
    EXPECT_EQ(primary[2], mps::CHANNEL_B);
}

TEST_F(EngineInterfaceUnit, UnpoweredUnitDropsCommandsAndReadsButKeepsStoringRecords) {
    test->step(2);
    for (int line = 0; line < 3; ++line) EIUPower(line, false);
    test->step();
    EXPECT_FALSE(EIU(1).SendCommand(mps::EIU::START_ENABLE));
    for (int channel = 1; channel <= 3; ++channel) EXPECT_EQ(Controller(1).VIE_ReadCommand(channel), 0);

    std::array<std::uint16_t, mps::EIU::PRIMARY_WORDS> primary;
    std::array<std::uint16_t, mps::EIU::SECONDARY_WORDS> secondary;
    // The fill pattern shows whether a read wrote anything: an unpowered unit has to leave the
    // caller's buffer untouched, not zero it.
    primary.fill(0xABCD);
    secondary.fill(0xABCD);
    Report(1, kMainstage, 100.0);
    test->step(5);
    // Taken after the last dark step, so it is the stamp the newest stored record must carry.
    const double t = SimT();
    EIU(1).GetPrimaryData(primary.data());
    EIU(1).GetSecondaryData(secondary.data());
    for (std::uint16_t w : primary) EXPECT_EQ(w, 0xABCD);
    for (std::uint16_t w : secondary) EXPECT_EQ(w, 0xABCD);

    // Power back: the latest record, stored while the unit was dark, is there at once.
    EIUPower(0, true);
    // Read without a step after power returns; a step would bring a fresh record and hide whether
    // the dark unit had stored one.
    EIU(1).GetPrimaryData(primary.data());
    EXPECT_NEAR(primary[0] + primary[1] / 10000.0, t, 1e-4);
    EXPECT_EQ(primary[3], kMainstage);
}

TEST_F(EngineInterfaceUnit, StoresOnlyTheRecordLengthOfEachPort) {
    std::array<std::uint16_t, mps::DATA_RECORD_WORDS> record;
    // Word i holds i + 1, so a value read back tells its place in the record.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint16_t>(i + 1);
    mps::EIU& eiu = EIU(1);
    eiu.ReceiveData(1, record.data());
    eiu.ReceiveData(2, record.data());
    // Each buffer is one word longer than the record and zeroed, so a copy that ran one word too
    // far would show up as a non-zero last element.
    std::array<std::uint16_t, mps::EIU::PRIMARY_WORDS + 1> primary{};
    std::array<std::uint16_t, mps::EIU::SECONDARY_WORDS + 1> secondary{};
    eiu.GetPrimaryData(primary.data());
    eiu.GetSecondaryData(secondary.data());
    // Port 1 feeds the primary record, 32 words long, and port 2 the secondary one, 6 words long.
    EXPECT_EQ(primary[31], 32);
    EXPECT_EQ(primary[32], 0);
    EXPECT_EQ(secondary[5], 6);
    EXPECT_EQ(secondary[6], 0);
}

TEST_F(EngineInterfaceUnit, BusSideEchoesAndNamesItsTerminals) {
    test->step();
    ASSERT_TRUE(EIU(2).IsPowered());
    for (int t = 0; t < mps::EIU::BUS_TERMINALS; ++t) {
        dps::BusTerminal* terminal = EIU(2).GetBusTerminal(t);
        ASSERT_NE(terminal, nullptr);
        EXPECT_EQ(terminal->GetName(), mps::EIU::BusTerminalName(t));
        EXPECT_EQ(terminal->GetBusID(), 16);
        dps::BusCommandRecord command;
        command.wordCount = 0x1234;
        command.address = 0x5678;
        command.mode = 0x9ABC;
        // The reply returns word count, address and mode in that order; three different values
        // make a swap visible.
        EXPECT_EQ(terminal->BusCommand(command), (dps::BusReply{0x1234, 0x5678, 0x9ABC})) << t;
    }
    // Terminal indices run from 0 to 3, while the names count from 1.
    EXPECT_EQ(EIU(2).GetBusTerminal(4), nullptr);
    EXPECT_EQ(EIU(2).GetBusAddress(), 16);
    EXPECT_EQ(mps::EIU::BusTerminalName(0), "MIA1");
    EXPECT_EQ(mps::EIU::BusTerminalName(3), "MIA4");
    EXPECT_EQ(EIU(3).GetEngine(), sts->GetSSME(3));
}

TEST_F(EngineInterfaceUnit, AnUnpoweredUnitAnswersNoBusCommand) {
    for (int line = 0; line < 3; ++line) EIUPower(line, false);
    test->step();
    dps::BusCommandRecord command;
    command.mode = mps::EIU::ENGINE_COMMAND_MODE;
    const std::uint16_t word = mps::EIU::START_ENABLE;
    // The command holds only a pointer, so word has to outlive the BusCommand call below.
    command.data = &word;
    command.dataCount = 1;
    EXPECT_EQ(EIU(1).GetBusTerminal(0)->BusCommand(command), std::nullopt);
    // No reply is only half of it: the word must not have reached the controller either.
    EXPECT_EQ(Controller(1).VIE_ReadCommand(1), 0);
}

}  // namespace
}  // namespace launch_test
