/*
 * Checks the host's simulated clock, time warp, random generator, debug string, log and
 * floating-point trap, mostly through the oapi calls that a vessel module makes. Those calls take
 * no host argument, so each test first builds a TestHost for them to act on, and tests that need
 * two hosts end the first one's scope before building the second. Tests that fly a vessel add its
 * class, load a scenario naming it, step frames, and then read the clock, the log or the fault
 * count kept by the vessel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "test_support.h"
#include "test_vessel.h"

using orvex::testing::addTestVesselClass;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;
using orvex::testing::TestHostOptions;

namespace {
// The cast is unchecked, so the name must belong to a loaded vessel of the TestVessel class.
TestVesselInterface* testVessel(const char* name) {
    return static_cast<TestVesselInterface*>(oapiGetVesselInterface(oapiGetVesselByName(name)));
}
}  // namespace

TEST(Time, SimulationTimeIsCountedInTicksNotSummed) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    for (int i = 0; i < 5000; ++i) t.step();
    EXPECT_EQ(oapiGetSimTime(), 100.0);  // 5000 additions of 0.02 would drift
    // Compared with the difference of the two times, not with 0.02, because the subtraction rounds
    // and the step must match it to the last bit.
    EXPECT_EQ(oapiGetSimStep(), oapiGetSimTime() - 99.98);
    EXPECT_EQ(oapiGetSimMJD(), 51544.5 + 100.0 / 86400.0);
    EXPECT_EQ(testVessel("A")->TimeFaults(), 0);
}

TEST(Time, StepEqualsTheDifferenceOfSuccessiveTimesAcrossWarpChanges) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
    // With 0.02 s frames these give steps from 0.002 s (warp 0.1) to 2 s (warp 100), so the clock
    // has moved on by 463.2 s after the loop.
    const double warps[] = {1.0, 10.0, 0.1, 3.7, 100.0, 1.0};
    for (double w : warps) {
        oapiSetTimeAcceleration(w);
        EXPECT_EQ(oapiGetTimeAcceleration(), w);
        for (int i = 0; i < 200; ++i) t.step();
    }
    EXPECT_EQ(testVessel("A")->TimeFaults(), 0);
    EXPECT_EQ(testVessel("B")->TimeFaults(), 0);
    oapiSetTimeAcceleration(10.0);
    const double before = oapiGetSimTime();
    t.step();
    // A tolerance is needed here because subtracting two times near 463 s leaves a rounding error
    // in the 0.2 s.
    EXPECT_NEAR(oapiGetSimTime() - before, 0.2, 1e-12);
}

TEST(Time, ImpossibleTimeAccelerationIsRefused) {
    TestHost t;
    for (double w : {0.0, -2.0, std::nan(""), 1e9}) {
        oapiSetTimeAcceleration(w);
        EXPECT_EQ(oapiGetTimeAcceleration(), 1.0);
    }
    // One line for each refused value.
    EXPECT_EQ(t.logCount("Time acceleration"), 4);
}

TEST(Time, FrameLengthComesFromTheOptions) {
    TestHostOptions o;
    o.frameLength_s = 0.01;
    TestHost t(o);
    EXPECT_EQ(oapiGetSimStep(), 0.01);  // before the first frame: the nominal length
    t.step(3);
    EXPECT_EQ(oapiGetSimTime(), 0.03);
    EXPECT_EQ(t.host().frames(), 3u);
}

TEST(Time, PreAndPostStepOfAFrameSeeTheSameTime) {
    TestHost t;
    // Frame logging is not switched off here, since the checks below read the lines it writes.
    addTestVesselClass(t);
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    t.step(2);
    EXPECT_TRUE(t.logContains("TV A: clbkPreStep simt=0.040000"));
    EXPECT_TRUE(t.logContains("TV A: clbkPostStep simt=0.040000"));
    EXPECT_EQ(testVessel("A")->TimeFaults(), 0);
}

TEST(Time, RandomNumbersAreUniformAndRepeatableFromTheSeed) {
    std::vector<double> first;
    {
        TestHost t;
        // Started at the opposite ends of the range so that the first draws replace both.
        double lo = 1, hi = 0;
        for (int i = 0; i < 1000; ++i) {
            const double r = oapiRand();
            ASSERT_GE(r, 0.0);
            ASSERT_LE(r, 1.0);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
            if (i < 5) first.push_back(r);
        }
        EXPECT_LT(lo, 0.05);
        EXPECT_GT(hi, 0.95);
    }
    TestHost t2;
    for (double r : first) EXPECT_EQ(oapiRand(), r);
}

// Regression: a loaded run started the generator over from its seed, so the numbers it drew (engine
// jitter, noise) were not those the unbroken run drew next.
TEST(Time, RandomSequenceRestartedByASaveAndALoad) {
    std::string saved;
    std::vector<double> next;
    {
        TestHost t;
        // The arguments are the seed and the number of draws already made, the same pair the
        // RANDOM line holds.
        t.host().setRandomState(7, 0);  // a run started with its own seed
        addTestVesselClass(t);
        ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
        EXPECT_EQ(t.save().find("RANDOM"), std::string::npos);  // nothing drawn: the text stays
        for (int i = 0; i < 5; ++i) oapiRand();
        saved = t.save();
        // These are draws six to eight of seed 7, made after the save, so the loaded run must
        // produce them next.
        for (int i = 0; i < 3; ++i) next.push_back(oapiRand());
    }
    EXPECT_NE(saved.find("  RANDOM 7 5\n"), std::string::npos) << saved;
    TestHost t2;  // seed 1 of its own: the scenario's generator wins
    addTestVesselClass(t2);
    ASSERT_TRUE(t2.load(saved));
    // Saved before anything is drawn, because a draw would raise the count in the text.
    EXPECT_EQ(t2.save(), saved);
    for (double r : next) EXPECT_EQ(oapiRand(), r);
}

TEST(Time, BadRandomLinesFailTheLoadAndKeepTheHostsGenerator) {
    double first = 0;
    {
        TestHost fresh;
        first = oapiRand();
    }
    // Covers a missing, non-numeric, negative, surplus and fractional value, then a seed and a
    // count each one past its limit.
    for (const char* value : {"7", "7 x", "-1 5", "7 -5", "7 5 9", "1.5 2", "4294967296 1", "1 1000000001"}) {
        SCOPED_TRACE(value);
        TestHost t;
        EXPECT_FALSE(t.load(std::string("BEGIN_ENVIRONMENT\n  RANDOM ") + value + "\nEND_ENVIRONMENT\n"));
        EXPECT_TRUE(t.logContains("RANDOM needs a seed 0..4294967295 and a count of draws 0..1000000000"));
        // Equal to a fresh host's first draw, so the refused line neither reseeded the generator
        // nor used up a draw.
        EXPECT_EQ(oapiRand(), first);
    }
}

TEST(DebugString, KeepsTheLastWriterText) {
    TestHost t;
    std::snprintf(oapiDebugString(), 256, "first %d", 1);
    std::snprintf(oapiDebugString(), 256, "second");
    EXPECT_STREQ(oapiDebugString(), "second");
    EXPECT_STREQ(t.host().debugString(), "second");
}

TEST(Log, LinesGoToTheRunLogAndTheInMemoryList) {
    TestHost t;
    oapiWriteLog("(Test) plain line");
    oapiWriteLogV("(Test) formatted %d %s", 7, "x");
    EXPECT_TRUE(t.logContains("(Test) plain line"));
    EXPECT_TRUE(t.logContains("(Test) formatted 7 x"));
    // Compares the whole file, so an extra line or a missing newline fails too.
    EXPECT_EQ(t.readFile("orvex.log"), "(Test) plain line\n(Test) formatted 7 x\n");
}

namespace {
// Volatile keeps the compiler from working out 0/0 in advance; the division has to run inside the
// frame to raise the trap.
volatile double g_zero = 0.0;
struct NaNMaker : VESSEL2 {
    using VESSEL2::VESSEL2;
    void clbkPreStep(double, double, double) override { std::printf("%f\n", g_zero / g_zero); }
};
}  // namespace

TEST(TimeDeathTest, FloatingPointTrapsStopAtTheFirstNaN) {
    auto run = [](bool trap) {
        orvex::testing::TestHostOptions o;
        o.trapFloatingPoint = trap;
        TestHost t(o);
        t.host().registerLinkedModule(
            "NaN", {nullptr, nullptr, [](OBJHANDLE h, int fm) -> VESSEL* { return new NaNMaker(h, fm); },
                    [](VESSEL* v) { delete v; }});
        t.addClass("NaNVessel", "Module = NaN\n");
        t.load(scenarioWith({{"N", "NaNVessel"}}));
        t.step();
    };
    // The untrapped run must survive first, which shows that the trap alone ends the second one.
    // EXPECT_DEATH runs that one in a child process.
    run(false);
    EXPECT_DEATH(run(true), "");
}
