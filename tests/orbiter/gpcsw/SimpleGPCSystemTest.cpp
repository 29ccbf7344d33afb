// The GPC software container: major modes, the active list, dispatch, lookup, the CRT header row and
// the nested software blocks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "OrbiterTestHost.h"
#include "core/files.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

using dps::SimpleGPCSoftware;
using dps::SimpleGPCSystem;

//! A software object active in the modes its predicate accepts; records what the container calls.
class ProbeSoftware : public SimpleGPCSoftware {
  public:
    // The call list is shared by reference, so the entries of several probes stand in it in the
    // true order of the calls. The list must outlive the probes.
    ProbeSoftware(SimpleGPCSystem* system, const std::string& name, std::function<bool(unsigned)> activeIn,
                  std::vector<std::string>& calls)
        : SimpleGPCSoftware(system, name), activeIn_(std::move(activeIn)), calls_(calls) {}

    // The call is recorded before the predicate answers, so software that declines the mode shows
    // up as well. The returned value decides whether the container puts the object on its active
    // list.
    bool OnMajorModeChange(unsigned int mode) override {
        calls_.push_back(GetIdentifier() + " mode " + std::to_string(mode));
        return activeIn_(mode);
    }
    void OnPreStep(double, double, double) override { calls_.push_back(GetIdentifier() + " pre"); }
    void OnPropagate(double, double, double) override { calls_.push_back(GetIdentifier() + " propagate"); }
    void OnPostStep(double, double, double) override { calls_.push_back(GetIdentifier() + " post"); }
    // Returning true takes the item and ends the container's search. With the default acceptItem
    // of -1 the probe declines every item number used here.
    bool ItemInput(std::uint16_t spec, int item, const char* value) override {
        calls_.push_back(GetIdentifier() + " item " + std::to_string(spec) + " " + std::to_string(item) +
                         " " + value);
        return item == acceptItem;
    }
    bool ExecPressed(std::uint16_t spec) override {
        calls_.push_back(GetIdentifier() + " exec " + std::to_string(spec));
        return acceptExec;
    }
    bool OnParseKeyValue(const char* key, const char* value) override {
        // The "=" prefix keeps an empty value, stored as "=", apart from a missing one, stored as
        // "(null)".
        keys[key] = value ? std::string("=") + value : std::string("(null)");
        return true;
    }
    // Values are written just as stored, prefix included: a block read as "DAP_MODE A" is saved as
    // "DAP_MODE =A". The map is sorted, so the keys come out in alphabetical order.
    void OnSaveState(FILEHANDLE scn) const override {
        for (const auto& [key, value] : keys) oapiWriteScenario_string(scn, key.c_str(), value.c_str());
    }

    int acceptItem = -1;
    bool acceptExec = false;
    std::map<std::string, std::string> keys;

  private:
    std::function<bool(unsigned)> activeIn_;
    std::vector<std::string>& calls_;
};

class SimpleGPCSystemTest : public OrbiterTestHost {
  protected:
    void SetUp() override {
        OrbiterTestHost::SetUp();
        // The director gets no vessel, which suffices because the probes never ask for one.
        director = std::make_unique<AtlantisSubsystemDirector>(nullptr);
        // Probes of the ten names stand in for the flight software, so the container alone is tested.
        gpc = director->AddSubsystem(SimpleGPCSystem::WithoutSoftware(director.get()));
    }
    void TearDown() override {
        // The director goes before the host it was set up under. After this gpc and the pointers
        // in probes are invalid until SetUp and AddFlightSoftwareProbes have run again.
        director.reset();
        OrbiterTestHost::TearDown();
    }
    //! Software standing in for the flight software, under its names and with the modes it serves.
    void AddFlightSoftwareProbes() {
        // The order of this table is the creation order, on which the tests rely for the active
        // list, for the sequence of calls and for the order of saved blocks. Several objects serve
        // the same mode; 104, for example, is accepted by four of them.
        struct Entry {
            const char* name;
            std::function<bool(unsigned)> activeIn;
        } const entries[] = {
            {"MPS_Dedicated_Display_Driver",
             [](unsigned m) { return m == 101 || m == 102 || m == 103 || m == 601; }},
            {"SSME_SOP", [](unsigned m) { return m >= 101 && m <= 105; }},
            {"RSLS_old", [](unsigned m) { return m <= 101; }},
            {"AscentGuidance", [](unsigned m) { return m == 102 || m == 103; }},
            {"OrbitDAP", [](unsigned m) { return m >= 104 && m <= 303; }},
            {"StateVectorSoftware", [](unsigned m) { return m >= 104 && m <= 303; }},
            {"OMSBurnSoftware",
             [](unsigned m) { return (m >= 104 && m <= 106) || m == 202 || (m >= 301 && m <= 303); }},
            {"OrbitTgtSoftware", [](unsigned m) { return m == 201 || m == 202; }},
            {"AerojetDAP", [](unsigned m) { return m == 304 || m == 305; }},
            {"MM801", [](unsigned m) { return m == 801; }},
        };
        for (const Entry& e : entries) {
            auto probe = std::make_unique<ProbeSoftware>(gpc, e.name, e.activeIn, calls);
            // The bare pointer is taken before the move, which hands ownership to the container.
            // The tests use it to set a probe's answers and read its keys.
            probes[e.name] = probe.get();
            gpc->AddSoftware(std::move(probe));
        }
    }
    std::vector<std::string> ActiveNames() const {
        std::vector<std::string> names;
        for (const SimpleGPCSoftware* s : gpc->GetActiveSoftware()) names.push_back(s->GetIdentifier());
        return names;
    }
    // One frame. A pending mode is entered during PreStep, and by the end of PostStep the active
    // software has had its pre, propagate and post calls.
    void Step() {
        director->PreStep(0, 0.1, 60000);
        director->PostStep(0, 0.1, 60000);
    }

    std::unique_ptr<AtlantisSubsystemDirector> director;
    SimpleGPCSystem* gpc = nullptr;
    std::map<std::string, ProbeSoftware*> probes;
    std::vector<std::string> calls;
};

// Each requested mode is listed with the modes it may be entered from. All 17 x 17 = 289 pairs are
// tried, so the 18 listed must be allowed and every other refused. An empty list means that no
// mode tried leads there by crew request.
TEST_F(SimpleGPCSystemTest, CrewOPSTransitions) {
    struct Case {
        unsigned requested;
        std::vector<unsigned> from;
    } const cases[] = {
        {104, {103}}, {105, {104}},
        {106, {105}}, {201, {106, 202, 301, 801}},
        {202, {201}}, {301, {104, 105, 106, 201, 302}},
        {302, {301}}, {303, {302}},
        {304, {303}}, {305, {304}},
        {801, {201}}, {101, {}},
        {102, {}},    {103, {}},
        {601, {}},    {0, {}},
        {999, {}},
    };
    const unsigned modes[] = {0,   101, 102, 103, 104, 105, 106, 201, 202,
                              301, 302, 303, 304, 305, 601, 801, 999};
    for (const Case& c : cases) {
        for (unsigned current : modes) {
            // The relation is neither symmetric nor reflexive: 103 to 104 is allowed, 104 to 103
            // is not, nor is 201 to 201.
            const bool allowed = std::find(c.from.begin(), c.from.end(), current) != c.from.end();
            EXPECT_EQ(SimpleGPCSystem::IsValidMajorModeTransition(current, c.requested), allowed)
                << current << " -> " << c.requested;
        }
    }
    EXPECT_EQ(gpc->GetMajorMode(), 101u);
    // The member form takes the container's own mode as the starting point: 101 to 104 is not in
    // the table.
    EXPECT_FALSE(gpc->IsValidMajorModeTransition(104));
}

TEST_F(SimpleGPCSystemTest, AModeTakesEffectAtTheNextPreStepWithTheSoftwareThatServesIt) {
    AddFlightSoftwareProbes();
    EXPECT_EQ(gpc->GetMajorMode(), 101u);
    // No mode has been requested yet, so the software is not asked, though some of the probes
    // would serve 101.
    Step();
    EXPECT_TRUE(gpc->GetActiveSoftware().empty());  // nothing active before the first request
    EXPECT_TRUE(calls.empty());

    // SetMajorMode does not apply the crew's transition rules: 101 to 104 is refused by
    // IsValidMajorModeTransition, yet it is entered here. Checking is left to the caller.
    gpc->SetMajorMode(104);
    EXPECT_EQ(gpc->GetMajorMode(), 101u);
    EXPECT_EQ(gpc->GetPendingMajorMode(), 104u);
    Step();
    EXPECT_EQ(gpc->GetMajorMode(), 104u);
    // Zero stands for no pending request, which is also why SetMajorMode(0) further down changes
    // nothing.
    EXPECT_EQ(gpc->GetPendingMajorMode(), 0u);
    const std::vector<std::string> active = {"SSME_SOP", "OrbitDAP", "StateVectorSoftware",
                                             "OMSBurnSoftware"};
    EXPECT_EQ(ActiveNames(), active);
    // Every software object hears of the switch, in creation order; the active ones then step.
    ASSERT_EQ(calls.size(), 10u + 3u * 4u);
    EXPECT_EQ(calls[0], "MPS_Dedicated_Display_Driver mode 104");
    EXPECT_EQ(calls[9], "MM801 mode 104");
    // Ten mode calls fill places 0 to 9. The four active objects then finish one phase before the
    // next begins: pre at 10 to 13, propagate at 14 to 17, post at 18 to 21.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 10, calls.begin() + 14),
              (std::vector<std::string>{"SSME_SOP pre", "OrbitDAP pre", "StateVectorSoftware pre",
                                        "OMSBurnSoftware pre"}));
    EXPECT_EQ(calls[14], "SSME_SOP propagate");
    EXPECT_EQ(calls[18], "SSME_SOP post");

    // ITEM is offered in list order until one takes it.
    calls.clear();
    probes["OrbitDAP"]->acceptItem = 27;
    EXPECT_TRUE(gpc->ItemInput(20, 27, "+1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"SSME_SOP item 20 27 +1", "OrbitDAP item 20 27 +1"}));
    calls.clear();
    // Nobody accepts item 3, so all four active objects are asked before the container answers
    // false. NO_DISPLAY reaches them unchanged, as 65535.
    EXPECT_FALSE(gpc->ItemInput(SimpleGPCSoftware::NO_DISPLAY, 3, "5"));
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SSME_SOP item 65535 3 5");
    EXPECT_FALSE(gpc->ExecPressed(0));
    // The last object on the list is the one that accepts, so EXEC must be passed on beyond those
    // that decline.
    probes["OMSBurnSoftware"]->acceptExec = true;
    EXPECT_TRUE(gpc->ExecPressed(0));
    // The probes do not override the drawing calls, so the answer is that nothing was drawn.
    EXPECT_FALSE(gpc->OnPaint(0, nullptr));
    EXPECT_FALSE(gpc->OnDrawHUD(nullptr, nullptr));

    // 0 requests nothing; a mode nobody serves is still entered, with nothing active.
    gpc->SetMajorMode(0);
    Step();
    EXPECT_EQ(gpc->GetMajorMode(), 104u);
    EXPECT_EQ(ActiveNames(), active);
    gpc->SetMajorMode(999);
    Step();
    EXPECT_EQ(gpc->GetMajorMode(), 999u);
    EXPECT_TRUE(gpc->GetActiveSoftware().empty());
    EXPECT_FALSE(gpc->ItemInput(0, 1, ""));
}

TEST_F(SimpleGPCSystemTest, FindSoftwareMatchesExactNamesAndLogsAMiss) {
    AddFlightSoftwareProbes();
    EXPECT_EQ(gpc->FindSoftware("OrbitDAP"), probes["OrbitDAP"]);
    // Of two software objects of one name the first in creation order is found.
    gpc->AddSoftware(std::make_unique<ProbeSoftware>(
        gpc, "AscentGuidance", [](unsigned) { return false; }, calls));
    // Software looks up its peers through its container, so the result is the same as from gpc
    // itself. The second AscentGuidance does not hide the first.
    EXPECT_EQ(probes["SSME_SOP"]->FindSoftware("AscentGuidance"), probes["AscentGuidance"]);
    const auto before = Log().size();
    EXPECT_EQ(gpc->FindSoftware("orbitdap"), nullptr);
    EXPECT_EQ(gpc->FindSoftware("OrbitDAP "), nullptr);
    // Each miss logs two lines, the message and then the name sought, so two misses make four.
    // Letter case and a trailing blank both count as differences.
    ASSERT_EQ(Log().size(), before + 4);
    EXPECT_EQ(Log()[before], "ERROR: Could not find GPC software");
    EXPECT_EQ(Log()[before + 1], "orbitdap");
}

TEST_F(SimpleGPCSystemTest, SoftwareBlocksRoundTrip) {
    AddFlightSoftwareProbes();
    gpc->SetMajorMode(201);
    Step();
    // Set directly, without the "=" that OnParseKeyValue adds, so the saved text has plain values.
    // The prefix after reading back shows that the keys came through the parser.
    probes["OrbitDAP"]->keys = {{"DAP_MODE", "A"}, {"ROT", "1 2 3"}};
    probes["OrbitTgtSoftware"]->keys = {{"T1", "12.5"}};
    probes["MM801"]->keys = {{"LOST", "inactive software is not saved"}};

    OrvexFile out;
    out.use = OrvexFile::Use::Write;
    director->SaveState(&out);
    const std::string text = out.out.str();
    // Only the three objects active in 201 are saved, in creation order. StateVectorSoftware has
    // no keys but still gets its block, while the keys of MM801 are dropped. The blanks and tabs
    // at the line ends are part of the format.
    EXPECT_EQ(text,
              "@SUBSYSTEM SimpleGPCSystem\n"
              "  @BEGINSOFTWARE OrbitDAP\n"
              "  DAP_MODE A\n"
              "  ROT 1 2 3\n"
              "  @ENDSOFTWARE \n"
              "  @BEGINSOFTWARE StateVectorSoftware\n"
              "  @ENDSOFTWARE \n"
              "  @BEGINSOFTWARE OrbitTgtSoftware\n"
              "  T1 12.5\n"
              "  @ENDSOFTWARE \n"
              "@ENDSUBSYSTEM\t\t;SimpleGPCSystem\n");

    // Read it into a fresh container, as the host hands the lines (leading blanks removed).
    TearDown();
    // Fresh probes with empty keys replace the earlier ones in the map, so whatever is found below
    // was read from the text.
    SetUp();
    AddFlightSoftwareProbes();
    OrvexFile in;
    in.use = OrvexFile::Use::ScenarioRead;
    for (std::string line : orvex::host::splitLines(text)) {
        // On a line of blanks find_first_not_of returns npos, which erases the whole line, and the
        // next check drops it.
        line.erase(0, line.find_first_not_of(' '));
        if (!line.empty()) in.lines.push_back(line);
    }
    char* first = nullptr;
    // The opening line is read here and given to the director, which picks the subsystem by it.
    // The rest of the block is then read from the same file.
    ASSERT_TRUE(oapiReadScenario_nextline(&in, first));
    director->ParseScenarioLine(&in, first);
    EXPECT_EQ(probes["OrbitDAP"]->keys,
              (std::map<std::string, std::string>{{"DAP_MODE", "=A"}, {"ROT", "=1 2 3"}}));
    EXPECT_EQ(probes["OrbitTgtSoftware"]->keys, (std::map<std::string, std::string>{{"T1", "=12.5"}}));
    EXPECT_TRUE(probes["StateVectorSoftware"]->keys.empty());
    EXPECT_TRUE(probes["MM801"]->keys.empty());
}

// The blocks are read while mode 201 is pending, and a save at that point must still contain them.
// Once the mode has been entered, saving follows the active list instead.
TEST_F(SimpleGPCSystemTest, SoftwareBlocksLostWhenARunIsSavedBeforeItsFirstFrame) {
    // A scenario's mode is pending until the first pre-step; its software blocks are kept until then.
    auto saveText = [this] {
        // Saving goes through the director, so the text has the subsystem's opening and closing
        // lines. readText below calls the container itself and therefore starts after the opening
        // line.
        OrvexFile out;
        out.use = OrvexFile::Use::Write;
        director->SaveState(&out);
        return out.out.str();
    };
    auto readText = [this](const std::vector<std::string>& lines) {
        OrvexFile in;
        in.use = OrvexFile::Use::ScenarioRead;
        in.lines = lines;
        EXPECT_TRUE(gpc->OnReadState(&in));
    };
    AddFlightSoftwareProbes();
    gpc->SetMajorMode(201);
    // The blocks are out of creation order, OrbitDAP comes twice and one name is unknown. When
    // saved, the two OrbitDAP blocks have become one with both keys, and the unknown block is
    // gone.
    readText({"@BEGINSOFTWARE AerojetDAP", "KEPT 1", "@ENDSOFTWARE", "@BEGINSOFTWARE OrbitDAP", "DAP_MODE A",
              "@ENDSOFTWARE", "@BEGINSOFTWARE NoSuchSoftware", "@ENDSOFTWARE", "@BEGINSOFTWARE OrbitDAP",
              "ROT 1 2 3", "@ENDSOFTWARE", "@ENDSUBSYSTEM"});
    // Before the first frame a block is written for the software that had one read. AerojetDAP is
    // therefore included although it does not serve 201, and StateVectorSoftware, which does, is
    // absent.
    const std::string atLoad =
        "@SUBSYSTEM SimpleGPCSystem\n"
        "  @BEGINSOFTWARE OrbitDAP\n"
        "  DAP_MODE =A\n"
        "  ROT =1 2 3\n"
        "  @ENDSOFTWARE \n"
        "  @BEGINSOFTWARE AerojetDAP\n"
        "  KEPT =1\n"
        "  @ENDSOFTWARE \n"
        "@ENDSUBSYSTEM\t\t;SimpleGPCSystem\n";
    EXPECT_EQ(saveText(), atLoad);  // creation order, each block once
    EXPECT_TRUE(gpc->GetActiveSoftware().empty());

    // The first frame enters the mode: from then on the active software is saved.
    Step();
    EXPECT_EQ(gpc->GetMajorMode(), 201u);
    // Now the active list decides: StateVectorSoftware and OrbitTgtSoftware get blocks without
    // ever having had one read, and AerojetDAP loses its own.
    const std::string afterFrame = saveText();
    EXPECT_NE(afterFrame.find("@BEGINSOFTWARE OrbitDAP\n  DAP_MODE =A\n"), std::string::npos) << afterFrame;
    EXPECT_NE(afterFrame.find("@BEGINSOFTWARE StateVectorSoftware\n"), std::string::npos) << afterFrame;
    EXPECT_NE(afterFrame.find("@BEGINSOFTWARE OrbitTgtSoftware\n"), std::string::npos) << afterFrame;
    EXPECT_EQ(afterFrame.find("AerojetDAP"), std::string::npos) << afterFrame;  // inactive in 201
}

TEST_F(SimpleGPCSystemTest, BlockReaderSplitsKeysAndSkipsUnknownSoftware) {
    AddFlightSoftwareProbes();
    OrvexFile in;
    in.use = OrvexFile::Use::ScenarioRead;
    // LOST is skipped together with its unknown block, and OUTSIDE because it stands between
    // blocks.
    in.lines = {"@BEGINSOFTWARE NoSuchSoftware",
                "LOST 1",
                "@ENDSOFTWARE",
                "OUTSIDE 2",
                "@beginsoftware OrbitTgtSoftware",  // keywords in any letter case, any software
                "BARE",
                "TWO  5",
                "EMPTY ",
                std::string(300, 'K') + " v",
                "@endsoftware",
                "@ENDSUBSYSTEM",
                "AFTER 1"};
    EXPECT_TRUE(gpc->OnReadState(&in));
    EXPECT_TRUE(Logged("NoSuchSoftware"));
    // The key ends at the first blank and the rest is the value, so "TWO  5" keeps its second
    // blank. With nothing after the key the value is null, whether or not a blank follows. A key
    // of 300 characters is cut to 255, yet its value is still found.
    const std::map<std::string, std::string> expected = {
        {"BARE", "(null)"}, {"TWO", "= 5"}, {"EMPTY", "(null)"}, {std::string(255, 'K'), "=v"}};
    EXPECT_EQ(probes["OrbitTgtSoftware"]->keys, expected);
    for (const auto& [name, probe] : probes) {
        if (name != "OrbitTgtSoftware") {
            EXPECT_TRUE(probe->keys.empty()) << name;
        }
    }
    // The block's end is the container's: the next line is left to the scenario.
    char* next = nullptr;
    ASSERT_TRUE(oapiReadScenario_nextline(&in, next));
    EXPECT_STREQ(next, "AFTER 1");

    OrvexFile cut;
    cut.use = OrvexFile::Use::ScenarioRead;
    cut.lines = {"@BEGINSOFTWARE MM801", "KEY 1"};
    // The input ends inside a block, before @ENDSUBSYSTEM, and the reader reports this as a
    // failure.
    EXPECT_FALSE(gpc->OnReadState(&cut));
}

TEST_F(SimpleGPCSystemTest, CommonHeaderRow) {
    // The display numbers take three characters. 0xFFFF leaves them blank, 0 prints as 000, 34 as
    // 034, and 65534 keeps its first three digits, 655. The title is set flush right in 16
    // characters and cut after the sixteenth.
    struct Case {
        unsigned mode;
        std::uint16_t spec, disp;
        const char* title;
        int d, h, m, s;
        const char* row;
    } const cases[] = {
        {201, 0xFFFF, 0xFFFF, "UNIV PTG", 2, 3, 4, 5, "2011/   /             UNIV PTG      0 002/03:04:05"},
        {104, 34, 0xFFFF, "ORBIT TGT", 0, 0, 1, 2, "1041/034/            ORBIT TGT      0 000/00:01:02"},
        {301, 0xFFFF, 18, "A TITLE LONGER THAN SIXTEEN", 0, 0, 0, 0,
         "3011/   /018  A TITLE LONGER T      0 000/00:00:00"},
        {801, 65534, 0, "", 399, 23, 59, 59, "8011/655/000                        0 399/23:59:59"},
    };
    for (const Case& c : cases) {
        const std::string row =
            SimpleGPCSoftware::FormatCommonHeader(c.mode, c.spec, c.disp, c.title, c.d, c.h, c.m, c.s);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(row.size(), SimpleGPCSoftware::HEADER_LENGTH);
    }
    // Printed on row 0 of the display unit.
    ProbeSoftware software(
        gpc, "X", [](unsigned) { return false; }, calls);
    vc::MDU mdu(nullptr, "CRT1", 4);
    // The software takes the mode from its container, here still 101, and no display number has
    // been given to it, so both fields are blank. The header fills 50 of the 51 columns.
    software.PrintCommonHeader("DISPLAY", &mdu);
    EXPECT_EQ(mdu.GetRowText(0).substr(0, 50), "1011/   /              DISPLAY      0 000/00:00:00");
}

}  // namespace
}  // namespace orbiter_test
