// The launch job as the README runs it (scripts/launch.sh): the launch scenario from T-9 min with the
// shipped launch script, to 60 s after the orbiter enters major mode 104. Its trace must stay within the
// stated tolerances of the committed reference, its summary must show the flight's timeline and MECO
// state, and a run saved on the way and loaded again must reach the same MECO state as the unbroken run.
//
// Regenerating the reference after a change that is meant to move the trajectory:
//   ORVEX_UPDATE_REFERENCE=1 build/tests/orbiter/launch/orvex_launch_job_tests --gtest_filter='LaunchJob.*'
// writes tests/data/reference/launch-trace.csv from this run; review its diff before committing it.
#include <gtest/gtest.h>
#include <orvex/host.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/ShippedScenarios.h"
#include "LaunchJob.h"
#include "TraceComparison.h"
#include "core/host.h"
#include "runner/runner.h"
#include "runner/vessel_text.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;
using orvex::testing::ReadWholeFile;

constexpr const char* kOrbiter = "Atlantis";
//! [s] from the scenario's start to T-0: it starts at T-9 min.
constexpr double kStartToLaunch_s = 540.0;

fs::path ReferenceFile() {
    return fs::path(ORVEX_REFERENCE_DIR) / "launch-trace.csv";
}

//! What the reference trace may move by, per column, before the trajectory counts as changed.
const std::map<std::string, orvex::testing::Tolerance>& Tolerances() {
    using orvex::testing::Tolerance;
    static const std::map<std::string, Tolerance> t = {
        {"simt_s", {1e-6, 0.0}},
        {"mjd", {1e-8, 0.0}},
        {"vessel", {0, 0, false, true}},
        {"altitude_m", {25.0, 1e-3}},
        {"airspeed_m_s", {1.0, 1e-3}},
        {"relative_speed_m_s", {1.0, 1e-3}},
        {"inertial_speed_m_s", {1.0, 1e-3}},
        {"flight_path_angle_deg", {0.05, 0.0, true}},
        {"acceleration_g", {0.02, 0.0}},
        {"dynamic_pressure_pa", {100.0, 0.01}},
        {"mass_kg", {50.0, 1e-4}},
        {"propellant_kg", {50.0, 1e-4}},
        {"pitch_deg", {0.5, 0.0, true}},
        {"bank_deg", {0.5, 0.0, true}},
        {"heading_deg", {0.5, 0.0, true}},
        {"status", {0, 0, false, true}},
        {"met_s", {0.01, 0.0}},
        {"major_mode", {0, 0, false, true}},
        {"stack_status", {0, 0, false, true}},
        {"ssme1_pct", {0.5, 0.0}},
        {"ssme2_pct", {0.5, 0.0}},
        {"ssme3_pct", {0.5, 0.0}},
        {"srb_pct", {0.5, 0.0}},
    };
    return t;
}

// ---- the trace comparison itself ----

struct ComparisonCase {
    const char* name;
    const char* actual;
    bool ok;
    const char* failedColumn;  //!< the column the description must name as failed, or ""
};

TEST(TraceComparison, NamesTheColumnTimeAndBothValuesOfTheWorstError) {
    const std::string reference =
        "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,200.0,-179.9,flight\n";
    const std::map<std::string, orvex::testing::Tolerance> tolerances = {{"simt_s", {1e-6, 0}},
                                                                         {"altitude_m", {5.0, 0.01}},
                                                                         {"heading_deg", {0.5, 0, true}},
                                                                         {"status", {0, 0, false, true}}};
    const ComparisonCase cases[] = {
        {"identical",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,200.0,-179.9,flight\n", true,
         ""},
        {"within abs + rel",
         "simt_s,altitude_m,heading_deg,status\n0.000,105.9,179.9,landed\n1.000,200.0,-179.9,flight\n", true,
         ""},
        {"beyond it",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,207.5,-179.9,flight\n", false,
         "altitude_m"},
        {"heading across 180",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,-179.8,landed\n1.000,200.0,179.8,flight\n", true,
         ""},
        {"text differs",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,200.0,-179.9,landed\n", false,
         "status"},
        {"number lost",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,,-179.9,flight\n", false,
         "altitude_m"},
        {"extra column ignored",
         "simt_s,altitude_m,heading_deg,status,new\n0.000,100.0,179.9,landed,1\n1.000,200.0,-179.9,flight,"
         "2\n",
         true, ""},
        {"column missing", "simt_s,altitude_m,status\n0.000,100.0,landed\n1.000,200.0,flight\n", false, ""},
        {"row missing", "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n", false, ""},
        {"time shifted",
         "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.020,200.0,-179.9,flight\n", false,
         ""},
    };
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = orvex::testing::CompareTraces(reference, c.actual, tolerances);
        EXPECT_EQ(d.ok(), c.ok) << d.Describe();
        if (*c.failedColumn) {
            const std::string text = d.Describe(true);
            EXPECT_NE(text.find(std::string("FAIL ") + c.failedColumn), std::string::npos) << text;
            EXPECT_NE(text.find("at time 1.000"), std::string::npos) << text;
        }
    }
    // The report gives both values of the worst cell.
    const auto d = orvex::testing::CompareTraces(
        reference,
        "simt_s,altitude_m,heading_deg,status\n0.000,100.0,179.9,landed\n1.000,207.5,-179.9,flight\n",
        tolerances);
    EXPECT_NE(d.Describe().find("reference 200.0, actual 207.5"), std::string::npos) << d.Describe();
}

TEST(TraceComparison, EveryReferenceColumnNeedsAStatedTolerance) {
    const auto d = orvex::testing::CompareTraces("simt_s,x\n0,1\n", "simt_s,x\n0,1\n", {{"simt_s", {0, 0}}});
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.Describe().find("no tolerance is stated for column x"), std::string::npos) << d.Describe();
}

// ---- the job ----

class LaunchJob : public ::testing::Test {
  protected:
    struct Run {
        fs::path dir;
        int exitCode = -1;
        std::string out, err;
    };

    static void SetUpTestSuite() {
        run_ = new Run;
        run_->dir = fs::temp_directory_path() / ("orvex-launch-job-" + std::to_string(::getpid()));
        fs::remove_all(run_->dir);
        std::ostringstream out, err;
        run_->exitCode = orvex::runner::run(orvex::testing::LaunchJobOptions(run_->dir), out, err, false);
        run_->out = out.str();
        run_->err = err.str();
    }
    static void TearDownTestSuite() {
        if (!std::getenv("ORVEX_KEEP_RUNDIR")) fs::remove_all(run_->dir);
        delete run_;
        run_ = nullptr;
    }
    static Run* run_;
};
LaunchJob::Run* LaunchJob::run_ = nullptr;

TEST_F(LaunchJob, FliesToSixtySecondsAfterMajorMode104AndWritesItsFiles) {
    EXPECT_EQ(run_->exitCode, orvex::runner::kOk) << run_->err;
    EXPECT_EQ(run_->out.find("script     still waiting"), std::string::npos)
        << "the flight never reached major mode 104:\n"
        << run_->out;
    for (const char* file : {"saved.scn", "orvex.log", "trace.csv"})
        EXPECT_TRUE(fs::exists(run_->dir / file)) << file;
    const std::string log = ReadWholeFile(run_->dir / "orvex.log");
    EXPECT_NE(log.find("Launch job: Atlantis in major mode 104"), std::string::npos);
}

TEST_F(LaunchJob, SummaryShowsTheTimelineInOrderAndTheMECOStateBesideTheTargets) {
    const std::string& out = run_->out;
    const char* inOrder[] = {"Atlantis\n  Flight timeline",
                             "main engines ready for start",
                             "launch sequencer start (GPC start)",
                             "ignition sparks",
                             "main-engine start",
                             "lift-off (hold-down release, booster ignition)",
                             "major mode 102 (first stage)",
                             "throttle down to",
                             "throttle up to",
                             "booster separation",
                             "major mode 103 (second stage)",
                             "3-g limiting",
                             "MECO\n",
                             "MECO confirmed",
                             "tank separation",
                             "major mode 104 (OMS-1 insertion)",
                             "MECO state at T+",
                             "altitude ",
                             "inertial speed",
                             "flight-path angle",
                             "inclination",
                             "apogee altitude",
                             "perigee altitude"};
    std::size_t at = 0;
    for (const char* text : inOrder) {
        const std::size_t found = out.find(text, at);
        EXPECT_NE(found, std::string::npos) << "\"" << text << "\" missing or out of order in:\n" << out;
        if (found != std::string::npos) at = found;
    }
    // Maximum dynamic pressure comes in the first stage, wherever the throttle bucket puts it.
    const std::size_t maxQ = out.find("maximum dynamic pressure");
    EXPECT_GT(maxQ, out.find("lift-off"));
    EXPECT_LT(maxQ, out.find("booster separation"));
    // Each milestone went to the host log once.
    const std::string log = ReadWholeFile(run_->dir / "orvex.log");
    std::size_t count = 0;
    for (std::size_t p = log.find("booster separation"); p != std::string::npos;
         p = log.find("booster separation", p + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_NE(log.find("(FlightTimeline) T+"), std::string::npos);
}

TEST_F(LaunchJob, TraceStaysWithinTheStatedToleranceOfTheReference) {
    const std::string trace = ReadWholeFile(run_->dir / "trace.csv");
    ASSERT_FALSE(trace.empty());
    if (std::getenv("ORVEX_UPDATE_REFERENCE")) {
        fs::create_directories(ReferenceFile().parent_path());
        std::ofstream(ReferenceFile(), std::ios::binary) << trace;
        GTEST_SKIP() << "wrote " << ReferenceFile();
    }
    const std::string reference = ReadWholeFile(ReferenceFile());
    ASSERT_FALSE(reference.empty()) << "no reference " << ReferenceFile();
    const orvex::testing::TraceDifference d = orvex::testing::CompareTraces(reference, trace, Tolerances());
    EXPECT_TRUE(d.ok())
        << "the trajectory moved beyond the stated tolerance (rerun with ORVEX_UPDATE_REFERENCE=1 "
           "when that is meant):\n"
        << d.Describe();
    // The trace carries the orbiter's own columns after the host's.
    const auto header = orvex::testing::ReadCSV(trace).front();
    for (const char* column : {"met_s", "major_mode", "stack_status", "ssme1_pct", "srb_pct",
                               "acceleration_g", "dynamic_pressure_pa", "flight_path_angle_deg"})
        EXPECT_NE(std::find(header.begin(), header.end(), column), header.end()) << column;
}

// ---- save points ----

//! The MECO state the orbiter reports, read from its report.
struct MECOState {
    std::map<std::string, double> values;  //!< "altitude" [km], "inertial speed" [m/s] ...
    double met_s = NAN;
};

std::optional<MECOState> ReadMECOState(const std::string& report) {
    const std::size_t at = report.find("MECO state at T+");
    if (at == std::string::npos) return std::nullopt;
    MECOState s;
    s.met_s = std::atof(report.c_str() + at + std::strlen("MECO state at T+"));
    std::istringstream in(report.substr(at));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        for (const char* name : {"altitude", "inertial speed", "flight-path angle", "inclination",
                                 "apogee altitude", "perigee altitude"}) {
            const std::string prefix = std::string("  ") + name + " ";
            if (line.compare(0, prefix.size(), prefix) != 0) continue;
            char unit[16];
            double value = NAN;
            if (std::sscanf(line.c_str() + prefix.size(), "%15s %lf", unit, &value) == 2)
                s.values[name] = value;
        }
    }
    return s;
}

//! Lines of two saves that differ, each with the vessel block it is in.
std::vector<std::string> SaveDifferences(const std::string& first, const std::string& second) {
    std::vector<std::string> a, b, out;
    for (const auto* pair : {&first, &second}) {
        std::istringstream in(*pair);
        auto& lines = pair == &first ? a : b;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::string vessel = "(outside the vessels)";
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
        if (!x.empty() && x[0] != ' ' && x.find(':') != std::string::npos) vessel = x;
        if (x != y) out.push_back(vessel + ": \"" + x + "\" became \"" + y + "\"");
        if (out.size() >= 20) break;
    }
    return out;
}

orvex::testing::TestHostOptions Trapping() {
    orvex::testing::TestHostOptions options;
    options.trapFloatingPoint = true;
    return options;
}

//! Steps until the orbiter reports its MECO state, or the time from T-0 reaches limit_s.
std::optional<MECOState> FlyToMECO(orvex::testing::TestHost& t, double limit_s) {
    for (;;) {
        if (orvex::host::HostVessel* hv = t.host().vesselByName(kOrbiter))
            if (auto s = ReadMECOState(orvex::runner::VesselReport(*hv))) return s;
        if (t.host().simT() - kStartToLaunch_s > limit_s || t.host().runFailed()) return std::nullopt;
        t.step(50);
    }
}

struct SavePoint {
    const char* name;
    double t;  //!< [s] from T-0
};
constexpr SavePoint kSavePoints[] = {{"FiveMinutesBefore", -300.0},
                                     {"TwentySecondsBefore", -20.0},
                                     {"OneMinuteAfter", 60.0},
                                     {"AfterTheBoosters", 200.0},
                                     {"EightMinutesAfter", 480.0}};
constexpr double kMECOLimit_s = 700.0;  //!< [s] after T-0 a flight without MECO is given up

class LaunchJobSaved : public ::testing::TestWithParam<SavePoint> {
  protected:
    struct Unbroken {
        std::map<std::string, std::string> saves;
        std::optional<MECOState> meco;
        std::string failure;
    };

    //! The unbroken flight, saved at every save point on its way, flown once for all of them.
    static const Unbroken& Straight() {
        static const Unbroken unbroken = [] {
            Unbroken u;
            orvex::testing::TestHost t(Trapping());
            if (!t.host().loadScenarioFile("Scenarios/Orvex/LaunchPad.scn")) {
                u.failure = "the launch scenario does not load";
                return u;
            }
            for (const SavePoint& p : kSavePoints) {
                while (t.host().simT() + 1e-9 < kStartToLaunch_s + p.t) t.step();
                u.saves[p.name] = t.save();
            }
            u.meco = FlyToMECO(t, kMECOLimit_s);
            if (!u.meco) u.failure = "the unbroken flight has no MECO";
            return u;
        }();
        return unbroken;
    }
};

TEST_P(LaunchJobSaved, SaveLoadSaveIsTheSameTextAndTheFlightReachesTheSameMECOState) {
    const SavePoint point = GetParam();
    const Unbroken& straight = Straight();
    ASSERT_TRUE(straight.failure.empty()) << straight.failure;
    const std::string& saved = straight.saves.at(point.name);

    orvex::testing::TestHost t(Trapping());
    ASSERT_TRUE(t.load(saved)) << t.log().back();
    EXPECT_EQ(t.host().unknownLines(), 0);
    const std::vector<std::string> changed = SaveDifferences(saved, t.save());
    std::string list;
    for (const std::string& c : changed) list += "  " + c + "\n";
    EXPECT_TRUE(changed.empty()) << "saved again at once after the load, the text changed:\n" << list;

    const std::optional<MECOState> meco = FlyToMECO(t, kMECOLimit_s);
    ASSERT_TRUE(meco.has_value()) << "the loaded flight has no MECO";
    // [units of the report] how far the loaded flight may end from the unbroken one. A loaded flight
    // resumes within a frame, not bit for bit: the saved launch time (ten decimals of MJD) can move an
    // event that falls on a frame boundary by one frame (0.6 m/s at 3 g), and the guidance takes up
    // its steering from the loaded attitude. The limits are a tenth of the insertion windows.
    const std::map<std::string, double> tolerance = {{"altitude", 0.05},          {"inertial speed", 1.0},
                                                     {"flight-path angle", 0.05}, {"inclination", 0.05},
                                                     {"apogee altitude", 5.0},    {"perigee altitude", 5.0}};
    for (const auto& [name, allowed] : tolerance) {
        ASSERT_TRUE(straight.meco->values.count(name) && meco->values.count(name)) << name;
        EXPECT_NEAR(meco->values.at(name), straight.meco->values.at(name), allowed) << name;
    }
    EXPECT_NEAR(meco->met_s, straight.meco->met_s, 0.1) << "MECO time";
}

INSTANTIATE_TEST_SUITE_P(SavePoints, LaunchJobSaved, ::testing::ValuesIn(kSavePoints),
                         [](const ::testing::TestParamInfo<SavePoint>& info) { return info.param.name; });

}  // namespace
