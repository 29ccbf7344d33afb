// What a new orbiter holds: its subsystem roster in order, its panel groups, its display-unit table and
// its keyboards' CRT selections, and in which order scenario lines are offered to its parts.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrbiterFixture.h"
#include "core/files.h"
#include "dps/IDP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vc/BasicPanel.h"

namespace orbiter_test {
namespace {

// Compares a loaded orbiter with tables of what it should hold, then feeds it hand-written
// scenario lines to see which part receives them. The tables carry a built flag, and the tests
// expect an entry to be present exactly when it is set. Order is read from the log or the saved
// text, since the accessors only tell whether a part exists. For the scenario tests, LineProbe and
// RecordingPanel are added to the loaded orbiter and note what reaches them in vectors owned by
// the test, so the order of entries there is the order of delivery.
struct RosterEntry {
    const char* name;
    bool built;  //!< false: its class is still to come
};

// The full roster in director order. An entry is marked built when its class joins the vessel.
const RosterEntry kRoster[] = {
    {"MPS_C", true},
    {"MPS_L", true},
    {"MPS_R", true},
    {"FMC1", true},
    {"FMC2", true},
    {"FMC3", true},
    {"MMC1", true},
    {"MMC2", true},
    {"MMC3", true},
    {"MMC4", true},
    {"AMC1", true},
    {"AMC2", true},
    {"AMC3", true},
    {"FF1", true},
    {"FF2", true},
    {"FF3", true},
    {"FF4", true},
    {"FA1", true},
    {"FA2", true},
    {"FA3", true},
    {"FA4", true},
    {"PL1", true},
    {"PL2", true},
    {"LF1", true},
    {"LM1", true},
    {"LA1", true},
    {"OF1", true},
    {"OF2", true},
    {"OF3", true},
    {"OF4", true},
    {"OA1", true},
    {"OA2", true},
    {"OA3", true},
    {"LL1", true},
    {"LL2", true},
    {"LR1", true},
    {"LR2", true},
    {"EIU1", true},
    {"EIU2", true},
    {"EIU3", true},
    {"MTU", true},
    {"IDP1", true},
    {"IDP2", true},
    {"IDP3", true},
    {"IDP4", true},
    {"IMU1", true},
    {"IMU2", true},
    {"IMU3", true},
    {"GPC1", true},
    {"GPC2", true},
    {"GPC3", true},
    {"GPC4", true},
    {"GPC5", true},
    {"MMU1", true},
    {"MMU2", true},
    {"SimpleGPCSystem", true},
    {"ODS", true},
    {"ADPS", true},
    {"ETUmbDoors", true},
    {"-YStarTrackerDoorMotor", true},
    {"-ZStarTrackerDoorMotor", true},
    {"ACBusSystem", true},
    {"INVERTER1", true},
    {"INVERTER2", true},
    {"INVERTER3", true},
    {"APU1", true},
    {"APU2", true},
    {"APU3", true},
    {"WSB1", true},
    {"WSB2", true},
    {"WSB3", true},
    {"LATCH0", true},
    {"LATCH1", true},
    {"LATCH2", true},
};

// The panels of each group in group order, with the same marking.
struct PanelEntry {
    Atlantis::PanelGroupIndex group;
    const char* name;
    bool built;
};
// Only the order within one group matters: F2, F4, F6, F7 and F8 must be saved in that sequence.
// The groups themselves are gathered into a set, so they may be listed in any order.
const PanelEntry kPanels[] = {
    {Atlantis::PG_FORWARD, "F2", true}, {Atlantis::PG_FORWARD, "F4", true},
    {Atlantis::PG_FORWARD, "F6", true}, {Atlantis::PG_FORWARD, "F7", true},
    {Atlantis::PG_FORWARD, "F8", true}, {Atlantis::PG_C3, "C3", true},
    {Atlantis::PG_R2, "R2", true},      {Atlantis::PG_O6, "O6", true},
    {Atlantis::PG_O17, "O17", true},    {Atlantis::PG_R11, "R11", true},
    {Atlantis::PG_AFT, "A6", true},     {Atlantis::PG_AFT, "AftMDU", true},
    {Atlantis::PG_AFT, "A7U", true},    {Atlantis::PG_AFT, "A7A3/A8A3", true},
};

// Recovers the subsystem names from the log in the order they were added, which is how the roster
// test sees the director's order. With several orbiters loaded, the result covers them all.
std::vector<std::string> AddedSubsystems(const std::vector<std::string>& log) {
    std::vector<std::string> names;
    const std::string prefix = "Added subsystem ";
    for (const std::string& line : log) {
        // The name lies between the 16-character prefix and one closing character. A 20-character
        // line therefore yields 20 - 16 - 1 = 3 characters, as for MTU. The size check keeps that
        // subtraction from wrapping around and guarantees a name of at least one character.
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 1)
            names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return names;
}

class ConstructionTest : public OrbiterFixture {};

TEST_F(ConstructionTest, RosterHoldsTheBuiltEntriesInDirectorOrder) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    std::vector<std::string> expected, toCome;
    for (const RosterEntry& e : kRoster) (e.built ? expected : toCome).push_back(e.name);
    // Pins the table's own length, so that dropping a row together with its subsystem does not go
    // unnoticed.
    ASSERT_EQ(std::size(kRoster), 74u);
    // Compares whole sequences: a missing, extra, repeated or misplaced subsystem fails here. The
    // loop below then asks the director for each name, including those not yet built, which must
    // be absent.
    EXPECT_EQ(AddedSubsystems(Log()), expected);
    for (const RosterEntry& e : kRoster) {
        EXPECT_EQ(sts->GetSubsystemDirector()->ExistsSubsystem(e.name), e.built) << e.name;
    }
    std::cout << "[ roster  ] " << expected.size() << " of 74 entries built; still to come:";
    for (const std::string& name : toCome) std::cout << ' ' << name;
    std::cout << '\n';
}

TEST_F(ConstructionTest, TwoOrbitersEachBuildTheirOwnRoster) {
    host->loadScenarioText(
        "BEGIN_VESSELS\nAtlantis:OrvexVessel\nEND\nEndeavour:OrvexVessel\nEND\nEND_VESSELS\n");
    Atlantis* a = Orbiter("Atlantis");
    Atlantis* b = Orbiter("Endeavour");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->GetSubsystemDirector(), b->GetSubsystemDirector());
    EXPECT_NE(a->GetGPCSystem(), b->GetGPCSystem());
    EXPECT_NE(a->GetBundleManager(), b->GetBundleManager());
    const auto added = AddedSubsystems(Log());
    // The log covers both orbiters, so two separate systems give two entries; a shared one would
    // give one.
    EXPECT_EQ(std::count(added.begin(), added.end(), "SimpleGPCSystem"), 2);
}

TEST_F(ConstructionTest, PanelGroupsHoldTheBuiltPanels) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    std::cout << "[ panels  ] still to come:";
    for (const PanelEntry& p : kPanels) {
        EXPECT_EQ(sts->GetPanelGroup(p.group).HasPanel(p.name), p.built) << p.name;
        if (!p.built) std::cout << ' ' << p.name;
    }
    std::cout << '\n';
    // Every group without a built panel saves as empty, the two spare groups included.
    const auto before = std::count(Log().begin(), Log().end(), "\tNo panels to be saved here...");
    // The log only grows, so the count taken before this save is subtracted to leave the lines it
    // wrote itself. Seven groups appear in kPanels, hence PANEL_GROUPS less seven must report that
    // they are empty.
    host->saveScenarioText();
    std::set<Atlantis::PanelGroupIndex> holding;
    for (const PanelEntry& p : kPanels)
        if (p.built) holding.insert(p.group);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "\tNo panels to be saved here...") - before,
              static_cast<long>(Atlantis::PANEL_GROUPS - holding.size()));
    // Within each group the built panels stand in the order of the list, as the save shows them.
    for (Atlantis::PanelGroupIndex group : holding) {
        // The outer loop below walks the log, so saved takes the order in which the panels were
        // written, while expected takes the order of the table. This relies on a single save
        // having been logged; a second one would list each name twice.
        std::vector<std::string> expected, saved;
        for (const PanelEntry& p : kPanels)
            if (p.group == group && p.built) expected.push_back(p.name);
        for (const std::string& line : Log())
            for (const std::string& name : expected)
                if (line == "\tSave panel \"" + name + "\" ...") saved.push_back(name);
        EXPECT_EQ(saved, expected) << "group " << group;
    }
}

// The old-style panels outside the groups, by slot, with the same marking.
struct OldPanelEntry {
    OldStylePanels::Slot slot;
    const char* name;
    bool built;
};
const OldPanelEntry kOldPanels[] = {{OldStylePanels::PAYLOAD_BAY, "payload-bay operations", true},
                                    {OldStylePanels::A4, "A4", true},
                                    {OldStylePanels::CRT_SELECT, "CRT select", true},
                                    {OldStylePanels::O3, "O3", true}};

TEST_F(ConstructionTest, TheOldStylePanelsStandInTheirSlots) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    for (const OldPanelEntry& p : kOldPanels)
        EXPECT_EQ(sts->GetOldStylePanels().Get(p.slot) != nullptr, p.built) << p.name;
}

TEST_F(ConstructionTest, DisplayUnitsRegisterOnceUnderTheirIdAndKeyboardsAddressIDP3And2) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    // Each unit is built by its panel, registered under its id and given its display processor.
    struct Unit {
        unsigned short id;
        const char* name;
        const char* panel;
        // Counts from 1, as GetIDP takes it here, whereas the CRT selections further down count
        // from 0.
        unsigned short idp;
    };
    const Unit units[] = {{Atlantis::MDUID_CDR1, "CDR1", "F6", 3}, {Atlantis::MDUID_CDR2, "CDR2", "F6", 1},
                          {Atlantis::MDUID_PLT1, "PLT1", "F8", 2}, {Atlantis::MDUID_PLT2, "PLT2", "F8", 3},
                          {Atlantis::MDUID_CRT1, "CRT1", "F7", 1}, {Atlantis::MDUID_CRT2, "CRT2", "F7", 2},
                          {Atlantis::MDUID_CRT3, "CRT3", "F7", 3}, {Atlantis::MDUID_CRT4, "CRT4", "R11", 4},
                          {Atlantis::MDUID_MFD1, "MFD1", "F7", 2}, {Atlantis::MDUID_MFD2, "MFD2", "F7", 1},
                          {Atlantis::MDUID_AFD, "AFD", "AftMDU", 4}};
    for (const Unit& u : units) {
        const vc::MDU* mdu = sts->GetMDU(u.id);
        ASSERT_NE(mdu, nullptr) << u.name;
        EXPECT_EQ(mdu->GetIdentifier(), u.name);
        ASSERT_NE(mdu->GetPanel(), nullptr) << u.name;
        EXPECT_EQ(mdu->GetPanel()->GetIdentifier(), u.panel) << u.name;
        // Without this check, a unit with no processor would pass the next comparison whenever
        // GetIDP returned null as well.
        ASSERT_NE(mdu->GetPrimaryIDP(), nullptr) << u.name;
        EXPECT_EQ(mdu->GetPrimaryIDP(), sts->GetIDP(u.idp)) << u.name;
    }
    // Shows the entry empty before the attempts below, so that the same check afterwards proves
    // the refused registration left nothing behind.
    EXPECT_EQ(sts->GetMDU(11), nullptr);

    // A second unit under a taken id is refused, and so is an id beyond the table.
    const vc::MDU* crt4 = sts->GetMDU(Atlantis::MDUID_CRT4);
    // Building the unit must not displace the one already registered, which is checked before
    // RegisterMDU is called explicitly. The object lives on the stack and is gone before the
    // orbiter is, so the table must not keep its address.
    vc::MDU again(sts, "CRT4b", Atlantis::MDUID_CRT4);
    EXPECT_EQ(sts->GetMDU(Atlantis::MDUID_CRT4), crt4);
    EXPECT_FALSE(sts->RegisterMDU(Atlantis::MDUID_CRT4, &again));
    EXPECT_FALSE(sts->RegisterMDU(11, &again));
    EXPECT_EQ(sts->GetMDU(11), nullptr);
    EXPECT_EQ(again.GetPrimaryIDP(), nullptr);

    // Selections are zero-based: keyboard 0 holds 2, meaning IDP3, and keyboard 1 holds 1, meaning
    // IDP2.
    EXPECT_EQ(sts->GetCRTSelection(0) + 1, 3);
    EXPECT_EQ(sts->GetCRTSelection(1) + 1, 2);
    sts->SetCRTSelection(0, 0);
    sts->SetCRTSelection(1, 7);  // no such IDP: unchanged
    EXPECT_EQ(sts->GetCRTSelection(0), 0);
    EXPECT_EQ(sts->GetCRTSelection(1), 1);
}

// A subsystem that records every line offered to it and takes those that start with its tag.
class LineProbe : public AtlantisSubsystem {
  public:
    // The vector is held by reference and belongs to the test body, so no line may be offered to
    // the probe once that body has ended. Probes sharing one vector show how their turns
    // interleave.
    LineProbe(AtlantisSubsystemDirector* director, const std::string& name, std::vector<std::string>& seen)
        : AtlantisSubsystem(director, name), seen_(seen) {}
    // Records the line before deciding on it, so even a refused line leaves a trace. Returning
    // true claims the line: probe A takes "TAKE_A x" and B is not offered it, while "TAKE_B y"
    // passes A first and is then taken by B.
    bool OnParseLine(const char* line) override {
        seen_.push_back(GetIdentifier() + ":" + line);
        return std::string(line).rfind("TAKE_" + GetIdentifier(), 0) == 0;
    }

  private:
    std::vector<std::string>& seen_;
};

TEST_F(ConstructionTest, PlainLinesGoToTheSubsystemsInRosterOrderThenToTheHost) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    std::vector<std::string> seen;
    // The probes join after the built-in roster, A before B, so they see only lines that no
    // earlier subsystem has claimed.
    sts->GetSubsystemDirector()->AddSubsystem(
        std::make_unique<LineProbe>(sts->GetSubsystemDirector(), "A", seen));
    sts->GetSubsystemDirector()->AddSubsystem(
        std::make_unique<LineProbe>(sts->GetSubsystemDirector(), "B", seen));

    OrvexFile scn;
    scn.use = OrvexFile::Use::ScenarioRead;
    // OPSX, METRIC and GEARBOX begin like the keys OPS, MET and GEAR but must not be mistaken for
    // them. OPS 104 and MET 12 are claimed before the probes, and the lines of the MTU block stay
    // with the block.
    scn.lines = {"FOO 1",   "TAKE_A x", "TAKE_B y",       "OPS 104",       "OPSX 2",        "METRIC 5",
                 "GEARBOX", "MET 12",   "@SUBSYSTEM MTU", "MET_RUNNING 0", "@ENDSUBSYSTEM", "ODS_PORT 1"};
    VESSELSTATUS2 status;
    // Loading may already have counted some lines, so only the difference is checked. Five lines
    // find no taker: FOO, OPSX, METRIC, GEARBOX and ODS_PORT.
    const int unknownBefore = host->unknownLines();
    sts->clbkLoadStateEx(&scn, &status);

    const std::vector<std::string> expected = {
        "A:FOO 1",    "B:FOO 1",    "A:TAKE_A x", "A:TAKE_B y", "B:TAKE_B y",   "A:OPSX 2",     "B:OPSX 2",
        "A:METRIC 5", "B:METRIC 5", "A:GEARBOX",  "B:GEARBOX",  "A:ODS_PORT 1", "B:ODS_PORT 1",
    };
    EXPECT_EQ(seen, expected);
    // Lines no part takes reach the host's own parser.
    EXPECT_EQ(host->unknownLines() - unknownBefore, 5);
    EXPECT_TRUE(LoggedContaining("unknown scenario line \"OPSX 2\""));
    EXPECT_FALSE(LoggedContaining("unknown scenario line \"TAKE_A x\""));
    EXPECT_FALSE(LoggedContaining("unknown scenario line \"@SUBSYSTEM"));
    EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), 104u);
}

// A panel that records the lines of its block and saves one line of its own.
class RecordingPanel : public vc::BasicPanel<Atlantis> {
  public:
    RecordingPanel(Atlantis* sts, const std::string& name, std::vector<std::string>& seen)
        : vc::BasicPanel<Atlantis>(sts, name), seen_(seen) {}
    void DefineVC() override {}
    // Reads up to and including @ENDPANEL, so the caller continues with the line after the block.
    // If the scenario ends first, the result is false.
    bool OnReadState(FILEHANDLE scn) override {
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            if (std::string(line).rfind("@ENDPANEL", 0) == 0) return true;
            seen_.push_back(GetIdentifier() + ":" + line);
        }
        return false;
    }
    void OnSaveState(FILEHANDLE scn) const override {
        oapiWriteScenario_string(scn, "@PANEL", GetIdentifier().c_str());
        oapiWriteScenario_string(scn, "@ENDPANEL", "");
    }

  private:
    std::vector<std::string>& seen_;
};

TEST_F(ConstructionTest, PanelBlocksGoToTheGroupHoldingThePanelAndSaveInGroupOrder) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    std::vector<std::string> seen, offered;
    // One panel in each of three groups, added out of their save order.
    sts->GetPanelGroup(Atlantis::PG_AFT).AddPanel(std::make_unique<RecordingPanel>(sts, "AFT_X", seen));
    sts->GetPanelGroup(Atlantis::PG_R2).AddPanel(std::make_unique<RecordingPanel>(sts, "R2_X", seen));
    sts->GetPanelGroup(Atlantis::PG_EMPTY1).AddPanel(std::make_unique<RecordingPanel>(sts, "SPARE_X", seen));
    // This probe would catch any line of a panel block that leaked out to the subsystems.
    sts->GetSubsystemDirector()->AddSubsystem(
        std::make_unique<LineProbe>(sts->GetSubsystemDirector(), "P", offered));

    OrvexFile scn;
    scn.use = OrvexFile::Use::ScenarioRead;
    // The panel name may be bare or quoted, and both forms must find their panel. NOPE exists in
    // no group, so its whole block has to be passed over, leaving AFTER 1 as the next plain line.
    scn.lines = {"@PANEL AFT_X", "\"S1\" UP",   "@ENDPANEL", "@PANEL \"R2_X\"", "\"S2\" DOWN",
                 "@ENDPANEL",    "@PANEL NOPE", "\"S3\" UP", "@ENDPANEL",       "AFTER 1"};
    VESSELSTATUS2 status;
    sts->clbkLoadStateEx(&scn, &status);
    EXPECT_EQ(seen, (std::vector<std::string>{"AFT_X:\"S1\" UP", "R2_X:\"S2\" DOWN"}));
    EXPECT_EQ(offered, (std::vector<std::string>{"P:AFTER 1"}));
    EXPECT_TRUE(Logged("\tLook up panel \"AFT_X\"... \t\t(@PANEL AFT_X)"));
    EXPECT_TRUE(Logged("(OrvexVessel) No panel \"NOPE\"; its block is skipped."));
    // One for each block, the skipped one included.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "\tLeave @PANEL block."), 3);

    const std::string text = host->saveScenarioText();
    const auto spare = text.find("@PANEL SPARE_X"), r2 = text.find("@PANEL R2_X"),
               aft = text.find("@PANEL AFT_X");
    // Only this position needs an assertion. A failed find gives npos, the largest value, so a
    // missing SPARE_X or R2_X fails the comparisons below by itself, whereas a missing AFT_X would
    // let the second one pass.
    ASSERT_NE(aft, std::string::npos);
    EXPECT_LT(spare, r2);
    EXPECT_LT(r2, aft);
    EXPECT_LT(text.find("@ENDSUBSYSTEM\t\t;SimpleGPCSystem"), spare);  // after the subsystem blocks
}

}  // namespace
}  // namespace orbiter_test
