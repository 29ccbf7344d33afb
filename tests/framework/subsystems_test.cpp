/*
 * Tests the director that owns a vessel's subsystems, passes the simulation hooks to them and
 * routes scenario blocks to them by name. Part of the tests drive a bare director without a
 * vessel; the others load a scenario into a test host, which builds a vessel and calls the
 * director through it. Recording subsystems note each hook in a shared list, so order can be
 * compared as plain strings. PostStep runs the sub-steps first, each as pre-step, propagate and
 * post-step over all subsystems, and then the two whole-frame hooks. On loading, a block's lines
 * go to the subsystem it names, while a line outside a block is offered to the subsystems in turn
 * until one takes it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FrameworkTestVessel.h"
#include "subsystems/ScenarioBlocks.h"

using orvex::testing::TestHost;

namespace {

//! Records every hook it gets into a shared list and keeps the key/value lines of its block,
//! which it writes back when saved.
class Recorder : public TestSubsystem {
  public:
    // The list may be null when a test has no interest in the calls. Without a prefix in the last
    // argument the recorder takes no plain line.
    Recorder(FrameworkTestVessel::Director* director, const std::string& name,
             std::vector<std::string>* calls, std::string takesLinesWith = "")
        : TestSubsystem(director, name), calls_(calls), takes_(std::move(takesLinesWith)) {}

    void Realize() override { Note("Realize"); }
    void OnSetClassCaps() override { Note("OnSetClassCaps"); }
    void OnPreStep(double t, double dt, double) override { Note("OnPreStep", t, dt); }
    void OnSubPreStep(double t, double dt, double) override { Note("OnSubPreStep", t, dt); }
    void OnSubPropagate(double t, double dt, double) override { Note("OnSubPropagate", t, dt); }
    void OnSubPostStep(double t, double dt, double) override { Note("OnSubPostStep", t, dt); }
    void OnPropagate(double t, double dt, double) override { Note("OnPropagate", t, dt); }
    void OnPostStep(double t, double dt, double) override { Note("OnPostStep", t, dt); }

    // The line is noted before the decision, so the list also shows lines that were offered and
    // declined.
    bool OnParseLine(const char* line) override {
        Note(std::string("OnParseLine ") + line);
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        if (takes_.empty() || std::string(line).rfind(takes_, 0) != 0) return false;
        lines.emplace_back(line);
        return true;
    }
    // A key without a value arrives as a null pointer. It is stored as a marker text so that a
    // test can tell it from an empty value, and it is turned back into a bare key on saving.
    bool OnParseKeyValue(const char* key, const char* value) override {
        keyValues.emplace_back(key, value != nullptr ? value : "<null>");
        return true;
    }
    void OnSaveState(FILEHANDLE scn) const override {
        for (const auto& [key, value] : keyValues) {
            // Nothing is put between key and value because the value still has its leading blank:
            // "MET0" and " 12.5" give "MET0 12.5" again. An added blank would make the text grow
            // with each save.
            oapiWriteLine(scn, (key + (value == "<null>" ? std::string() : value)).c_str());
        }
    }

    std::vector<std::pair<std::string, std::string>> keyValues;
    std::vector<std::string> lines;

  private:
    void Note(const std::string& what) {
        if (calls_) calls_->push_back(GetIdentifier() + " " + what);
    }
    void Note(const std::string& what, double t, double dt) {
        char text[128];
        std::snprintf(text, sizeof text, " %.6f %.6f", t, dt);
        Note(what + text);
    }

    std::vector<std::string>* calls_;
    std::string takes_;
};

//! Takes every line of its block whole (and no plain scenario line).
class WholeLines : public TestSubsystem {
  public:
    using TestSubsystem::TestSubsystem;
    // Makes the base class hand block lines to OnParseLine unsplit. Splitting is avoided here
    // because the text need not have the form of a key and a value.
    bool ParsesWholeLines() const override { return true; }
    // Block lines and plain scenario lines both arrive through OnParseLine. The flag is set while
    // the base class reads the block, and is what tells the two apart; it must be cleared
    // afterwards, or this subsystem would swallow the plain lines meant for others.
    bool OnReadState(FILEHANDLE scn) override {
        reading_ = true;
        const bool closed = TestSubsystem::OnReadState(scn);
        reading_ = false;
        return closed;
    }
    bool OnParseLine(const char* line) override {
        if (reading_) lines.emplace_back(line);
        // True inside a block and false outside, so a plain line goes on to the next subsystem.
        return reading_;
    }
    bool OnParseKeyValue(const char*, const char*) override {
        ADD_FAILURE() << "a subsystem that parses whole lines got a key/value pair";
        return false;
    }
    void OnSaveState(FILEHANDLE scn) const override {
        for (const auto& line : lines) oapiWriteLine(scn, line.c_str());
    }
    std::vector<std::string> lines;

  private:
    bool reading_ = false;
};

// Start time and length of one sub-step, in seconds.
struct SubStep {
    double t, dt;
};

}  // namespace

TEST(SubsystemDirector, PostStepSplitsTheFrameIntoSubStepsOfAtMost40ms) {
    struct Case {
        double simT, simDT;
        std::vector<SubStep> subSteps;
    };
    // A frame is cut into pieces of 0.04 s and a shorter rest: 0.1 s from 10.0 gives 0.04, 0.04
    // and 0.02. A frame of zero or negative length has no sub-step. Adding up 0.04 in floating
    // point can leave a tiny remainder, which must not turn into one more sub-step.
    const std::vector<Case> cases = {
        {10.0, 0.0, {}},
        {10.0, -0.02, {}},
        {10.0, 0.04, {{10.0, 0.04}}},
        {10.0, 0.1, {{10.0, 0.04}, {10.04, 0.04}, {10.08, 0.02}}},
        {5.0, 0.03, {{5.0, 0.03}}},
        // Frames whose last sub-step would be a rounding rest of about 1e-16 s.
        {0.3, 0.08, {{0.3, 0.04}, {0.34, 0.04}}},
        {10.0, 0.2, {{10.0, 0.04}, {10.04, 0.04}, {10.08, 0.04}, {10.12, 0.04}, {10.16, 0.04}}},
    };
    TestHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "simT " << c.simT << " simDT " << c.simDT);
        // The sub-step hooks have a list each so that they can be compared index by index; the two
        // whole-frame hooks share one, where the order of arrival tells them apart.
        struct SubStepRecorder : TestSubsystem {
            using TestSubsystem::TestSubsystem;
            void OnSubPreStep(double t, double dt, double mjd) override {
                pre.push_back({t, dt});
                mjds.push_back(mjd);
            }
            void OnSubPropagate(double t, double dt, double) override { propagate.push_back({t, dt}); }
            void OnSubPostStep(double t, double dt, double) override { post.push_back({t, dt}); }
            void OnPropagate(double t, double dt, double) override { frame.push_back({t, dt}); }
            void OnPostStep(double t, double dt, double) override { frame.push_back({t, dt}); }
            std::vector<SubStep> pre, propagate, post, frame;
            std::vector<double> mjds;
        };
        // A new director for each case, so nothing recorded carries over. It has no vessel, which
        // stepping does not need.
        FrameworkTestVessel::Director director(nullptr);
        auto* s = director.AddSubsystem(std::make_unique<SubStepRecorder>(&director, "S"));
        EXPECT_TRUE(director.PostStep(c.simT, c.simDT, 51544.5));

        // The sizes are asserted first because the loop below indexes all three lists.
        ASSERT_EQ(s->pre.size(), c.subSteps.size());
        ASSERT_EQ(s->propagate.size(), c.subSteps.size());
        ASSERT_EQ(s->post.size(), c.subSteps.size());
        for (std::size_t i = 0; i < c.subSteps.size(); ++i) {
            EXPECT_NEAR(s->pre[i].t, c.subSteps[i].t, 1e-12) << "sub-step " << i;
            EXPECT_NEAR(s->pre[i].dt, c.subSteps[i].dt, 1e-12) << "sub-step " << i;
            // All three hooks of one sub-step see the same time and length.
            EXPECT_EQ(s->propagate[i].t, s->pre[i].t);
            EXPECT_EQ(s->post[i].dt, s->pre[i].dt);
            // The date is handed on as it came in and does not advance with the sub-steps.
            EXPECT_EQ(s->mjds[i], 51544.5);
        }
        // The whole-frame hooks run once each, also for an empty frame.
        ASSERT_EQ(s->frame.size(), 2u);
        // The hooks arrive as propagate, then post-step, and see the start and full length of the
        // frame, not those of the last sub-step.
        EXPECT_EQ(s->frame[0].t, c.simT);
        EXPECT_EQ(s->frame[1].dt, c.simDT);
    }
}

TEST(SubsystemDirector, EveryBroadcastFinishesForAllSubsystemsBeforeTheNextBegins) {
    TestHost host;
    std::vector<std::string> calls;
    FrameworkTestVessel::Director director(nullptr);
    director.AddSubsystem(std::make_unique<Recorder>(&director, "A", &calls));
    director.AddSubsystem(std::make_unique<Recorder>(&director, "B", &calls));
    // A frame of 0.06 s gives two sub-steps, 0.04 and 0.02. With two subsystems this shows both
    // orders at once: all subsystems finish a hook before the next hook, and all three hooks
    // finish before the next sub-step.
    director.PostStep(1.0, 0.06, 51544.5);
    const std::vector<std::string> expected = {
        "A OnSubPreStep 1.000000 0.040000",   "B OnSubPreStep 1.000000 0.040000",
        "A OnSubPropagate 1.000000 0.040000", "B OnSubPropagate 1.000000 0.040000",
        "A OnSubPostStep 1.000000 0.040000",  "B OnSubPostStep 1.000000 0.040000",
        "A OnSubPreStep 1.040000 0.020000",   "B OnSubPreStep 1.040000 0.020000",
        "A OnSubPropagate 1.040000 0.020000", "B OnSubPropagate 1.040000 0.020000",
        "A OnSubPostStep 1.040000 0.020000",  "B OnSubPostStep 1.040000 0.020000",
        "A OnPropagate 1.000000 0.060000",    "B OnPropagate 1.000000 0.060000",
        "A OnPostStep 1.000000 0.060000",     "B OnPostStep 1.000000 0.060000",
    };
    EXPECT_EQ(calls, expected);
}

// A subsystem that takes only some hooks is left out of the others after the first frame; one added
// later is stepped from its first frame on, and the order of those that stay is the list order.
TEST(SubsystemDirector, HooksASubsystemDoesNotTakeAreLeftOutAndTheOthersKeepTheirOrder) {
    TestHost host;
    std::vector<std::string> calls;
    // Overrides a single hook and inherits the others, so the director can drop it from those.
    struct PostOnly : TestSubsystem {
        PostOnly(FrameworkTestVessel::Director* d, const std::string& name, std::vector<std::string>* calls)
            : TestSubsystem(d, name), calls_(calls) {}
        void OnPostStep(double, double, double) override {
            calls_->push_back(GetIdentifier() + " OnPostStep");
        }
        std::vector<std::string>* calls_;
    };
    FrameworkTestVessel::Director director(nullptr);
    director.AddSubsystem(std::make_unique<PostOnly>(&director, "A", &calls));
    director.AddSubsystem(std::make_unique<Recorder>(&director, "B", &calls));
    director.AddSubsystem(std::make_unique<PostOnly>(&director, "C", &calls));
    // A and C stand on either side of B in the last hook: dropping them elsewhere must not move
    // them here.
    const std::vector<std::string> frame = {
        "B OnPreStep 0.000000 0.020000",      "B OnSubPreStep 0.000000 0.020000",
        "B OnSubPropagate 0.000000 0.020000", "B OnSubPostStep 0.000000 0.020000",
        "B OnPropagate 0.000000 0.020000",    "A OnPostStep",
        "B OnPostStep 0.000000 0.020000",     "C OnPostStep",
    };
    // The first round calls with nothing known yet, the later ones with the idle hooks left out.
    // The recorded calls have to be the same in all three.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        calls.clear();
        director.PreStep(0.0, 0.02, 51544.5);
        director.PostStep(0.0, 0.02, 51544.5);
        EXPECT_EQ(calls, frame);
    }
    // Added after the director has settled whom to call; D must appear in the very next broadcast,
    // behind B.
    director.AddSubsystem(std::make_unique<Recorder>(&director, "D", &calls));
    calls.clear();
    director.PreStep(0.0, 0.02, 51544.5);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"B OnPreStep 0.000000 0.020000", "D OnPreStep 0.000000 0.020000"}));
}

// A part may find out while running a hook that it has nothing to do in it from then on (it marks
// the hook idle itself, on its nth call or before the first broadcast): it is not called again, and
// a part that keeps the hook is called every frame in its place in the list.
TEST(SubsystemDirector, APartThatMarksItsOwnHookIdleIsNotCalledAgain) {
    TestHost host;
    struct GoesIdle : TestSubsystem {
        GoesIdle(FrameworkTestVessel::Director* d, const std::string& name, int idleAfter, bool idleAtOnce,
                 std::vector<std::string>* calls)
            : TestSubsystem(d, name), idleAfter_(idleAfter), calls_(calls) {
            if (idleAtOnce) MarkIdleHook(HOOK_PROPAGATE);
        }
        void OnPropagate(double, double, double) override {
            calls_->push_back(GetIdentifier());
            // The count is raised before the comparison, so it starts at 1 and an idleAfter of 0
            // never matches: that is the setting for a part that stays active.
            if (++count_ == idleAfter_) MarkIdleHook(HOOK_PROPAGATE);
        }
        int idleAfter_;
        int count_ = 0;
        std::vector<std::string>* calls_;
    };
    struct Case {
        const char* what;
        int idleAfter;
        bool idleAtOnce;
        int calls;
    };
    // Marking the hook in the constructor still allows one call, because the first broadcast
    // reaches every part; from the second frame on the mark counts.
    const Case cases[] = {{"idle on its first call", 1, false, 1},
                          {"idle on its third call", 3, false, 3},
                          {"idle before the first broadcast", 0, true, 1},
                          {"never idle", 0, false, 5}};
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        FrameworkTestVessel::Director director(nullptr);
        // PART has a neighbour on each side. If dropping it in the middle of a broadcast disturbed
        // the walk through the list, LAST would be skipped or called twice in that frame.
        director.AddSubsystem(std::make_unique<GoesIdle>(&director, "KEEPS", 0, false, &calls));
        auto* part = director.AddSubsystem(
            std::make_unique<GoesIdle>(&director, "PART", c.idleAfter, c.idleAtOnce, &calls));
        director.AddSubsystem(std::make_unique<GoesIdle>(&director, "LAST", 0, false, &calls));
        std::vector<std::string> expected;
        for (int k = 0; k < 5; ++k) {
            director.PostStep(0.0, 0.02, 51544.5);
            expected.push_back("KEEPS");
            // PART is expected in its first c.calls frames: idle on the third call means frames 0,
            // 1 and 2 and none after.
            if (k < c.calls) expected.push_back("PART");
            expected.push_back("LAST");
        }
        EXPECT_EQ(calls, expected) << c.what;
        EXPECT_EQ(part->count_, c.calls) << c.what;
    }
}

TEST(SubsystemDirector, OwnsFindsAndNamesItsSubsystems) {
    TestHost host;
    FrameworkTestVessel::Director director(nullptr);
    auto* a = director.AddSubsystem(std::make_unique<Recorder>(&director, "MPS_C", nullptr));
    // A repeated name is accepted, not refused: both subsystems are owned and logged, but a search
    // by name reaches the first.
    auto* b = director.AddSubsystem(std::make_unique<Recorder>(&director, "MPS_C", nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(director.AddSubsystem(std::unique_ptr<Recorder>()), nullptr);
    EXPECT_EQ(director.FindSubsystem("MPS_C"), a);  // the first of two with one name
    // Names must match exactly, in letter case and in length; a trailing blank is enough to miss.
    EXPECT_EQ(director.FindSubsystem("mps_c"), nullptr);
    EXPECT_EQ(director.FindSubsystem("MPS_C "), nullptr);
    EXPECT_TRUE(director.ExistsSubsystem("MPS_C"));
    EXPECT_EQ(a->GetQualifiedIdentifier(), "MPS_C");
    EXPECT_TRUE(host.logContains("(AtlantisSubsystem::AtlantisSubsystem)"));
    EXPECT_TRUE(host.logContains("(AtlantisSubsystem) Create subsystem MPS_C."));
    EXPECT_EQ(host.logCount("Added subsystem MPS_C."), 2);
    // No subsystem here takes playback events, so the director reports this one as not handled.
    EXPECT_FALSE(director.PlaybackEvent(0, 0, "JET", "SRB"));
}

TEST(SubsystemDirector, KeyValueSplitKeepsTheBlankBeforeTheValue) {
    struct Case {
        const char* line;
        std::string key;
        const char* value;  // null: no value
    };
    // The split is at the first blank, and a tab does not count as one. A line that starts with a
    // blank has an empty key. "K " has a value of one blank, while "K" has none, which is a null
    // pointer rather than an empty string.
    const std::vector<Case> cases = {
        {"K 1 2", "K", " 1 2"},   {"K", "K", nullptr}, {" X", "", " X"},
        {"A\tB C", "A\tB", " C"}, {"K ", "K", " "},    {"", "", nullptr},
    };
    for (const auto& c : cases) {
        std::string key;
        const char* value = fw::SplitKeyValue(c.line, key);
        EXPECT_EQ(key, c.key) << '"' << c.line << '"';
        if (c.value == nullptr) {
            EXPECT_EQ(value, nullptr) << '"' << c.line << '"';
        } else {
            ASSERT_NE(value, nullptr) << '"' << c.line << '"';
            EXPECT_STREQ(value, c.value);
        }
    }
    // An overlong key is cut; its value still starts at the blank after it.
    const std::string longLine = std::string(300, 'k') + " v";
    std::string key;
    EXPECT_STREQ(fw::SplitKeyValue(longLine.c_str(), key), " v");
    EXPECT_EQ(key, std::string(255, 'k'));
}

namespace {

// Loads scenarios into a vessel with four subsystems. Named Unit and Third claim the same line
// prefix, which shows who gets a line that two would take; Whole reads its block unsplit.
class SubsystemScenario : public ::testing::Test {
  protected:
    SubsystemScenario() {
        fwtest::Prepare(t_);
        FrameworkTestVessel::SetSetup([this](FrameworkTestVessel& v) {
            auto& d = v.director();
            d.AddSubsystem(std::make_unique<Recorder>(&d, "MTU", &calls_));
            d.AddSubsystem(std::make_unique<Recorder>(&d, "Named Unit", &calls_, "SECOND"));
            d.AddSubsystem(std::make_unique<Recorder>(&d, "Third", &calls_, "SECOND"));
            d.AddSubsystem(std::make_unique<WholeLines>(&d, "Whole"));
        });
    }
    // The setup holds a pointer to this fixture and outlasts the test, so it has to be removed
    // before the fixture is gone.
    ~SubsystemScenario() override { FrameworkTestVessel::SetSetup({}); }

    // Needs a loaded vessel and the name of a Recorder. Whole is of another type and has to be
    // looked up with its own cast.
    Recorder& Get(const std::string& name) {
        return *dynamic_cast<Recorder*>(fwtest::Vessel(t_)->director().FindSubsystem(name));
    }

    TestHost t_;
    std::vector<std::string> calls_;
};

}  // namespace

TEST_F(SubsystemScenario, BlocksReachTheirSubsystemsAndUnknownOnesAreSkipped) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({
        "@subsystem MTU",  // header keyword in any letter case
        "MET0 12.5",
        "RUNNING",
        "@endsubsystem",
        "@SUBSYSTEM \"Named Unit\"",
        "MODE 1 2",
        "@ENDSUBSYSTEM\t\t;Named Unit",
        "@SUBSYSTEM Nobody",
        "MET0 99",
        "@ENDSUBSYSTEM",
        "@SUBSYSTEM mtu",  // names compare exactly: skipped
        "MET0 77",
        "@ENDSUBSYSTEM",
        "@SUBSYSTEM Whole",
        "A whole line",
        "@ENDSUBSYSTEM",
        "SECOND line",
    })));
    auto* v = fwtest::Vessel(t_);
    ASSERT_NE(v, nullptr);
    const std::vector<std::pair<std::string, std::string>> mtu = {{"MET0", " 12.5"}, {"RUNNING", "<null>"}};
    // The end line closed the block, so the lines of the later blocks, among them two more with
    // the key MET0, did not get here.
    EXPECT_EQ(Get("MTU").keyValues, mtu);
    const std::vector<std::pair<std::string, std::string>> named = {{"MODE", " 1 2"}};
    EXPECT_EQ(Get("Named Unit").keyValues, named);
    EXPECT_EQ(dynamic_cast<WholeLines*>(v->director().FindSubsystem("Whole"))->lines,
              std::vector<std::string>{"A whole line"});
    // The two skipped blocks are Nobody, which no subsystem is called, and mtu, which differs from
    // MTU in letter case.
    EXPECT_EQ(t_.logCount("Skip block"), 2);

    // The plain line is taken by the second subsystem and never shown to the third.
    EXPECT_EQ(Get("Named Unit").lines, std::vector<std::string>{"SECOND line"});
    EXPECT_TRUE(Get("Third").lines.empty());
    for (const auto& call : calls_) EXPECT_NE(call, "Third OnParseLine SECOND line");
    // A block goes on to the host's parser after it was read (as its last line); the taken plain
    // line does not.
    const auto& host = v->linesForHost();
    EXPECT_EQ(std::count(host.begin(), host.end(), "SECOND line"), 0);
    // Five blocks were read or skipped, and each leaves one line for the host.
    EXPECT_EQ(host.size(), 5u);
}

TEST_F(SubsystemScenario, SaveLoadSaveRestoresEveryBlockIdentically) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({
        "@SUBSYSTEM MTU",
        "MET0 12.5",
        "FLAG",
        "@ENDSUBSYSTEM",
        "@SUBSYSTEM \"Named Unit\"",
        "MODE 1 2",
        "@ENDSUBSYSTEM",
        "@SUBSYSTEM Whole",
        "free  text  with  blanks",
        "@ENDSUBSYSTEM",
    })));
    const std::string first = t_.save();
    const std::vector<std::string> lines = fwtest::VesselLines(first);
    // The vessel's own lines come first in the saved text, so the comparison starts at the first
    // block.
    const auto at = std::find(lines.begin(), lines.end(), "@SUBSYSTEM MTU");
    ASSERT_NE(at, lines.end()) << first;
    // Blocks are written in the order the subsystems were added, also for Third, which has nothing
    // to save. A name with a blank is quoted in the header, where it is read back, but not in the
    // remark behind the end line.
    const std::vector<std::string> expected = {
        "@SUBSYSTEM MTU",
        "MET0 12.5",
        "FLAG",
        "@ENDSUBSYSTEM\t\t;MTU",
        "@SUBSYSTEM \"Named Unit\"",
        "MODE 1 2",
        "@ENDSUBSYSTEM\t\t;Named Unit",
        "@SUBSYSTEM Third",
        "@ENDSUBSYSTEM\t\t;Third",
        "@SUBSYSTEM Whole",
        "free  text  with  blanks",
        "@ENDSUBSYSTEM\t\t;Whole",
    };
    // Guards the iterator range below, which would otherwise run past the end.
    ASSERT_GE(static_cast<std::size_t>(lines.end() - at), expected.size());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_TRUE(t_.logContains("@ENDSUBSYSTEM\t\t;Named Unit"));

    // The setup is still installed, so the second host builds a vessel with the same four
    // subsystems. Equal texts then mean that loading lost nothing and added nothing.
    TestHost second;
    fwtest::Prepare(second);
    ASSERT_TRUE(second.load(first));
    EXPECT_EQ(second.save(), first);
}

TEST_F(SubsystemScenario, ABlockWithoutItsEndLineTakesTheRestOfTheVesselsLines) {
    ASSERT_TRUE(t_.load(fwtest::Scenario({"@SUBSYSTEM MTU", "MET0 1", "SECOND line", "@SUBSYSTEM Whole"})));
    // Once a block is open, just its end line closes it. The header of the next block is therefore
    // split like any other line, into "@SUBSYSTEM" and " Whole", and the plain line never reaches
    // Named Unit.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MET0", " 1"}, {"SECOND", " line"}, {"@SUBSYSTEM", " Whole"}};
    EXPECT_EQ(Get("MTU").keyValues, expected);
    EXPECT_TRUE(Get("Named Unit").lines.empty());
}

TEST_F(SubsystemScenario, TwoSubsystemsOfOneNameBothSaveAndTheFirstReadsBothBlocks) {
    // Replaces the fixture's setup, so the vessel has these two subsystems and none of the four.
    FrameworkTestVessel::SetSetup([this](FrameworkTestVessel& v) {
        auto& d = v.director();
        d.AddSubsystem(std::make_unique<Recorder>(&d, "Twin", &calls_));
        d.AddSubsystem(std::make_unique<Recorder>(&d, "Twin", &calls_));
    });
    ASSERT_TRUE(t_.load(fwtest::Scenario(
        {"@SUBSYSTEM Twin", "A 1", "@ENDSUBSYSTEM", "@SUBSYSTEM Twin", "B 2", "@ENDSUBSYSTEM"})));
    const std::string saved = t_.save();
    const auto lines = fwtest::VesselLines(saved);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "@SUBSYSTEM Twin"), 2);
    const std::vector<std::pair<std::string, std::string>> both = {{"A", " 1"}, {"B", " 2"}};
    // Blocks are assigned by name, and the name leads to the first twin both times. Its pairs add
    // up while the second twin stays empty, so state saved by the second comes back in the first.
    EXPECT_EQ(Get("Twin").keyValues, both);
}

TEST_F(SubsystemScenario, HostLifecycleDrivesTheDirectorInOrder) {
    FrameworkTestVessel::SetSetup([this](FrameworkTestVessel& v) {
        auto& d = v.director();
        d.AddSubsystem(std::make_unique<Recorder>(&d, "A", &calls_));
        d.AddSubsystem(std::make_unique<Recorder>(&d, "B", &calls_));
    });
    ASSERT_TRUE(t_.load(fwtest::Scenario({})));
    t_.step();
    auto* v = fwtest::Vessel(t_);
    auto* a = dynamic_cast<TestSubsystem*>(v->director().FindSubsystem("A"));
    EXPECT_EQ(a->GetVessel(), v);
    EXPECT_EQ(a->GetBundleManager(), v->GetBundleManager());
    EXPECT_EQ(v->director().GetBundleManager(), v->GetBundleManager());

    // Reduces the calls to subsystem and hook, dropping times and direct repeats: "A OnPreStep
    // 0.000000 0.020000" becomes "A OnPreStep".
    std::vector<std::string> order;
    for (const auto& call : calls_) {
        // Relies on names of one letter, so the hook starts at index 2. Without a further blank,
        // as in "A Realize", find returns npos and substr takes the rest of the string.
        const std::string hook = call.substr(2, call.find(' ', 2) - 2);
        if (order.empty() || order.back() != call.substr(0, 2) + hook)
            order.push_back(call.substr(0, 2) + hook);
    }
    // Class caps and Realize come once, before the first step. The host's step has to fit into one
    // sub-step, since a second one would repeat the three sub-step pairs.
    const std::vector<std::string> expected = {
        "A OnSetClassCaps", "B OnSetClassCaps", "A Realize",       "B Realize",
        "A OnPreStep",      "B OnPreStep",      "A OnSubPreStep",  "B OnSubPreStep",
        "A OnSubPropagate", "B OnSubPropagate", "A OnSubPostStep", "B OnSubPostStep",
        "A OnPropagate",    "B OnPropagate",    "A OnPostStep",    "B OnPostStep",
    };
    EXPECT_EQ(order, expected);
}
