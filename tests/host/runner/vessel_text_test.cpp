// A vessel's own trace columns, values and report through the text messages, the trace's host columns
// (flight-path angle, sensed acceleration), script access to the values, and the summary's report.
#include "runner/vessel_text.h"

#include <gtest/gtest.h>
#include <orvex/messages.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/host.h"
#include "runner/runner.h"
#include "runner/trace.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;

//! A vessel that answers the text messages with whatever the test sets.
class TalkingCraft : public VESSEL3 {
  public:
    // The tests change the public texts between calls, so one loaded vessel can play many
    // different answers.
    TalkingCraft(OBJHANDLE h, int f) : VESSEL3(h, f) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(1000);
        SetSize(2);
    }
    // Picks the text by message, copies what fits with a terminating NUL, and returns the full
    // length rather than the copied one. That lets the caller see a cut answer: with size 4 and
    // the text "short" it writes "sho" and returns 5. The count in asked goes up even when there
    // is nothing to answer.
    int clbkGeneric(int message, int size, void* context) override {
        ++asked;
        const std::string* text = message == VMSG_TRACE_COLUMNS  ? &columns
                                  : message == VMSG_TRACE_VALUES ? &values
                                  : message == VMSG_REPORT       ? &report
                                                                 : nullptr;
        // An unknown message, an unset text or an unusable buffer all answer 0. This check also
        // keeps size - 1 below from wrapping round when size is 0.
        if (!text || text->empty() || !context || size <= 0) return 0;
        const std::size_t n = std::min(text->size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(context, text->data(), n);
        static_cast<char*>(context)[n] = '\0';
        return claimedLength > 0 ? claimedLength : static_cast<int>(text->size());
    }
    std::string columns, values, report;
    // Zero means the true length is returned.
    int claimedLength = 0;  //!< a length other than the text's, for a vessel that misreports it
    int asked = 0;
};

// The module's two functions pair new with delete, so each vessel made here is freed by the same
// module.
orvex::host::ModuleExports TalkingModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new TalkingCraft(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    return m;
}

//! CSV text as rows of cells (the trace never quotes).
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) rows.push_back(orvex::runner::SplitCommas(line));
    return rows;
}

// Both vessels share a class, and A has the focus at the start, so a trace opened straight after
// loading takes its vessel columns from A.
const char* const kTwoCraft =
    "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL A\nEND_FOCUS\nBEGIN_VESSELS\n"
    "A:Talking\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.6\nEND\n"
    "B:Talking\n  STATUS Orbiting Earth\n  RPOS 0 0 6778000\n  RVEL 7668.6 0 0\nEND\n"
    "END_VESSELS\n";

class VesselText : public ::testing::Test {
  protected:
    void SetUp() override {
        // The class names this module, and the scenario names the class, so both must be known
        // before the load creates the vessels.
        t.host().registerLinkedModule("OrvexTalking", TalkingModule());
        t.addClass("Talking", "Module = OrvexTalking\n");
        ASSERT_TRUE(t.load(kTwoCraft)) << t.log().back();
    }
    // The pointer is dereferenced unchecked, so the name must be one from the loaded scenario.
    TalkingCraft& Craft(const char* name) { return *t.vesselAs<TalkingCraft>(name); }
    orvex::host::HostVessel& Host(const char* name) { return *t.host().vesselByName(name); }
    //! The trace's rows of cells, header first.
    std::vector<std::vector<std::string>> Trace() { return Rows(t.readFile("trace.csv")); }
    // Looks a cell up by header name, so tests do not depend on column order. A missing column or
    // a short row comes back as a marker text that shows up in the failed comparison, while a row
    // index out of range throws.
    std::string Cell(const std::vector<std::vector<std::string>>& rows, std::size_t row,
                     const std::string& column) {
        const auto& header = rows.at(0);
        const auto at = std::find(header.begin(), header.end(), column);
        if (at == header.end()) return "(no column " + column + ")";
        const auto i = static_cast<std::size_t>(at - header.begin());
        return i < rows.at(row).size() ? rows.at(row)[i] : "(short row)";
    }

    orvex::testing::TestHost t;
};

TEST_F(VesselText, ColumnNamesAreMadeSafeAndNeverHideAHostColumn) {
    // Each name tries one rule. "Met S" is lowered and its space becomes an underscore, mass_kg
    // clashes with a host column and gets the vessel_ prefix, the second x clashes with the first
    // and gets it too, and the blank before mode is trimmed.
    Craft("A").columns = "Met S,mass_kg,x,x, mode";
    Craft("A").values = "1.5,2,3,4,5";
    orvex::runner::TraceWriter trace;
    ASSERT_TRUE(trace.open(t.runDir() / "trace.csv", t.host()));
    EXPECT_EQ(trace.vesselColumns(),
              (std::vector<std::string>{"met_s", "vessel_mass_kg", "x", "vessel_x", "mode"}));
    trace.row(t.host());
    // Replacing the writer finishes the old one, which has to happen before the file is read back.
    trace = orvex::runner::TraceWriter();  // written out
    const auto rows = Trace();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), rows[1].size());
    EXPECT_EQ(Cell(rows, 1, "met_s"), "1.5");
    EXPECT_EQ(Cell(rows, 1, "vessel_mass_kg"), "2");
    EXPECT_EQ(Cell(rows, 1, "mode"), "5");
    // The host's cell should hold the vessel's mass, which the class caps set from 1000, not the 2
    // that the vessel reported under the same name.
    EXPECT_NE(Cell(rows, 1, "mass_kg"), "2");  // the host's own mass
}

TEST_F(VesselText, ValuesThatCannotBreakARowAndColumnsMatchedByNameWhenTheFocusChanges) {
    // The trace is opened with A in focus, so p and q come from A. B lists the same names in the
    // other order, so matching by position would swap its two values.
    Craft("A").columns = "p,q";
    Craft("B").columns = "q,p";
    Craft("B").values = "b-q,b-p";
    struct Case {
        const char* name;
        std::string values;
        const char* p;
        const char* q;
    };
    // Whatever the answer, the row must keep the header's width: missing values leave empty cells
    // and surplus ones are dropped. In the fourth case the line break becomes a space and the
    // quotes disappear, so the text yields "a b" and "c" on one line.
    const Case cases[] = {{"plain", "1,2", "1", "2"},
                          {"one missing", "7", "7", ""},
                          {"none", "", "", ""},
                          {"line break and quote", "a\nb,\"c\"", "a b", "c"},
                          {"too many", "1,2,3", "1", "2"}};
    orvex::runner::TraceWriter trace;
    ASSERT_TRUE(trace.open(t.runDir() / "trace.csv", t.host()));
    for (const Case& c : cases) {
        // The values are asked for anew at every row, so changing them between rows is enough.
        Craft("A").values = c.values;
        trace.row(t.host());
    }
    // The columns stay as they were at opening; only the vessel that fills them changes.
    t.host().setFocus(&Host("B"));
    trace.row(t.host());
    Craft("B").columns = "r";  // a vessel without the columns leaves them empty
    trace.row(t.host());
    trace = orvex::runner::TraceWriter();
    const auto rows = Trace();
    // One header, five cases and two rows for B make eight.
    ASSERT_EQ(rows.size(), std::size(cases) + 3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i + 1].size(), rows[0].size());
        EXPECT_EQ(Cell(rows, i + 1, "p"), cases[i].p);
        EXPECT_EQ(Cell(rows, i + 1, "q"), cases[i].q);
    }
    EXPECT_EQ(Cell(rows, std::size(cases) + 1, "vessel"), "B");
    EXPECT_EQ(Cell(rows, std::size(cases) + 1, "p"), "b-p");
    EXPECT_EQ(Cell(rows, std::size(cases) + 1, "q"), "b-q");
    EXPECT_EQ(Cell(rows, std::size(cases) + 2, "p"), "");
    EXPECT_EQ(rows.back().size(), rows[0].size());
}

TEST_F(VesselText, ALongAnswerIsAskedForAgainWithABufferThatFits) {
    std::string report;
    // The 400 lines come to 9090 characters, more than the first buffer holds. The returned length
    // tells the reader how much to ask for, hence exactly two calls.
    for (int i = 0; i < 400; ++i) report += "line " + std::to_string(i) + " of the report\n";
    Craft("A").report = report;
    EXPECT_EQ(orvex::runner::VesselReport(Host("A")), report);
    EXPECT_EQ(Craft("A").asked, 2);

    // A vessel that claims more than it ever writes is taken as far as it wrote, once more at most.
    Craft("A").report = "short";
    // The claim of 2^30 characters is never met. The reader asks a second time, then stops and
    // keeps the text up to its NUL. The expected "short\n" also shows that a report without a
    // final line break is given one.
    Craft("A").claimedLength = 1 << 30;
    Craft("A").asked = 0;
    EXPECT_EQ(orvex::runner::VesselReport(Host("A")), "short\n");
    EXPECT_EQ(Craft("A").asked, 2);

    // Control characters other than line breaks and tabs are dropped.
    Craft("A").claimedLength = 0;
    // Only the escape character itself goes, so the printable "[31m" after it stays. The carriage
    // return is dropped as well, while the tab and the line feed are kept.
    Craft("A").report = "a\x1b[31mb\tc\r\n";
    EXPECT_EQ(orvex::runner::VesselReport(Host("A")), "a[31mb\tc\n");
}

TEST_F(VesselText, AScriptReadsAValueAsANumberOrAsText) {
    // The script calls get_value, so the method has to be registered before the script runs.
    orvex::runner::RegisterValueMethod(t.host());
    Craft("A").columns = "major_mode,name,empty";
    // The trailing comma gives the third column an empty value. A script can tell that empty
    // string from nil, which it gets for a column the vessel does not name, and for any column of
    // B, which names none.
    Craft("A").values = "104,first stage,";
    ASSERT_TRUE(
        t.runScript("local v = vessel.get_interface('A')\n"
                    "assert(v:get_value('major_mode') == 104)\n"
                    "assert(type(v:get_value('major_mode')) == 'number')\n"
                    "assert(v:get_value('name') == 'first stage')\n"
                    "assert(v:get_value('empty') == '')\n"
                    "assert(v:get_value('nothing') == nil)\n"
                    "assert(vessel.get_interface('B'):get_value('major_mode') == nil)\n"))
        << t.scriptError();
}

// ---- host columns ----

TEST(TraceHostColumns, AccelerationIsWhatAnAccelerometerReadsAndTheFlightPathAngleIsInertial) {
    orvex::testing::TestHost t;
    t.addClass("Box", "Mass = 500\nSize = 1\n");
    ASSERT_TRUE(
        t.load("BEGIN_VESSELS\n"
               "Ground:Box\n  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\nEND\n"
               "Free:Box\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.6\nEND\n"
               "Climbing:Box\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 100 0 7668.6\nEND\n"
               "Carrier:Box\n  STATUS Landed Earth\n  POS -80.7 28.6\n  HEADING 0\nEND\n"
               "Child:Box\n  STATUS Landed Earth\n  POS -80.7 28.6\n  HEADING 0\nEND\n"
               "END_VESSELS\n"))
        << t.log().back();
    VESSEL* carrier = t.vessel("Carrier");
    VESSEL* child = t.vessel("Child");
    // The two attachment directions are opposite, so the child sits upright on top of the carrier,
    // 2 m above its origin.
    ATTACHMENTHANDLE down = carrier->CreateAttachment(false, _V(0, 2, 0), _V(0, 1, 0), _V(0, 0, 1), "X");
    ATTACHMENTHANDLE up = child->CreateAttachment(true, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1), "X");
    ASSERT_TRUE(carrier->AttachChild(child->GetHandle(), down, up));
    t.step(5);

    struct Case {
        const char* focus;
        double acceleration_g, flightPathAngle_deg;
    };
    // An accelerometer does not sense gravity, so free flight reads 0 g and rest on the ground 1
    // g. The position of Climbing lies along x, so its 100 m/s is vertical and 7668.6 m/s
    // horizontal, which gives atan(0.01304), about 0.75 degrees. That is well outside the 0.05
    // tolerance, so an angle stuck at zero would fail.
    const Case cases[] = {
        {"Ground", 1.0, 0.0},
        {"Free", 0.0, 0.0},
        {"Climbing", 0.0, std::atan(100.0 / 7668.6) * DEG},
        // Regression: a vessel hanging on a landed carrier read 0 g, the free fall of a vessel the
        // physics does not move itself.
        {"Child", 1.0, 0.0},
    };
    orvex::runner::TraceWriter trace;
    ASSERT_TRUE(trace.open(t.runDir() / "trace.csv", t.host()));
    for (const Case& c : cases) {
        // The trace describes the vessel in focus, so one row per focus change covers all the
        // cases in a single file.
        t.host().setFocus(t.host().vesselByName(c.focus));
        trace.row(t.host());
    }
    trace = orvex::runner::TraceWriter();
    const auto rows = Rows(t.readFile("trace.csv"));
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    const auto& header = rows[0];
    // The Box class has no module to name columns of its own, so the header must be the host's
    // columns and nothing more.
    EXPECT_EQ(header, orvex::runner::TraceWriter::HostColumns());
    // For an unknown column this gives the header's size, and the at() on the row then throws
    // instead of reading a wrong cell.
    auto at = [&](const char* column) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin());
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].focus);
        EXPECT_NEAR(std::stod(rows[i + 1].at(at("acceleration_g"))), cases[i].acceleration_g, 0.01);
        EXPECT_NEAR(std::stod(rows[i + 1].at(at("flight_path_angle_deg"))), cases[i].flightPathAngle_deg,
                    0.05);
    }
}

// ---- the summary ----

TEST(RunnerSummary, GivesTheRealTimeFactor) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const fs::path dir = fs::temp_directory_path() / ("orvex-summary-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Config" / "Vessels");
    // The run directory is read before the data root: the class of the plain vessel goes there.
    std::ofstream(dir / "Config" / "Vessels" / "Box.cfg") << "Mass = 500\n";
    std::ofstream(dir / "two.scn") << "BEGIN_VESSELS\nB:Box\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n"
                                      "  RVEL 0 0 7668.6\nEND\nEND_VESSELS\n";
    orvex::runner::RunOptions o;
    o.scenario = (dir / "two.scn").string();
    o.outDir = dir.string();
    o.forSeconds = 1.0;
    // Quiet does not silence the summary: the real time factor is still expected in the output.
    o.quiet = true;
    std::ostringstream out, err;
    EXPECT_EQ(orvex::runner::run(o, out, err, false), orvex::runner::kOk) << err.str();
    EXPECT_NE(out.str().find("x real time)"), std::string::npos) << out.str();
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(RunnerLimit, ARunWithAScriptEndsWithTheScriptOrAtTheLimit) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-limit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a.scn") << orvex::testing::scenarioWith({{"Box", "Crate"}});
    std::ofstream(dir / "short.lua") << "wait(0.4)";
    // This wait is far longer than the limit, so only the limit can end the run.
    std::ofstream(dir / "long.lua") << "wait(100)";
    // The run directory is read before the data root: the class of the plain vessel goes there.
    fs::create_directories(dir / "out" / "Config" / "Vessels");
    std::ofstream(dir / "out" / "Config" / "Vessels" / "Crate.cfg") << "Mass = 10\n";
    struct Case {
        const char* script;
        double limit;
        const char* simulated;
        bool stillWaiting;
    };
    // The first script finishes at 0.4 s, well before its 2 s limit, and the run ends with it. The
    // second is cut off at 1 s, and the summary says that it was still waiting. Both runs count as
    // successful.
    const Case cases[] = {{"short.lua", 2.0, "simulated  0.40 s", false},
                          {"long.lua", 1.0, "simulated  1.00 s", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        orvex::runner::RunOptions o;
        o.scenario = (dir / "a.scn").string();
        o.scriptFile = (dir / c.script).string();
        o.limitSeconds = c.limit;
        // The output directory is a subdirectory here, so the class file was put below it and not
        // beside the scenario.
        o.outDir = (dir / "out").string();
        o.quiet = true;
        std::ostringstream out, err;
        EXPECT_EQ(orvex::runner::run(o, out, err, false), orvex::runner::kOk) << err.str();
        EXPECT_NE(out.str().find(c.simulated), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("script     still waiting") != std::string::npos, c.stillWaiting)
            << out.str();
    }
    std::string error;
    bool help = false;
    // The argument parser gives an empty result on failure and puts the reason in error. 12 is
    // accepted, while 2e9 lies above the upper bound of 1e9 s and is refused.
    const auto o = orvex::runner::parseArguments({"run", "x.scn", "--limit", "12"}, error, help);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->limitSeconds.value_or(0.0), 12.0);
    EXPECT_FALSE(orvex::runner::parseArguments({"run", "x.scn", "--limit", "2e9"}, error, help));
    EXPECT_EQ(error, "--limit must be at most 1e9 s");
    fs::remove_all(dir);
}

}  // namespace
