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
    EXPECT_EQ(oapiGetSimStep(), oapiGetSimTime() - 99.98);
    EXPECT_EQ(oapiGetSimMJD(), 51544.5 + 100.0 / 86400.0);
    EXPECT_EQ(testVessel("A")->TimeFaults(), 0);
}

TEST(Time, StepEqualsTheDifferenceOfSuccessiveTimesAcrossWarpChanges) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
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
    EXPECT_NEAR(oapiGetSimTime() - before, 0.2, 1e-12);
}

TEST(Time, ImpossibleTimeAccelerationIsRefused) {
    TestHost t;
    for (double w : {0.0, -2.0, std::nan(""), 1e9}) {
        oapiSetTimeAcceleration(w);
        EXPECT_EQ(oapiGetTimeAcceleration(), 1.0);
    }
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
    EXPECT_EQ(t.readFile("orvex.log"), "(Test) plain line\n(Test) formatted 7 x\n");
}

namespace {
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
    run(false);
    EXPECT_DEATH(run(true), "");
}
