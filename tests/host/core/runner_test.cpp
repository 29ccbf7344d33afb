/*
 * Checks the command-line runner in two halves: parseArguments, which turns words into RunOptions
 * or an error text, and run, which takes such options, simulates a scenario and returns an exit
 * code. The run tests write their scenarios and scripts into a directory of their own, then judge
 * a run by its code, the text on its two streams and the files in its output directory. Between
 * them they cover what sets a run's length, which failures let it go on to its end, and when a
 * save is still written.
 */
#include "runner/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "testing/test_host.h"

namespace fs = std::filesystem;
using namespace orvex::runner;

TEST(RunnerArguments, AFullCommandLineIsTaken) {
    std::string error;
    bool help = false;
    // The words start at the command; the program's own name is not among them.
    auto o = parseArguments({"run",           "Scenarios/Orvex/Default.scn",
                             "--for",         "12.5",
                             "--dt",          "0.01",
                             "--save",        "s.scn",
                             "--out",         "/tmp/o",
                             "--script",      "a.lua",
                             "--trace",       "t.csv",
                             "--trace-every", "0.5",
                             "--snapshot",    "3:vc:100:vc.png",
                             "--warp",        "2",
                             "--quiet"},
                            error, help);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scenario, "Scenarios/Orvex/Default.scn");
    EXPECT_EQ(*o->forSeconds, 12.5);
    EXPECT_EQ(o->dt, 0.01);
    EXPECT_EQ(o->saveFile, "s.scn");
    EXPECT_EQ(o->outDir, "/tmp/o");
    EXPECT_EQ(o->scriptFile, "a.lua");
    EXPECT_EQ(o->traceFile, "t.csv");
    EXPECT_EQ(o->traceEvery, 0.5);
    ASSERT_EQ(o->snapshots.size(), 1u);
    EXPECT_EQ(o->snapshots[0].simt, 3.0);
    // The snapshot value has a colon inside its middle part: "3:vc:100:vc.png" gives time 3,
    // "vc:100" and file "vc.png". The time ends at the first colon and the file name begins after
    // the last.
    EXPECT_EQ(o->snapshots[0].what, "vc:100");
    EXPECT_EQ(o->snapshots[0].file, "vc.png");
    EXPECT_EQ(o->warp, 2.0);
    EXPECT_TRUE(o->quiet);
}

TEST(RunnerArguments, BadUsageIsRefusedWithAReason) {
    // Each message is searched for as a part of the error, so the runner may add words around it.
    // The number cases stand for different refusals: no number at all, a value that is not
    // positive, and one above the option's upper limit.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no command given"},
        {{"fly", "x.scn"}, "unknown command \"fly\""},
        {{"run"}, "run needs a scenario"},
        {{"run", "x.scn", "--for"}, "--for needs a value"},
        {{"run", "x.scn", "--for", "soon"}, "--for needs a number"},
        {{"run", "x.scn", "--for", "1e300"}, "--for must be at most 1e9 s"},
        {{"run", "x.scn", "--dt", "0"}, "--dt needs a positive number"},
        {{"run", "x.scn", "--dt", "20"}, "--dt must be at most 10 s"},
        {{"run", "x.scn", "--snapshot", "5:vc"}, "--snapshot needs T:WHAT:FILE"},
        {{"run", "x.scn", "--fast"}, "unknown option \"--fast\""},
        {{"run", "x.scn", "y.scn"}, "more than one scenario"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        bool help = false;
        EXPECT_FALSE(parseArguments(args, error, help));
        // Bad usage must leave the help flag down, since parseArguments returns nothing in both
        // cases and the flag is what tells them apart.
        EXPECT_FALSE(help);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    bool help = false;
    // Asking for help yields no options even though the rest of the line is valid; a caller has to
    // look at the flag before treating the empty result as an error.
    EXPECT_FALSE(parseArguments({"run", "x.scn", "--help"}, error, help));
    EXPECT_TRUE(help);
    EXPECT_NE(std::string(usageText()).find("Exit codes"), std::string::npos);
}

// Gives a test its own directory with the output folder "out" inside it. Scenarios and scripts are
// written beside "out", so what appears in "out" beyond the class configurations comes from the
// run.
class RunnerRun : public ::testing::Test {
  protected:
    RunnerRun() {
        // The test's name is part of the path as well as the process id, so tests running in one
        // process or in several do not share files.
        dir_ = fs::temp_directory_path() / ("orvex-runner-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "out" / "Config" / "Vessels");
        // The class file lies under the output directory, where a run given that directory as
        // outDir finds the class "Crate" that the scenarios name.
        std::ofstream(dir_ / "out" / "Config" / "Vessels" / "Crate.cfg") << "Mass = 10\n";
    }
    ~RunnerRun() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    // Leaves the run's length open: a test sets forSeconds, gives a script that ends, or expects
    // the run to stop by itself.
    RunOptions options(const std::string& scenario) {
        RunOptions o;
        o.scenario = scenario;
        o.outDir = (dir_ / "out").string();
        o.quiet = true;
        return o;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
    // These streams gather text for the whole test, so a test that runs more than once uses new
    // streams for the later runs; otherwise a message from the first could satisfy a check on the
    // second.
    std::ostringstream out_, err_;
};

TEST_F(RunnerRun, PlainScenarioRunsTracesAndSaves) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    o.forSeconds = 2.0;
    o.traceFile = "trace.csv";
    o.traceEvery = 0.5;
    EXPECT_EQ(run(o, out_, err_, false), kOk) << err_.str();
    // With dt left at its default, 2 s in 100 frames makes a frame 0.02 s; the frame counts in the
    // later tests rest on the same step.
    EXPECT_NE(out_.str().find("simulated  2.00 s in 100 frames"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Box              Crate"), std::string::npos) << out_.str();
    // No save name was given, so the scenario is saved as "saved.scn" in the output directory.
    EXPECT_NE(read(dir_ / "out" / "saved.scn").find("Box:Crate\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "orvex.log"));
    const std::string trace = read(dir_ / "out" / "trace.csv");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6);  // header + t = 0, 0.5, 1, 1.5, 2
}

TEST_F(RunnerRun, ScenarioThatCannotLoadExitsWithItsCode) {
    EXPECT_EQ(run(options((dir_ / "missing.scn").string()), out_, err_, false), kScenarioFailed);
    EXPECT_NE(err_.str().find("cannot be loaded"), std::string::npos);
    EXPECT_NE(err_.str().find("Cannot read scenario"), std::string::npos);

    std::ostringstream out2, err2;
    const std::string bad = write("bad.scn", orvex::testing::scenarioWith({{"X", "NoSuchClass"}}));
    EXPECT_EQ(run(options(bad), out2, err2, false), kScenarioFailed);
    EXPECT_NE(err2.str().find("unknown vessel class"), std::string::npos) << err2.str();

    std::ostringstream out3, err3;
    // Neither the vessel's END nor END_VESSELS follows, so the text ends inside an open block.
    const std::string broken = write("broken.scn", "BEGIN_VESSELS\nBox:Crate\n");
    EXPECT_EQ(run(options(broken), out3, err3, false), kScenarioFailed);
    EXPECT_NE(err3.str().find("block not closed"), std::string::npos) << err3.str();

    std::ostringstream out4, err4;
    const std::string badState =
        write("bad-state.scn", "BEGIN_VESSELS\nBox:Crate\n  STATUS Flying Nowhere\nEND\nEND_VESSELS\n");
    EXPECT_EQ(run(options(badState), out4, err4, false), kScenarioFailed);
    EXPECT_NE(err4.str().find("bad STATUS line"), std::string::npos) << err4.str();
}

TEST_F(RunnerRun, ScriptDecidesTheLengthUnlessForIsGiven) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    // The script waits 0.4 s and ends. With no forSeconds the run ends with it, at 0.40 s.
    o.scriptFile = write("s.lua", "wait(0.4) log('script done at ' .. simt())");
    EXPECT_EQ(run(o, out_, err_, false), kOk) << err_.str();
    EXPECT_NE(out_.str().find("simulated  0.40 s"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("script done at 0.4"), std::string::npos);

    std::ostringstream out2, err2;
    // The options still hold the script. It is done at 0.4 s as before, but the run now goes on to
    // 1.00 s.
    o.forSeconds = 1.0;
    EXPECT_EQ(run(o, out2, err2, false), kOk);
    EXPECT_NE(out2.str().find("simulated  1.00 s"), std::string::npos) << out2.str();
}

TEST_F(RunnerRun, FailingScriptExitsWithRunFailed) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    o.scriptFile = write("s.lua", "wait(0.1) error('stop here')");
    EXPECT_EQ(run(o, out_, err_, false), kRunFailed);
    EXPECT_NE(err_.str().find("stop here"), std::string::npos) << err_.str();
    // A script's error fails the run but does not spoil the vessels' state, so the save is still
    // written; compare the lost vessel state in the last test, where it is not.
    EXPECT_TRUE(fs::exists(dir_ / "out" / "saved.scn"));
}

TEST_F(RunnerRun, SavedScenarioGoesWhereTheUserSaysAndLoadsAgain) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    o.forSeconds = 0.5;
    // An absolute path is used as it stands, and its folder "elsewhere" does not exist yet, so the
    // run has to create it. The relative "again.scn" below lands in the output directory instead.
    o.saveFile = (dir_ / "elsewhere" / "resume.scn").string();
    ASSERT_EQ(run(o, out_, err_, false), kOk) << err_.str();
    ASSERT_TRUE(fs::exists(o.saveFile));
    std::ostringstream out2, err2;
    RunOptions again = options(o.saveFile);
    again.forSeconds = 0.5;
    again.saveFile = "again.scn";
    EXPECT_EQ(run(again, out2, err2, false), kOk) << err2.str();
    EXPECT_TRUE(fs::exists(dir_ / "out" / "again.scn"));
}

TEST_F(RunnerRun, SnapshotThatCannotBeWrittenFailsTheRunThatGoesOnToItsEnd) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    o.forSeconds = 0.2;
    // Due at 0.1 s in a run of 0.2 s, so the simulated time in the summary shows that the failure
    // did not cut the run short.
    o.snapshots.push_back(Snapshot{0.1, "vc:999", "shots/none.png"});
    EXPECT_EQ(run(o, out_, err_, false), kRunFailed) << err_.str();
    EXPECT_NE(out_.str().find("simulated  0.20 s"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("snapshots  0 of 1 written"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("(orvex) Snapshot vc:999 at 0.1"), std::string::npos) << out_.str();
    EXPECT_NE(err_.str().find("1 snapshot(s) could not be written"), std::string::npos) << err_.str();
    EXPECT_TRUE(fs::exists(dir_ / "out" / "saved.scn"));

    // A script's snapshot that cannot be written fails the run the same way.
    std::ostringstream out2, err2;
    RunOptions scripted = options(o.scenario);
    // The script gets false back rather than an error and ends normally, so the exit code here
    // comes from the failed snapshot and not from the script.
    scripted.scriptFile = write("s.lua", "log('shot=' .. tostring(snapshot('hud', '../outside.png')))");
    EXPECT_EQ(run(scripted, out2, err2, false), kRunFailed) << err2.str();
    EXPECT_NE(out2.str().find("shot=false"), std::string::npos) << out2.str();
    EXPECT_NE(err2.str().find("1 snapshot(s) could not be written"), std::string::npos) << err2.str();
}

TEST_F(RunnerRun, ScriptsThatKeepWaitingForNoTimeStillReachTheEndOfFor) {
    const std::string scenario = write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}}));
    // Waits for zero, negative, already reached or NaN times must still hand control back to the
    // simulation; a loop resumed within the same frame would keep time from advancing. The last
    // script is the opposite case, a wait far beyond the end of the run, which must not hold the
    // run open or fail it.
    const char* const scripts[] = {
        "while true do wait(0) end",       "while true do wait(-1) end",
        "while true do wait_until(0) end", "while true do wait_until(simt()) end",
        "while true do wait(0 / 0) end",   "wait(1e300)",
    };
    for (const char* script : scripts) {
        std::ostringstream out, err;
        RunOptions o = options(scenario);
        o.scriptFile = write("s.lua", script);
        o.forSeconds = 0.1;
        EXPECT_EQ(run(o, out, err, false), kOk) << script << ": " << err.str();
        // 0.1 s at 0.02 s a frame is 5 frames, so the waits neither add frames nor lose any.
        EXPECT_NE(out.str().find("simulated  0.10 s in 5 frames"), std::string::npos)
            << script << ": " << out.str();
    }
}

TEST_F(RunnerRun, ScriptThatNeverWaitsEndsTheRunWithTheScriptFailureCode) {
    RunOptions o = options(write("a.scn", orvex::testing::scenarioWith({{"Box", "Crate"}})));
    // The endless loop stands on the second line, which is the line the error must name. No
    // forSeconds is set, so it is the instruction limit that ends this run.
    o.scriptFile = write("s.lua", "log('looping')\nwhile true do end\n");
    EXPECT_EQ(run(o, out_, err_, false), kRunFailed) << err_.str();
    EXPECT_NE(err_.str().find("s.lua:2: stopped after 100000000 instructions without a wait"),
              std::string::npos)
        << err_.str();
    // What the script logged before it was stopped still reaches the output.
    EXPECT_NE(out_.str().find("(Script) "), std::string::npos) << out_.str();
}

// Regression: a run whose vessel state turned into NaN went on, exited 0 and wrote a save the host
// then refused to load.
TEST_F(RunnerRun, VesselStateLostMidRunStopsTheRunWithAFailureAndNoSave) {
    std::ofstream(dir_ / "out" / "Config" / "Vessels" / "TestVessel.cfg")
        << "Module = OrvexTestModule\nLogFrames = FALSE\n";
    // The vessel T loses its state at 0.5 s, while Box is a plain vessel with nothing wrong.
    RunOptions o = options(write("a.scn",
                                 "BEGIN_VESSELS\nT:TestVessel\n  LOSE_STATE_AT 0.5\nEND\n"
                                 "Box:Crate\nEND\nEND_VESSELS\n"));
    o.forSeconds = 3.0;
    EXPECT_EQ(run(o, out_, err_, false), kRunFailed) << err_.str();
    const std::string line =
        "(Host) Vessel \"T\": state record with a non-finite value refused; the run stops";
    EXPECT_NE(err_.str().find("orvex: the run stopped at 0.5 s: " + line), std::string::npos) << err_.str();
    // 0.5 s at 0.02 s a frame is 25 frames: the run stops there, well short of the 3 s asked for.
    EXPECT_NE(out_.str().find("simulated  0.50 s in 25 frames"), std::string::npos) << out_.str();
    EXPECT_FALSE(fs::exists(dir_ / "out" / "saved.scn"));
    const std::string log = read(dir_ / "out" / "orvex.log");
    std::size_t count = 0;
    // Counts the quoted name, moving on one character past each find. A refusal repeated frame
    // after frame, or a second message naming the vessel, would raise the count above one.
    for (std::size_t at = log.find("\"T\""); at != std::string::npos; at = log.find("\"T\"", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log;  // one line names the vessel
    EXPECT_NE(log.find("(Host) Save refused: the run has failed"), std::string::npos) << log;
}
