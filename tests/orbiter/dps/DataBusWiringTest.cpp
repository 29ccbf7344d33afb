// The orbiter's data buses as built: who is on which bus, crew entries that reach the flight software
// only over a display processor's keyboard bus, and engine commands that reach the engine interface
// units only over their flight-critical buses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CrewEntryFixture.h"
#include "DataBusWiring.h"
#include "dps/CrewEntryWords.h"
#include "dps/GPC.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "dps/MDM.h"
#include "dps/MMU.h"
#include "dps/ShuttleBus.h"
#include "gnc/IMU.h"
#include "gpcsw/SSME_SOP.h"
#include "mps/EIU.h"
#include "mps/SSME.h"
#include "mps/SSMEController.h"

namespace orbiter_test {
namespace {

//! "<device>/<unit>" for each unit of the bus, in connection order.
std::vector<std::string> Members(const dps::ShuttleBus* bus) {
    std::vector<std::string> names;
    // A null bus gives an empty list, so a missing bus shows up as a failed comparison instead of
    // a crash.
    if (bus == nullptr) return names;
    for (const dps::BIU* unit : bus->Units())
        names.push_back((unit->GetOwner() ? unit->GetOwner()->GetIdentifier() : "?") + "/" + unit->GetName());
    return names;
}

// Names one controller number on GPCs 1 to 5, in that order: 8 gives "GPC1/MIA8" up to
// "GPC5/MIA8". This matches the form Members() produces.
std::vector<std::string> GPCControllers(int controller) {
    std::vector<std::string> names;
    for (int n = 1; n <= 5; ++n)
        names.push_back("GPC" + std::to_string(n) + "/MIA" + std::to_string(controller));
    return names;
}

// Takes the first list by value and appends to that copy. The argument order matters because the
// result is compared with the connection order: DK3 lists its display processor before the GPCs,
// FC1 lists the GPCs first.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DataBusWiringTest : public CrewEntryFixture {};

TEST_F(DataBusWiringTest, TheVesselBuildsItsTwentyOneBusesInOrderWithTheirUnits) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    dps::ShuttleBusManager* buses = sts->GetBusManager();
    ASSERT_NE(buses, nullptr);
    // The order is part of what is checked, first against the manager's own list and then against
    // the log lines written as the buses were created.
    const std::vector<std::string> order = {"DK1", "DK2", "DK3", "DK4", "IC1", "IC2", "IC3",
                                            "IC4", "IC5", "FC1", "FC2", "FC3", "FC4", "FC5",
                                            "FC6", "FC7", "FC8", "PL1", "PL2", "LB1", "LB2"};
    std::vector<std::string> built, created;
    for (const auto& bus : buses->Buses()) built.push_back(bus->GetName());
    EXPECT_EQ(built, order);
    const std::string prefix = "(ShuttleBusManager::CreateBus) Create bus \"";
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The length then leaves out the prefix and the closing quote, so a line ending
    // in DK1 and a quote yields "DK1".
    for (const std::string& line : Log())
        if (line.rfind(prefix, 0) == 0)
            created.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    EXPECT_EQ(created, order);

    struct Case {
        const char* bus;
        std::vector<std::string> units;
    };
    // A sample of the bus groups. The controller number differs from bus to bus (8 for DK3, 20 for
    // FC1, 15 for FC6), and the three engine interface units use their MIA2 on FC6 but MIA4 on
    // FC8.
    const Case cases[] = {
        {"DK3", Joined({"IDP3/DK"}, GPCControllers(8))},
        {"FC1", Joined(GPCControllers(20), {"IDP1/FC1", "IDP2/FC1", "IDP3/FC1", "IDP4/FC1"})},
        {"FC6", Joined(GPCControllers(15), {"EIU1/MIA2", "EIU2/MIA2", "EIU3/MIA2"})},
        {"FC8", Joined(GPCControllers(17), {"EIU1/MIA4", "EIU2/MIA4", "EIU3/MIA4"})},
        {"IC4", GPCControllers(4)},
        {"LB2", GPCControllers(13)},
    };
    for (const Case& c : cases) EXPECT_EQ(Members(buses->FindBus(c.bus)), c.units) << c.bus;
}

TEST_F(DataBusWiringTest, UnitsTheWiringLeavesOutAreOnNoBus) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    for (const wiring::MDMEntry& m : wiring::kMDMs) {
        dps::MDM* mdm = sts->GetMDM(m.name);
        ASSERT_NE(mdm, nullptr) << m.name;
        EXPECT_EQ(mdm->GetTerminal(0).GetBus(), nullptr) << m.name;
        EXPECT_EQ(mdm->GetTerminal(1).GetBus(), nullptr) << m.name;
        // The bus ID is held apart from the connection: a terminal on no bus still carries the ID
        // from the wiring table.
        EXPECT_EQ(mdm->GetTerminal(0).GetBusID(), m.busID) << m.name;
    }
    for (unsigned short n = 1; n <= 5; ++n) {
        dps::GPC* gpc = sts->GetGPC(n);
        ASSERT_NE(gpc, nullptr);
        for (int c : {18, 19, 24}) EXPECT_EQ(gpc->GetController(c)->GetBus(), nullptr) << n << " " << c;
        for (int k = 0; k < dps::GPC::ICC_TERMINALS; ++k)
            EXPECT_EQ(gpc->GetICCTerminal(k)->GetBus(), nullptr);
    }
    for (unsigned short n = 1; n <= 3; ++n) {
        ASSERT_NE(sts->GetIMU(n), nullptr);
        EXPECT_EQ(sts->GetIMU(n)->GetTerminal().GetBus(), nullptr);
        EXPECT_EQ(sts->GetIMU(n)->GetTerminal().GetName(), "IMU" + std::to_string(n) + "-FC");
        EXPECT_EQ(sts->GetIMU(n)->GetTerminal().GetBusID(), 5);
    }
    // GPC numbers run from 1 to 5, so the numbers just outside that range give null, as does an
    // MDM name that the vessel does not have.
    EXPECT_EQ(sts->GetGPC(0), nullptr);
    EXPECT_EQ(sts->GetGPC(6), nullptr);
    EXPECT_EQ(sts->GetMDM("FF5"), nullptr);
}

//! A terminal that listens on a keyboard bus for the GPCs' polls.
struct PollCounter : dps::IConnectedToBus {
    int polls = 0;
    std::optional<dps::BusReply> BusCommand(dps::BusTerminal*,
                                            const dps::BusCommandRecord& command) override {
        // Counting is limited to the crew entry poll mode, so other traffic on the bus cannot
        // change the totals the tests compare. Whatever the mode, the command is answered with an
        // echo.
        if (command.mode == dps::CREW_ENTRY_POLL_MODE) ++polls;
        return dps::EchoReply(command);
    }
};

TEST_F(DataBusWiringTest, AKeyboardEntryTravelsOverTheDisplayProcessorsKeyboardBus) {
    Atlantis* sts = LoadInMode(601);
    ASSERT_NE(sts, nullptr);
    // Declared before the terminal that points to it, so it is destroyed after that terminal.
    PollCounter listener;
    dps::BusTerminal tap;
    // The tap has no owning subsystem and takes the bus ID that display processors use on their
    // keyboard bus, so polls addressed to the processor reach the listener too.
    tap.Init(nullptr, &listener, "TAP", dps::IDP::DK_BUS_ID);
    sts->GetBusManager()->FindBus("DK3")->Connect(&tap);

    // The left keyboard addresses IDP 3: its EXEC runs one cycle of DK3, in which each GPC polls once.
    ClickKeys(Keyboard::AREA_LEFT, "ITEM 3+1-2 EXEC");
    // 65535 stands for no SPEC on display, which is -1 seen as an unsigned 16-bit word. The two
    // signed values go to consecutive items, 3 and then 4.
    EXPECT_EQ(calls, (std::vector<std::string>{"ITEM 65535 3 [+1]", "ITEM 65535 4 [-2]"}));
    // Five GPCs polling once give 5, so the ITEM, digit and sign keys before EXEC caused no poll
    // of their own. The second EXEC brings the total to 10.
    EXPECT_EQ(listener.polls, 5);
    ClickKeys(Keyboard::AREA_LEFT, "EXEC");
    EXPECT_EQ(calls.back(), "EXEC 65535");
    EXPECT_EQ(listener.polls, 10);
    // The entries were read back and the buffer emptied in the cycle.
    EXPECT_EQ(sts->GetIDP(3)->GetDKTerminal().GetWriteCount(), 0);
}

TEST_F(DataBusWiringTest, ADisplayProcessorOnNoKeyboardBusReachesNoSoftware) {
    Atlantis* sts = LoadInMode(104);
    ASSERT_NE(sts, nullptr);
    // The director takes ownership and hands back a plain pointer. This processor is added after
    // the vessel has wired its buses, so it joins none of them, although it is given the number 4.
    auto* loose = sts->GetSubsystemDirector()->AddSubsystem(
        std::make_unique<dps::IDP>(sts->GetSubsystemDirector(), "IDP9", 4));
    Type(loose, "ITEM 3 EXEC");
    Type(loose, "EXEC");
    Type(loose, "OPS 105 PRO");
    EXPECT_TRUE(calls.empty());
    // Zero means that no major mode has been requested, so the OPS entry was not merely refused
    // later but never arrived.
    EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), 0u);
    // The same keys on a wired processor do reach it.
    Type(sts->GetIDP(2), "OPS 105 PRO");
    EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), 105u);
}

TEST_F(DataBusWiringTest, OnTheShippedPostInsertionScenarioOPS105FromTheKeyboardCrossesDK3) {
    ASSERT_TRUE(host->loadScenarioFile("Scenarios/Orvex/PostInsertion.scn")) << Log().back();
    Atlantis* sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    test->step();
    ASSERT_EQ(sts->GetGPCMajorMode(), 104);
    PollCounter listener;
    dps::BusTerminal tap;
    tap.Init(nullptr, &listener, "TAP", dps::IDP::DK_BUS_ID);
    sts->GetBusManager()->FindBus("DK3")->Connect(&tap);
    ClickKeys(Keyboard::AREA_LEFT, "OPS 105 PRO");
    EXPECT_EQ(listener.polls, 5);
    // PRO only leaves a pending request; the major mode changes from 104 to 105 in the following
    // step.
    test->step();
    EXPECT_EQ(sts->GetGPCMajorMode(), 105);

    // The new units' blocks come back as they were saved.
    const std::string saved = SavedVesselBlock();
    for (const char* unit :
         {"@SUBSYSTEM FF1\n", "@SUBSYSTEM IMU3\n", "@SUBSYSTEM GPC5\n", "@SUBSYSTEM MMU2\n"})
        EXPECT_NE(saved.find(unit), std::string::npos) << unit;
    Restart();
    ASSERT_NE(Load(saved), nullptr);
    // Saving the reloaded vessel must give the same text again, which catches a block that is
    // written but not read back, or read back differently.
    EXPECT_EQ(SavedVesselBlock(), saved);
}

//! Counts the engine command words arriving on one EIU terminal.
struct CommandTap : dps::IConnectedToBus {
    std::vector<std::uint16_t> words;
    std::optional<dps::BusReply> BusCommand(dps::BusTerminal*,
                                            const dps::BusCommandRecord& command) override {
        // Keeps the first data word of engine commands and ignores other modes, so the size of the
        // list is the number of engine commands seen on that bus.
        if (command.mode == mps::EIU::ENGINE_COMMAND_MODE) words.push_back(command.DataWord(0));
        return dps::EchoReply(command);
    }
};

// Runs the engine software in major mode 101 with a tap on each of FC5 to FC8. Index b stands for
// bus FC(5 + b) in the taps, the terminals and Bus(). A test sets a command, advances one step and
// then reads the taps.
class EngineCommandBusTest : public DataBusWiringTest {
  protected:
    void SetUp() override {
        DataBusWiringTest::SetUp();
        sts = LoadInMode(101);
        ASSERT_NE(sts, nullptr);
        test->step();
        // The lookup gives a general software pointer, and the cast yields null if the entry is of
        // another type. A failed ASSERT in SetUp keeps the test body from running, so the tests
        // can use sop without checking it.
        sop = dynamic_cast<dps::SSME_SOP*>(sts->GetGPCSystem()->FindSoftware("SSME_SOP"));
        ASSERT_NE(sop, nullptr);
        // A listener beside EIU 2 on each of FC5..FC8.
        for (int b = 0; b < 4; ++b) {
            // Engine interface unit n is addressed as n + 14, so 16 is engine 2. A test for
            // another engine has to initialise the terminals again with that engine's address.
            terminals[static_cast<std::size_t>(b)].Init(nullptr, &taps[static_cast<std::size_t>(b)], "TAP",
                                                        16);
            Bus(b)->Connect(&terminals[static_cast<std::size_t>(b)]);
        }
    }
    dps::ShuttleBus* Bus(int b) const { return sts->GetBusManager()->FindBus("FC" + std::to_string(5 + b)); }
    //! Moves GPC 1's engine controllers 0..2 (FC5..FC7) to another bus, or back.
    void Unplug(int b, bool unplug) {
        // One Connect call does the whole move, because connecting a controller to a bus also
        // takes it off the bus it was on. Repeating the call with false on a controller already in
        // place is harmless to the tests.
        dps::BusController* c = sts->GetGPC(1)->GetController(dps::GPC::FIRST_ENGINE_CONTROLLER + b);
        (unplug ? elsewhere : *Bus(b)).Connect(c);
    }
    // Puts the controllers back on their own buses while the vessel still exists, because the
    // substitute bus is a member of this fixture and must not be left holding them. TearDown also
    // runs after a failed SetUp, in which case sts may still be null.
    void TearDown() override {
        if (sts)
            for (int b = 0; b < 3; ++b) Unplug(b, false);
        DataBusWiringTest::TearDown();
    }
    Atlantis* sts = nullptr;
    dps::SSME_SOP* sop = nullptr;
    std::array<CommandTap, 4> taps;
    std::array<dps::BusTerminal, 4> terminals;
    dps::ShuttleBus elsewhere{"ELSEWHERE"};
};

TEST_F(EngineCommandBusTest, EngineCommandsReachTheInterfaceUnitsOverBusesFC5ToFC7) {
    // This only records the request; the word goes out on the buses during the next step.
    sop->SetStartEnableCommand(2);
    test->step();
    // Comparing the whole list checks both the word and its count: exactly one START_ENABLE on
    // each of the three buses.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(taps[static_cast<std::size_t>(b)].words, std::vector<std::uint16_t>{mps::EIU::START_ENABLE})
            << b;
    // FC8 also leads to the engine interface units, but GPC 1's start enable command is not sent
    // on it.
    EXPECT_TRUE(taps[3].words.empty());
    EXPECT_EQ(sop->GetLastCommand(2), mps::EIU::START_ENABLE);
}

TEST_F(EngineCommandBusTest, AWordNoUnitAnswersStaysRequested) {
    // The arrays are indexed by b for FC5 to FC7. A lastCommand of 0 means that no command has
    // been answered for that engine so far.
    struct Case {
        const char* what;
        int engine;
        std::array<bool, 3> unplugged;  // GPC 1's controllers on FC5, FC6, FC7
        std::array<std::size_t, 3> arrived;
        std::uint16_t lastCommand;
    };
    // The cases use different engines on purpose. After the first one, engine 2 already reports
    // START_ENABLE as its last command, so the second needs engine 3, whose value is still 0, to
    // show that nothing was answered.
    const Case cases[] = {
        {"one bus left: the unit answers on it", 2, {true, true, false}, {0, 0, 1}, mps::EIU::START_ENABLE},
        {"no bus left: nothing arrives and the request waits", 3, {true, true, true}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 3; ++b) Unplug(b, c.unplugged[static_cast<std::size_t>(b)]);
        for (std::size_t b = 0; b < taps.size(); ++b) {
            taps[b].words.clear();
            // Points the taps at the engine under test: 16 for engine 2, 17 for engine 3. They are
            // not connected again, yet the first case expects a word on FC7, so initialising a
            // terminal leaves it on its bus.
            terminals[b].Init(nullptr, &taps[b], "TAP", static_cast<std::int16_t>(c.engine + 14));
        }
        sop->SetStartEnableCommand(c.engine);
        test->step();
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(taps[static_cast<std::size_t>(b)].words.size(), c.arrived[static_cast<std::size_t>(b)])
                << c.what << ", FC" << 5 + b;
        EXPECT_EQ(sop->GetLastCommand(c.engine), c.lastCommand) << c.what;
        if (c.lastCommand == 0) {
            // Plugged in again, the waiting request goes out in the next step.
            for (int b = 0; b < 3; ++b) Unplug(b, false);
            test->step();
            // SetStartEnableCommand is not called a second time, so this passes only if the
            // unanswered request was kept over the step.
            EXPECT_EQ(sop->GetLastCommand(c.engine), mps::EIU::START_ENABLE) << c.what;
        }
    }
}

}  // namespace
}  // namespace orbiter_test
