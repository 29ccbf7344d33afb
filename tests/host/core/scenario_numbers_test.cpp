// Numbers in scenario lines (the reader and writer every module shares), the save that refuses a
// scenario it could not load again, and the lines the scenario reader hands to a vessel.
#include <gtest/gtest.h>
#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testing/test_host.h"

using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Each case starts from two sentinels, 42.0 and "untouched", so a refused text is shown to change
// neither the number nor the end pointer. An accepted text must move the end pointer to the first
// character after the number.
TEST(ScenarioNumbers, OnlyAFiniteNumberWithinTheRangeIsTaken) {
    struct Case {
        const char* text;
        orvex::NumberRange range;
        bool taken;
        double value;  //!< when taken
        const char* rest;
    };
    // Reading stops at the first character that cannot continue the number: "0:0.25" gives 0.0 and
    // leaves ":0.25", so text after a number is no reason for refusal here. The range is applied
    // to the parsed value: in [-1, 1] both 1 and -1 pass, while 1.0000001 is refused.
    const Case cases[] = {
        {" 0.5", orvex::kAnyFinite, true, 0.5, ""},
        {"\t+2 m", orvex::kAnyFinite, true, 2.0, " m"},
        {"-1e-3", {-1, 1}, true, -1e-3, ""},
        {"1", {-1, 1}, true, 1.0, ""},  // the range is closed
        {"-1", {-1, 1}, true, -1.0, ""},
        {"1.0000001", {-1, 1}, false, 0, nullptr},
        {"0:0.25", orvex::kAnyFinite, true, 0.0, ":0.25"},
        {"nan", orvex::kAnyFinite, false, 0, nullptr},
        {"-inf", orvex::kAnyFinite, false, 0, nullptr},
        {"Infinity", orvex::kAnyFinite, false, 0, nullptr},
        {"1e999", orvex::kAnyFinite, false, 0, nullptr},  // past the largest double
        {"1e308", {-2, 2}, false, 0, nullptr},
        {"fast", orvex::kAnyFinite, false, 0, nullptr},
        {"", orvex::kAnyFinite, false, 0, nullptr},
        {"   ", orvex::kAnyFinite, false, 0, nullptr},
        {"+-1", orvex::kAnyFinite, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 42.0;
        const char* end = "untouched";
        EXPECT_EQ(orvex::ReadScenarioNumber(c.text, v, c.range, &end), c.taken);
        if (c.taken) {
            EXPECT_EQ(v, c.value);
            EXPECT_STREQ(end, c.rest);
        } else {
            EXPECT_EQ(v, 42.0);
            EXPECT_STREQ(end, "untouched");
        }
    }
    // A null text counts as a refusal, and the end pointer may be omitted.
    double v = 42.0;
    EXPECT_FALSE(orvex::ReadScenarioNumber(nullptr, v, orvex::kAnyFinite));
    EXPECT_EQ(v, 42.0);
}

// The values may be separated by blanks or tabs, and one range holds for each of them.
TEST(ScenarioNumbers, SeveralNumbersAreTakenAllOrNone) {
    double v[3] = {7, 7, 7};
    EXPECT_TRUE(orvex::ReadScenarioNumbers(" 1 -2\t3", v, 3, {-5, 5}));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], -2.0);
    EXPECT_EQ(v[2], 3.0);
    // Every bad text begins with a valid 4, and the array must still hold 7 afterwards. In "4 50
    // 6" only the middle value breaks the range -5 to 5, yet the 4 before it must not be stored,
    // so a caller never sees a half-read vector.
    for (const char* bad : {"4 5", "4 5 nan", "4 50 6", "4 x 6"}) {
        double keep[3] = {7, 7, 7};
        EXPECT_FALSE(orvex::ReadScenarioNumbers(bad, keep, 3, {-5, 5})) << bad;
        EXPECT_EQ(keep[0], 7.0) << bad;
    }
}

TEST(ScenarioNumbers, IntegersAreTakenWithinTheirRange) {
    // The range 0 to 2 is closed. Unlike the number reader, which stops at a foreign character,
    // the integer reader refuses "1.5" as a whole instead of taking the 1. The last text has
    // twenty digits, too many even for a 64-bit integer, and must be refused rather than wrap into
    // the range.
    const std::pair<const char*, bool> cases[] = {
        {" 2", true},   {"0", true},    {"3", false},   {"-1", false},
        {"1.5", false}, {"1e9", false}, {"two", false}, {"99999999999999999999", false},
    };
    for (const auto& [text, taken] : cases) {
        int v = 1;
        EXPECT_EQ(orvex::ReadScenarioInt(text, v, 0, 2), taken) << text;
        if (!taken) {
            EXPECT_EQ(v, 1) << text;
        }
    }
}

TEST(ScenarioNumbers, WrittenTextReadsBackExactlyAndFitsABoundedLine) {
    // The list holds fractions without a finite binary form and the ends of the double range: the
    // largest magnitude with a minus sign, the smallest normal value and the smallest subnormal
    // one.
    const double values[] = {0.1,     1.0 / 3.0, -2.0 / 7.0,        1e308, -DBL_MAX, DBL_MIN, 4.9e-324,
                             51544.5, 0.89408,   6371000.123456789, -0.0,  0.0};
    for (double v : values) {
        const std::string text = orvex::FormatScenarioNumber(v);
        SCOPED_TRACE(text);
        EXPECT_LE(text.size(), static_cast<std::size_t>(orvex::kScenarioNumberMaxChars));
        double back = 1.0;
        ASSERT_TRUE(orvex::ReadScenarioNumber(text.c_str(), back, orvex::kAnyFinite));
        // The comparison is exact, not approximate, since a save that is loaded and saved again
        // must not drift. Negative zero passes because -0.0 == 0.0; its sign is dropped on purpose
        // of the format, as the check for "0" below shows.
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(orvex::FormatScenarioNumber(-0.0), "0");
    EXPECT_EQ(orvex::FormatScenarioNumbers({0.5, -1, 2e20}), "0.5 -1 2e+20");
}

// The whole word has to match, in any letter case and with an optional sign. "info" and "nano"
// only begin like a non-finite value, and "na" or "+i" break off too early, so they stay ordinary
// text.
TEST(ScenarioNumbers, TextsOfNonFiniteValuesAreRecognised) {
    for (const char* t :
         {"nan", "-nan", "NaN", "NAN", "nan(0x1)", "inf", "-inf", "+INF", "iNf", "Infinity", "-infinity"})
        EXPECT_TRUE(orvex::IsNonFiniteNumberText(t)) << t;
    for (const char* t :
         {"0", "1e308", "banana", "info", "Infinity-class", "nano", "", "-", "n", "na", "in", "+i", "-IN"})
        EXPECT_FALSE(orvex::IsNonFiniteNumberText(t)) << t;
    // The formatter does not refuse infinity but writes it as a word, which is the text the
    // recogniser above must catch.
    EXPECT_EQ(orvex::FormatScenarioNumber(kInf), "inf");
}

// A vessel whose load and save a test decides.
class ProbeVessel : public VESSEL2 {
  public:
    ProbeVessel(OBJHANDLE h, int fm) : VESSEL2(h, fm) {}
    // A set onLoad replaces the default reader completely, so the test itself must consume the
    // block's lines. onSave below differs: it adds its lines after the default state.
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        if (onLoad) {
            onLoad(scn);
            return;
        }
        VESSEL2::clbkLoadStateEx(scn, status);
    }
    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL2::clbkSaveState(scn);
        if (onSave) onSave(scn);
    }
    // The hooks are static because the host creates the vessel through ovcInit and the test has no
    // instance to set them on. All probe vessels share them, so one test's hooks would reach the
    // next if they were not cleared.
    static inline std::function<void(FILEHANDLE)> onLoad, onSave;
};

class ProbeHost : public ::testing::Test {
  protected:
    // The module is registered under the name that the class text refers to, so a scenario can
    // create a vessel of class "Probe" without loading a library. ovcExit deletes what ovcInit
    // allocated.
    ProbeHost() {
        orvex::host::ModuleExports m;
        m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new ProbeVessel(h, f); };
        m.ovcExit = [](VESSEL* v) { delete v; };
        t.host().registerLinkedModule("OrvexProbeModule", m);
        t.addClass("Probe", "Module = OrvexProbeModule\n");
    }
    // This body runs before the member t is destroyed, so no hook is left that could refer to
    // locals of the finished test while the host shuts down.
    ~ProbeHost() override { ProbeVessel::onLoad = ProbeVessel::onSave = nullptr; }
    TestHost t;
};

TEST_F(ProbeHost, SaveWithANonFiniteNumberFailsLoudlyAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(FILEHANDLE)> write;
        const char* line;
    };
    // Each case reaches the scenario by another writer, and the last field is the line as the log
    // quotes it: without its indent, but with inner tabs kept. "\tTABS 1\tinf\t2" is therefore
    // reported as "TABS 1\tinf\t2".
    const Case cases[] = {
        {"a float key", [](FILEHANDLE s) { oapiWriteScenario_float(s, "GAUGE", std::nan("")); }, "GAUGE nan"},
        {"a vector key", [](FILEHANDLE s) { oapiWriteScenario_vec(s, "OFFSET", _V(1, -kInf, 0)); },
         "OFFSET 1 -inf 0"},
        {"a printf text",
         [](FILEHANDLE s) {
             char buf[64];
             std::snprintf(buf, sizeof buf, "%f %f", 0.5, kInf);
             oapiWriteScenario_string(s, "PAIR", buf);
         },
         "PAIR 0.500000 inf"},
        {"an indexed list", [](FILEHANDLE s) { oapiWriteScenario_string(s, "LEVELS", "0:1 1:nan"); },
         "LEVELS 0:1 1:nan"},
        {"a raw line", [](FILEHANDLE s) { oapiWriteLine(s, "  RAW -nan"); }, "RAW -nan"},
        {"a tab between numbers", [](FILEHANDLE s) { oapiWriteLine(s, "\tTABS 1\tinf\t2"); },
         "TABS 1\tinf\t2"},
    };
    ASSERT_TRUE(t.load(scenarioWith({{"G", "Probe"}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeVessel::onSave = c.write;
        // The mark is taken after the load, so exactly one new line must come from this one save.
        const std::size_t mark = t.log().size();
        EXPECT_EQ(t.host().saveScenarioText(), "");
        const auto lines = t.logSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("(Host) Save refused: vessel \"G\" wrote a non-finite number: \"") +
                                c.line + "\"");
        // Saving to a file repeats the refusal, and not even an empty file may remain.
        EXPECT_FALSE(t.host().saveScenarioFile("Scenarios/Probe.scn"));
        EXPECT_FALSE(std::filesystem::exists(t.runDir() / "Scenarios" / "Probe.scn"));
    }
    // Words that only look alike are text, and a finite save goes through.
    ProbeVessel::onSave = [](FILEHANDLE s) { oapiWriteScenario_string(s, "NOTE", "banana Infinity-class"); };
    EXPECT_NE(t.host().saveScenarioText().find("  NOTE banana Infinity-class\n"), std::string::npos);
    EXPECT_TRUE(t.host().saveScenarioFile("Scenarios/Probe.scn"));
}

// Regression: a line a vessel held went stale when it read the next (longer) line, as the crawler's
// loader did with a subsystem block's header after the block.
TEST_F(ProbeHost, ALineAVesselHoldsStaysValidWhileItReadsFurtherLines) {
    std::vector<std::string> held, now;
    // The hook copies the first line again after each further read, so a pointer gone stale would
    // show up in one of the copies. The last copy is taken after the reader has reported the end
    // of the block.
    ProbeVessel::onLoad = [&](FILEHANDLE scn) {
        char* first = nullptr;
        ASSERT_TRUE(oapiReadScenario_nextline(scn, first));
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) held.emplace_back(first);
        now.emplace_back(first);
        first[0] = 'x';  // the vessel's to edit in place
        EXPECT_STREQ(first, "xSUBSYSTEM A");
    };
    // A line of 300 characters follows the short header, so storage reused or regrown for it would
    // disturb the held line.
    const std::string longLine(300, 'L');
    ASSERT_TRUE(t.load("BEGIN_VESSELS\nG:Probe\n  @SUBSYSTEM A\n  " + longLine +
                       "\n  SHORT\n  @ENDSUBSYSTEM\nEND\n"
                       "END_VESSELS\n"));
    // Three copies stand for the three lines after the header: the long one, SHORT and
    // @ENDSUBSYSTEM. END closes the block and is not handed over.
    EXPECT_EQ(held, std::vector<std::string>(3, "@SUBSYSTEM A"));
    EXPECT_EQ(now, std::vector<std::string>{"@SUBSYSTEM A"});
}

}  // namespace
