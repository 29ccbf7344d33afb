// Data buses and their units: finding and creating buses, connection sets, terminal buffers, commands
// from a controller to the terminals of one bus id, and a whole bus cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "OrbiterTestHost.h"
#include "dps/ShuttleBus.h"

namespace orbiter_test {
namespace {

using dps::BusCommandRecord;
using dps::BusController;
using dps::BusReply;
using dps::BusTerminal;
using dps::ShuttleBus;
using dps::ShuttleBusManager;

// Exercises the data bus classes without a vessel, from the bus manager down to single words in a
// terminal's buffer. A controller transmits to a bus id, the terminal with that id on the same bus
// passes the command to its device, and the device's reply comes back to the controller.
// RecordingDevice stands at the end of that path and notes what reaches it. Without a reply the
// result is nullopt, whether the bus, the terminal or the answer is lacking.
class ShuttleBusTest : public OrbiterTestHost {};

long CountLogged(const std::vector<std::string>& log, const std::string& line) {
    return std::count(log.begin(), log.end(), line);
}

TEST_F(ShuttleBusTest, GetBusCreatesEachNameOnceAndNamesAreCaseSensitive) {
    ShuttleBusManager manager;
    EXPECT_EQ(manager.FindBus("FC1"), nullptr);
    ShuttleBus* fc1 = manager.GetBus("FC1");
    ASSERT_NE(fc1, nullptr);
    EXPECT_EQ(manager.GetBus("FC1"), fc1);
    ShuttleBus* lower = manager.GetBus("fc1");
    EXPECT_NE(lower, fc1);
    // Lookup needs the whole name: neither a prefix nor a trailing blank finds "FC1".
    EXPECT_EQ(manager.FindBus("FC"), nullptr);
    EXPECT_EQ(manager.FindBus("FC1 "), nullptr);
    EXPECT_EQ(CountLogged(Log(), "(ShuttleBusManager::CreateBus) Create bus \"FC1\""), 1);
    EXPECT_EQ(CountLogged(Log(), "(ShuttleBusManager::CreateBus) Create bus \"fc1\""), 1);
    // Only the two GetBus names exist, in order of creation. The failed FindBus calls have added
    // nothing.
    ASSERT_EQ(manager.Buses().size(), 2u);
    EXPECT_EQ(manager.Buses()[0]->GetName(), "FC1");
}

TEST_F(ShuttleBusTest, AUnitConnectedTwiceIsInEachOfItsSetsOnce) {
    ShuttleBus bus("DK1");
    BusController controller;
    BusTerminal terminal;
    bus.Connect(&terminal);
    bus.Connect(&controller);
    bus.Connect(&terminal);
    bus.Connect(&controller);
    // A null unit is ignored and must not show up in the sets below.
    bus.Connect(nullptr);
    // The order is that of the first connection, and connecting again does not move a unit to the
    // end.
    EXPECT_EQ(bus.Units(), (std::vector<dps::BIU*>{&terminal, &controller}));
    EXPECT_EQ(bus.Controllers(), (std::vector<BusController*>{&controller}));
    EXPECT_EQ(bus.Terminals(), (std::vector<BusTerminal*>{&terminal}));
    EXPECT_EQ(terminal.GetBus(), &bus);
    EXPECT_EQ(controller.GetBus(), &bus);
}

TEST_F(ShuttleBusTest, WriteDataTakesCountsOfOneTo512UntilTheBufferIsFull) {
    // 600 words are enough source for the refused write of 513 as well.
    std::vector<std::uint16_t> words(600);
    std::iota(words.begin(), words.end(), 1);
    struct Case {
        const char* what;
        std::vector<std::uint16_t> counts;  // one write each
        std::vector<std::uint16_t> taken;
        std::uint16_t held;
    };
    // A write of 0 or of more than 512 words is refused as a whole, while one that meets the end
    // of the buffer is taken in part. In the last case 7 * 512 + 500 = 4084 words are held, so
    // only 4096 - 4084 = 12 of the 100 fit.
    const Case cases[] = {
        {"no words", {0}, {0}, 0},
        {"513 words", {513}, {0}, 0},
        {"512 words", {512}, {512}, 512},
        {"one word", {1}, {1}, 1},
        {"eight writes of 512 fill the buffer",
         {512, 512, 512, 512, 512, 512, 512, 512, 1},
         {512, 512, 512, 512, 512, 512, 512, 512, 0},
         4096},
        {"a write across the end takes what fits",
         {512, 512, 512, 512, 512, 512, 512, 500, 100},
         {512, 512, 512, 512, 512, 512, 512, 500, 12},
         4096},
    };
    for (const Case& c : cases) {
        BusTerminal terminal;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(terminal.WriteData(c.counts[i], words.data()), c.taken[i]) << c.what << ", write " << i;
        EXPECT_EQ(terminal.GetWriteCount(), c.held) << c.what;
    }
}

TEST_F(ShuttleBusTest, SingleWordWritesPastTheEndKeepTheFirst4096) {
    BusTerminal terminal;
    // Each word is its own index, so the values read back show which writes were kept.
    for (std::uint16_t i = 0; i < 4100; ++i) terminal.WriteData(1, &i);
    std::vector<std::uint16_t> read(4200);
    std::uint16_t copied = 0;
    // The loop ends when a read returns 0, which means that no unread words are left. The 4200
    // places leave room for the words past 4096 to appear if they had been kept.
    while (const std::uint16_t n = terminal.ReadData(512, read.data() + copied))
        copied = static_cast<std::uint16_t>(copied + n);
    ASSERT_EQ(copied, 4096);
    EXPECT_EQ(read[0], 0);
    // The last word is 4095 and the first is still 0, so the four extra writes were dropped and
    // did not wrap round to the start.
    EXPECT_EQ(read[4095], 4095);
}

TEST_F(ShuttleBusTest, ReadDataCopiesOnlyUnreadWordsUntilCleared) {
    BusTerminal terminal;
    const std::uint16_t words[3] = {7, 8, 9};
    ASSERT_EQ(terminal.WriteData(3, words), 3);
    std::uint16_t out[8] = {};
    EXPECT_EQ(terminal.ReadData(2, out), 2);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(terminal.ReadData(8, out), 1);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(terminal.ReadData(8, out), 0);
    const std::uint16_t more = 10;
    // The new word goes behind the three already read, and the next read returns it alone.
    terminal.WriteData(1, &more);
    EXPECT_EQ(terminal.ReadData(8, out), 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_TRUE(terminal.ClearBuffer());
    EXPECT_EQ(terminal.ReadData(8, out), 0);
    // Clearing resets the write position and the read position together, so these words are read
    // from the first one on.
    terminal.WriteData(3, words);
    EXPECT_EQ(terminal.ReadData(8, out), 3);
    EXPECT_EQ(out[0], 7);
}

TEST_F(ShuttleBusTest, ATerminalWithoutATakenWriteReadsNothing) {
    const std::uint16_t words[2] = {5, 6};
    struct Case {
        const char* what;
        std::uint16_t count;  // of the one write before the read
        const std::uint16_t* words;
    };
    const Case cases[] = {
        {"never written", 0, nullptr},
        {"a write of no words", 0, words},
        {"a write of too many words", 513, words},
        {"a write without words", 2, nullptr},
    };
    for (const Case& c : cases) {
        BusTerminal terminal;
        // Only the first case skips the write altogether. The others make one write that must be
        // refused, for its count or for its null pointer.
        if (c.words != nullptr || c.count > 0) {
            EXPECT_EQ(terminal.WriteData(c.count, c.words), 0) << c.what;
        }
        // The values set here show that a read returning 0 leaves the caller's array alone.
        std::uint16_t out[4] = {1, 2, 3, 4};
        EXPECT_EQ(terminal.ReadData(4, out), 0) << c.what;
        EXPECT_EQ(out[0], 1) << c.what;
        EXPECT_TRUE(terminal.ClearBuffer()) << c.what;
        // A refused write must not spoil the terminal: the next proper one is taken and read in
        // full.
        ASSERT_EQ(terminal.WriteData(2, words), 2) << c.what;
        EXPECT_EQ(terminal.ReadData(4, out), 2) << c.what;
        EXPECT_EQ(out[1], 6) << c.what;
    }
}

//! A device that records what reaches it and answers with its words, or not at all.
struct RecordingDevice : dps::IConnectedToBus {
    bool answers = true;
    std::vector<std::string> events;
    void BusCommandPhase(BusController*) override { events.push_back("command phase"); }
    void BusReadPhase(BusController*) override { events.push_back("read phase"); }
    std::optional<BusReply> BusCommand(BusTerminal* terminal, const BusCommandRecord& command) override {
        events.push_back(terminal->GetName() + " mode " + std::to_string(command.mode));
        // The event is recorded before this point, so a device that stays silent has still seen
        // the command.
        if (!answers) return std::nullopt;
        return dps::EchoReply(command);
    }
};

TEST_F(ShuttleBusTest, ATerminalAnswersItsCommandOnlyOnABus) {
    BusCommandRecord command;
    command.wordCount = 3;
    command.address = 0x1FF;
    command.mode = 12;
    BusTerminal alone;
    // The second argument is the device, null here, so the reply expected further down can only
    // come from the terminal itself.
    alone.Init(nullptr, nullptr, "MIA1", 10);
    EXPECT_EQ(alone.BusCommand(command), std::nullopt);

    ShuttleBus bus("FC1");
    bus.Connect(&alone);
    EXPECT_EQ(alone.BusCommand(command), (BusReply{3, 0x1FF, 12}));  // no device: its own words
}

TEST_F(ShuttleBusTest, AControllerReachesTheTerminalsOfOneBusIdOnItsBus) {
    RecordingDevice a, b, c;
    BusTerminal ta, tb, tc;
    ta.Init(nullptr, &a, "A", 15);
    tb.Init(nullptr, &b, "B", 16);
    tc.Init(nullptr, &c, "C", 16);
    BusController controller;
    BusCommandRecord command;
    command.mode = 1;
    EXPECT_EQ(controller.Transmit(16, command), std::nullopt);  // on no bus

    ShuttleBus bus("FC5");
    bus.Connect(&controller);
    bus.Connect(&ta);
    bus.Connect(&tb);
    // Only the mode was set in the command, so the echoed reply has 0 for both word count and
    // address.
    EXPECT_EQ(controller.Transmit(16, command), (BusReply{0, 0, 1}));
    EXPECT_EQ(a.events, std::vector<std::string>{});
    EXPECT_EQ(b.events, std::vector<std::string>{"B mode 1"});
    EXPECT_EQ(c.events, std::vector<std::string>{});  // same id, other bus
    EXPECT_EQ(controller.Transmit(17, command), std::nullopt);
    // B still receives the command, but the controller gets the same nullopt as for an id that
    // nobody has.
    b.answers = false;
    EXPECT_EQ(controller.Transmit(16, command), std::nullopt);
}

TEST_F(ShuttleBusTest, ACycleRunsEveryCommandPhaseThenEveryReadPhaseThenEmptiesTheBuffers) {
    RecordingDevice gpc1, gpc2;
    BusController c1, c2, silent;
    c1.Init(nullptr, &gpc1, "MIA6", 1);
    c2.Init(nullptr, &gpc2, "MIA6", 2);
    BusTerminal terminal;
    ShuttleBus bus("DK1");
    // The controller without a device sits between the other two, so the cycle has to pass over it
    // and still reach the last one.
    for (dps::BIU* unit : std::initializer_list<dps::BIU*>{&terminal, &c1, &silent, &c2}) bus.Connect(unit);
    const std::uint16_t word = 5;
    terminal.WriteData(1, &word);
    bus.RunCycle();
    EXPECT_EQ(gpc1.events, (std::vector<std::string>{"command phase", "read phase"}));
    EXPECT_EQ(gpc2.events, (std::vector<std::string>{"command phase", "read phase"}));
    std::uint16_t out = 0;
    // The word written before the cycle was never read, so only the clearing at the end of the
    // cycle can have removed it.
    EXPECT_EQ(terminal.ReadData(1, &out), 0);
}

TEST_F(ShuttleBusTest, CommandDataIsReadOnlyAsFarAsTheCommandCarriesIt) {
    const std::uint16_t words[2] = {0x1111, 0x2222};
    BusCommandRecord command;
    command.data = words;
    command.dataCount = 2;
    EXPECT_EQ(command.DataWord(0), 0x1111);
    EXPECT_EQ(command.DataWord(1), 0x2222);
    // Index 2 lies past the two words carried, so it reads as 0 without touching the array. A
    // record without data gives 0 from the first index on.
    EXPECT_EQ(command.DataWord(2), 0);
    BusCommandRecord none;
    EXPECT_EQ(none.DataWord(0), 0);
}

}  // namespace
}  // namespace orbiter_test
