// The launch scenario as a user flies it: every vessel comes from its module as the host loads it from
// the module directory, and the test reads the vessels only through the host's services. From T-9 min the
// launch control center counts down, the sequencer on the orbiter signals the platform (GPC start at T-31 s,
// sparks at T-10 s), starts the engines and releases the hold-down posts at T-0; the stack lifts off and
// climbs, drops its boosters at the end of their burn and, on the "J" key, its tank. The run is saved at
// three points of that road; each saved run loads to the same text and flies on through the same events.
#include <gtest/gtest.h>
#include <orvex/host.h>
#include <orvex/messages.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "runner/trace.h"
#include "runner/vessel_text.h"
#include "testing/test_host.h"

namespace {

constexpr const char* kScenario = "Scenarios/Orvex/LaunchPad.scn";
constexpr const char* kOrbiter = "Atlantis";
constexpr const char* kPlatform = "MLP";
constexpr const char* kTank = "Atlantis-ET";
constexpr const char* kBoosters[] = {"Atlantis-LSRB", "Atlantis-RSRB"};
constexpr double kTankKey_s = 130.0;  //!< [s] after T-0 the "J" key is pressed
constexpr double kEnd_s = 135.0;      //!< [s] after T-0 the flight ends
//! [N] the orbiter's own thrust beyond which its main engines run (the tank vents push far less).
constexpr double kEngineThrust_N = 1e5;

//! The value of a vessel key in scenario text, from the first line holding it.
std::optional<double> KeyValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size() + 1, key + " ") != 0) continue;
        return std::stod(line.substr(at + key.size() + 1));
    }
    return std::nullopt;
}

//! The scenario text cut into its vessel blocks (header line to END) by vessel name; the rest of the
//! text (environment, focus, description) is kept under "".
std::map<std::string, std::string> Blocks(const std::string& text) {
    std::map<std::string, std::string> blocks;
    std::istringstream in(text);
    bool inVessels = false;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line == "BEGIN_VESSELS") inVessels = true;
        if (line == "END_VESSELS") inVessels = false;
        if (inVessels && current.empty() && line.find(':') != std::string::npos)
            current = line.substr(0, line.find(':'));
        blocks[current] += line + "\n";
        if (line == "END") current.clear();
    }
    return blocks;
}

struct Event {
    std::string name;
    double t;  //!< [s] from T-0 (negative before)
};

std::string Timeline(const std::vector<Event>& events) {
    std::string s;
    char line[96];
    for (const Event& e : events) {
        std::snprintf(line, sizeof line, "  T%+9.3f s  %s\n", e.t, e.name.c_str());
        s += line;
    }
    return s;
}

//! Watches a run frame by frame and notes each event of the launch road in the frame it happens.
//! Events are changes from the state at the start of the watch, so a run loaded from a save notes only
//! what happens after its save point.
class LaunchWatch {
  public:
    LaunchWatch(orvex::testing::TestHost& t, double launchMJD) : t_(t), launchMJD_(launchMJD) {
        logSeen_ = t_.log().size();
        recordedSeen_ = Host().recordedEvents().size();
        Look(false);
    }

    orvex::host::Host& Host() { return t_.host(); }
    double T() { return (Host().mjd() - launchMJD_) * 86400.0; }

    //! Steps frames until the time from T-0 reaches t (pressing "J" once at kTankKey_s) or the frame
    //! limit runs out; calls atFrame after each frame.
    template <class F>
    void RunTo(double t, F&& atFrame) {
        for (long frames = 0; T() < t && frames < 200000; ++frames) {
            if (!keyPressed_ && T() >= kTankKey_s) {
                keyPressed_ = true;
                t_.pressKey(OAPI_KEY_J);
                events.push_back({"J key", T()});
            }
            t_.step();
            Look(true);
            atFrame();
        }
    }
    void RunTo(double t) {
        RunTo(t, [] {});
    }

    VESSEL* Vessel(const char* name) const { return t_.vessel(name); }
    //! [N] the orbiter's own thrust (engines, boosters while it carries them, jets, vents).
    double OrbiterThrust() const {
        VECTOR3 thrust{0, 0, 0};
        if (VESSEL* orbiter = Vessel(kOrbiter)) orbiter->GetThrustVector(thrust);
        return length(thrust);
    }
    //! [N] the orbiter's thrusters' forces added up by size, whichever way each one points: the ascent
    //! guidance gimbals the engines every step, and their angles are its commands, not saved state.
    double OrbiterThrustSum() const {
        VESSEL* orbiter = Vessel(kOrbiter);
        double sum = 0.0;
        for (DWORD i = 0; orbiter && i < orbiter->GetThrusterCount(); ++i) {
            VECTOR3 F, T;
            orbiter->GetThrusterMoment(orbiter->GetThrusterHandleByIndex(i), F, T);
            sum += length(F);
        }
        return sum;
    }
    //! The orbiter's stack status as it answers the trace's query; -1 without an answer.
    int StackStatus() {
        orvex::host::HostVessel* hv = Host().vesselByName(kOrbiter);
        const std::optional<std::string> status = hv ? orvex::runner::VesselValue(*hv, "stack_status") : std::nullopt;
        return status && !status->empty() ? std::atoi(status->c_str()) : -1;
    }
    //! Whether a vessel hangs on one of its parent points.
    bool Attached(const char* name) const {
        VESSEL* v = Vessel(name);
        if (!v) return false;
        for (DWORD i = 0; i < v->AttachmentCount(true); ++i)
            if (v->GetAttachmentStatus(v->GetAttachmentHandle(true, i))) return true;
        return false;
    }
    double Altitude(const char* name) const {
        VESSEL* v = Vessel(name);
        return v ? v->GetAltitude() : NAN;
    }
    //! [m] from the orbiter.
    double Distance(const char* name) const {
        VESSEL* v = Vessel(name);
        VESSEL* orbiter = Vessel(kOrbiter);
        if (!v || !orbiter) return NAN;
        VECTOR3 d;
        v->GetRelativePos(orbiter->GetHandle(), d);
        return length(d);
    }
    //! [m/s] rate of climb: the velocity relative to the surface body along the radius.
    double ClimbRate(const char* name) const {
        VESSEL* v = Vessel(name);
        if (!v) return NAN;
        VECTOR3 pos, vel;
        v->GetRelativePos(v->GetSurfaceRef(), pos);
        v->GetRelativeVel(v->GetSurfaceRef(), vel);
        return dotp(pos, vel) / length(pos);
    }

    std::vector<Event> events;

  private:
    void Note(bool record, bool& state, bool now, const char* name) {
        if (record && now && !state) events.push_back({name, T()});
        state = now;
    }
    //! The same for a change that counts once: the state, once set, stays.
    void NoteOnce(bool record, bool& state, bool now, const char* name) {
        Note(record, state, state || now, name);
    }

    void Look(bool record) {
        const std::vector<std::string>& lines = t_.log();
        for (; logSeen_ < lines.size(); ++logSeen_)
            if (record && lines[logSeen_] == "LCC: T-31") events.push_back({"LCC hand-over", T()});
        const auto& recorded = Host().recordedEvents();
        for (; recordedSeen_ < recorded.size(); ++recordedSeen_) {
            const orvex::host::PlaybackEvent& e = recorded[recordedSeen_];
            if (!record) continue;
            if (e.type == "MLPGSE" && e.event == "GPC START COMMAND") events.push_back({"GPC start", T()});
            if (e.type == "MLPGSE" && e.event == "GPC TRIGGER HDP")
                events.push_back({"hold-down release", T()});
        }

        const bool engines = OrbiterThrust() > kEngineThrust_N;
        // Before the engines start, only the ignition sparks can make a stream of the platform rise (the
        // deluge water follows exhaust).
        double streams = 0.0;
        if (orvex::host::HostVessel* mlp = Host().vesselByName(kPlatform))
            if (auto* c = orvex::host::cockpit::CockpitHost::of(mlp))
                for (const auto& s : c->streams) streams = std::max(streams, c->level(*s));
        NoteOnce(record, sparks_, !engines_ && streams > 0.0, "sparks");
        NoteOnce(record, engines_, engines, "main-engine start");

        const int status = StackStatus();
        if (record && status != status_) events.push_back({"status " + std::to_string(status), T()});
        status_ = status;

        const bool onPad = Attached(kOrbiter);
        if (onPad) padAltitude_ = Altitude(kOrbiter);
        NoteOnce(record, lifted_, !onPad && !(Altitude(kOrbiter) <= padAltitude_ + 1.0), "lift-off");

        int freeBoosters = 0;
        for (const char* b : kBoosters) freeBoosters += Vessel(b) && !Attached(b);
        Note(record, boostersFree_, freeBoosters == 2, "boosters free");
        Note(record, tankFree_, Vessel(kTank) && !Attached(kTank), "tank free");
    }

    orvex::testing::TestHost& t_;
    double launchMJD_;
    std::size_t logSeen_ = 0, recordedSeen_ = 0;
    bool keyPressed_ = false;
    bool sparks_ = false, engines_ = false, lifted_ = false, boostersFree_ = false, tankFree_ = false;
    int status_ = -1;
    double padAltitude_ = INFINITY;
};

//! A host whose frames trap division by zero, invalid operations and overflow.
orvex::testing::TestHostOptions Trapping() {
    orvex::testing::TestHostOptions options;
    options.trapFloatingPoint = true;
    return options;
}

//! The launch scenario's text and its launch time.
struct Scenario {
    std::string text;
    double launchMJD = 0;
};

Scenario ShippedScenario() {
    Scenario s;
    std::ifstream in(orvex::host::Host::defaultDataRoot() / kScenario);
    s.text.assign(std::istreambuf_iterator<char>(in), {});
    s.launchMJD = KeyValue(Blocks(s.text)["LCC"], "LAUNCH_MJD").value_or(0.0);
    return s;
}

const Event* Find(const std::vector<Event>& events, const std::string& name) {
    for (const Event& e : events)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> Names(const std::vector<Event>& events) {
    std::vector<std::string> names;
    for (const Event& e : events) names.push_back(e.name);
    return names;
}

//! The trace's rows as columns by header name.
std::map<std::string, std::vector<std::string>> Columns(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> columns;
    auto cells = [](const std::string& row) {
        std::vector<std::string> out;
        std::istringstream cellStream(row);
        for (std::string cell; std::getline(cellStream, cell, ',');) out.push_back(cell);
        if (!row.empty() && row.back() == ',') out.emplace_back();
        return out;
    };
    if (std::getline(in, line)) names = cells(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> row = cells(line);
        for (std::size_t i = 0; i < names.size(); ++i)
            columns[names[i]].push_back(i < row.size() ? row[i] : "");
    }
    return columns;
}

//! The values of a column with repeats in a row dropped.
std::vector<std::string> Changes(const std::vector<std::string>& column) {
    std::vector<std::string> out;
    for (const std::string& v : column)
        if (out.empty() || out.back() != v) out.push_back(v);
    return out;
}

// ---- the whole flight ----

TEST(LaunchFlight, CountdownFromNineMinutesLiftsOffAndDropsBoostersAndTank) {
    const Scenario scenario = ShippedScenario();
    ASSERT_GT(scenario.launchMJD, 0.0) << "no LAUNCH_MJD in " << kScenario;
    orvex::testing::TestHost t(Trapping());
    ASSERT_TRUE(t.host().loadScenarioFile(kScenario)) << t.log().back();
    EXPECT_EQ(t.host().unknownLines(), 0);
    EXPECT_EQ(t.host().focus(), t.host().vesselByName(kOrbiter));
    // The file is what the host saves of it: every line in the form the vessels write.
    EXPECT_EQ(t.save(), scenario.text);

    LaunchWatch w(t, scenario.launchMJD);
    EXPECT_NEAR(w.T(), -540.0, 0.5) << "the scenario starts at T-9 min";
    EXPECT_EQ(w.StackStatus(), 0);
    EXPECT_TRUE(w.Attached(kOrbiter));
    EXPECT_TRUE(w.Attached(kTank));
    for (const char* b : kBoosters) EXPECT_TRUE(w.Attached(b)) << b;

    // The climb, sampled every 10 s after T-0, and the runner's trace of the orbiter every second.
    struct Sample {
        double t, altitude, climb, mass;
    };
    std::vector<Sample> samples;
    double next = 10.0;
    auto trace = std::make_unique<orvex::runner::TraceWriter>();
    ASSERT_TRUE(trace->open(t.runDir() / "trace.csv", t.host()));
    double nextRow = w.T();
    // [m] each part's distance from the orbiter in the frame it is free and a second later
    std::map<std::string, std::pair<double, double>> apart;
    double liftOffMass_kg = NAN;
    w.RunTo(kEnd_s, [&] {
        if (std::isnan(liftOffMass_kg) && Find(w.events, "lift-off") && w.Vessel(kOrbiter))
            liftOffMass_kg = w.Vessel(kOrbiter)->GetMass();
        for (const char* part : {kBoosters[0], kBoosters[1], kTank}) {
            const Event* free = Find(w.events, part == kTank ? "tank free" : "boosters free");
            if (!free) continue;
            if (!apart.count(part)) apart[part] = {w.Distance(part), NAN};
            if (w.T() >= free->t + 1.0 && std::isnan(apart[part].second))
                apart[part].second = w.Distance(part);
        }
        if (w.T() >= nextRow) {
            trace->row(t.host());
            nextRow += 1.0;
        }
        if (w.T() < next || !w.Vessel(kOrbiter)) return;
        samples.push_back(
            {w.T(), w.Altitude(kOrbiter), w.ClimbRate(kOrbiter), w.Vessel(kOrbiter)->GetMass()});
        next += 10.0;
    });
    SCOPED_TRACE("timeline:\n" + Timeline(w.events));

    const std::vector<std::string> expected = {
        "LCC hand-over", "GPC start", "sparks",        "status 1", "main-engine start", "hold-down release",
        "lift-off",      "status 2",  "boosters free", "J key",    "status 3",          "tank free"};
    EXPECT_EQ(Names(w.events), expected);

    struct Window {
        const char* event;
        double from, to;  //!< [s] from T-0
    };
    const Window windows[] = {
        {"LCC hand-over", -31.05, -30.95},
        {"GPC start", -31.05, -30.95},
        {"sparks", -10.05, -9.95},
        // The engines start from T-6.6 s; the stack leaves the pad status on the first thrust and the
        // thrust passes kEngineThrust_N a little later.
        {"status 1", -6.6, -5.0},
        {"main-engine start", -6.6, -4.5},
        {"hold-down release", -0.05, 0.05},
        {"lift-off", 0.0, 3.0},
        {"status 2", 124.0, 125.0},  // the boosters leave at the end of their burn
        {"boosters free", 124.0, 125.0},
        {"status 3", kTankKey_s, kTankKey_s + 0.1},
        {"tank free", kTankKey_s, kTankKey_s + 0.1},
    };
    for (const Window& win : windows) {
        const Event* e = Find(w.events, win.event);
        if (!e) continue;  // the order check above names it
        EXPECT_GE(e->t, win.from) << win.event;
        EXPECT_LE(e->t, win.to) << win.event;
    }

    // The empty masses of the orbiter, tank and boosters and their loads add up to the stack's gross
    // lift-off mass, about 4.5 million lb (2040 t); the flight's thrust-to-weight ratio rests on it.
    EXPECT_NEAR(liftOffMass_kg, 2.04e6, 0.02 * 2.04e6);

    // It climbs all the way and gets lighter with each sample.
    ASSERT_GE(samples.size(), 12u);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        SCOPED_TRACE("T+" + std::to_string(samples[i].t));
        EXPECT_GT(samples[i].altitude, samples[i - 1].altitude);
        EXPECT_LT(samples[i].mass, samples[i - 1].mass);
        // Nothing steers the stack yet: it climbs faster until it has pitched over too far.
        if (samples[i].t <= 100.0) {
            EXPECT_GT(samples[i].climb, samples[i - 1].climb);
        }
    }
    // The boosters and the tank are free vessels of their own, pushed away from the orbiter as they
    // leave it (what the air does with them later is not steered by anything yet).
    for (const char* part : {kBoosters[0], kBoosters[1], kTank}) {
        SCOPED_TRACE(part);
        ASSERT_NE(w.Vessel(part), nullptr);
        EXPECT_FALSE(w.Attached(part));
        ASSERT_EQ(apart.count(part), 1u);
        EXPECT_GT(apart[part].second, apart[part].first + 0.2);
    }
    EXPECT_EQ(w.StackStatus(), 3);

    // The trace follows the orbiter (the focus) and shows its stack status through the flight.
    const auto rows = static_cast<std::size_t>(trace->rows());
    trace.reset();  // written out
    auto columns = Columns(t.readFile("trace.csv"));
    ASSERT_EQ(columns["vessel"].size(), rows);
    EXPECT_EQ(Changes(columns["vessel"]), std::vector<std::string>{kOrbiter});
    EXPECT_EQ(Changes(columns["stack_status"]), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(Changes(columns["status"]), (std::vector<std::string>{"landed", "flight"}));
    const std::vector<std::string>& altitude = columns["altitude_m"];
    const std::vector<std::string>& mass = columns["mass_kg"];
    ASSERT_FALSE(altitude.empty());
    EXPECT_GT(std::stod(altitude.back()), std::stod(altitude.front()) + 1000.0);
    EXPECT_LT(std::stod(mass.back()), std::stod(mass.front()));
}

// ---- save points ----

struct SavePoint {
    const char* name;
    double t;  //!< [s] from T-0
};

class LaunchFlightSaved : public ::testing::TestWithParam<SavePoint> {};

TEST_P(LaunchFlightSaved, LoadsToTheSameTextAndFliesOnThroughTheSameEvents) {
    const SavePoint point = GetParam();
    const Scenario scenario = ShippedScenario();
    ASSERT_GT(scenario.launchMJD, 0.0);

    // The run as it goes on without a break, saved on the way.
    std::string saved;
    double thrustAtSave = 0.0;
    std::vector<Event> straight;
    {
        orvex::testing::TestHost t(Trapping());
        ASSERT_TRUE(t.host().loadScenarioFile(kScenario)) << t.log().back();
        LaunchWatch w(t, scenario.launchMJD);
        w.RunTo(point.t);
        saved = t.save();
        thrustAtSave = w.OrbiterThrustSum();
        // Both runs are watched from the first frame after the save point: the events to compare are
        // those of the flight, the first frame after the load is checked on its own below.
        t.step();
        LaunchWatch after(t, scenario.launchMJD);
        after.RunTo(kEnd_s);
        straight = after.events;
    }

    // The saved run: loaded and saved again at once, it gives the same text, vessel by vessel.
    orvex::testing::TestHost t(Trapping());
    ASSERT_TRUE(t.load(saved)) << t.log().back();
    EXPECT_EQ(t.host().unknownLines(), 0);
    const std::string again = t.save();
    const auto before = Blocks(saved), now = Blocks(again);
    for (const auto& [name, block] : before) {
        const auto it = now.find(name);
        ASSERT_NE(it, now.end()) << name << " is missing from the second save";
        EXPECT_EQ(it->second, block) << "vessel \"" << name << "\"";
    }
    EXPECT_EQ(now.size(), before.size());

    // The engines and boosters push in the first frame after the load as they did before the save.
    LaunchWatch loaded(t, scenario.launchMJD);
    EXPECT_NEAR(loaded.OrbiterThrustSum(), thrustAtSave, 1.0)
        << "the thruster levels are not restored by the load";

    // And it flies on through the same events at the same times.
    t.step();
    LaunchWatch w(t, scenario.launchMJD);
    w.RunTo(kEnd_s);
    SCOPED_TRACE("without a break:\n" + Timeline(straight) + "after loading:\n" + Timeline(w.events));
    EXPECT_EQ(Names(w.events), Names(straight));
    for (std::size_t i = 0; i < std::min(w.events.size(), straight.size()); ++i)
        EXPECT_NEAR(w.events[i].t, straight[i].t, 0.1) << w.events[i].name;
    EXPECT_NE(Find(straight, "tank free"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SavePoints, LaunchFlightSaved,
                         ::testing::Values(SavePoint{"FiveMinutesBefore", -300.0},
                                           SavePoint{"TwentySecondsBefore", -20.0},
                                           SavePoint{"HalfAMinuteAfterLiftOff", 30.0}),
                         [](const ::testing::TestParamInfo<SavePoint>& info) { return info.param.name; });

}  // namespace
