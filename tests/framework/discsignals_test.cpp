#include "discsignals/discsignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/test_host.h"

using discsignals::DiscDemultiplex16;
using discsignals::DiscInPort;
using discsignals::DiscOutPort;
using discsignals::DiscreteBundle;
using discsignals::DiscreteBundleManager;

namespace {

class DiscreteSignals : public ::testing::Test {
  protected:
    orvex::testing::TestHost host_;
    DiscreteBundleManager manager_;
};

}  // namespace

TEST_F(DiscreteSignals, CreateBundleFindsAnExistingNameWhateverItsLineCount) {
    DiscreteBundle* x = manager_.CreateBundle("X", 16);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(manager_.CreateBundle("X", 16), x);
    EXPECT_EQ(manager_.CreateBundle("X", 4), x);
    EXPECT_EQ(x->CountLines(), 16);
    // Names compare exactly.
    DiscreteBundle* lower = manager_.CreateBundle("x", 4);
    EXPECT_NE(lower, x);
    EXPECT_EQ(manager_.CountBundles(), 2u);
    EXPECT_TRUE(manager_.ExistsBundle("x"));
    EXPECT_FALSE(manager_.ExistsBundle("X "));
    EXPECT_EQ(manager_.FindBundle("x"), lower);
    EXPECT_EQ(manager_.FindBundle(std::string("Y")), nullptr);
    EXPECT_EQ(manager_.FindBundle(0u), x);
    EXPECT_EQ(manager_.FindBundle(1u), lower);
}

TEST_F(DiscreteSignals, FindBundleByIndexBeyondTheCountIsRefused) {
    manager_.CreateBundle("A", 16);
    EXPECT_EQ(manager_.FindBundle(manager_.CountBundles()), nullptr);
    EXPECT_EQ(manager_.FindBundle(1000u), nullptr);
    EXPECT_EQ(host_.logCount("(DiscreteBundleManager::FindBundle) Uncaught exception."), 2);
}

TEST_F(DiscreteSignals, LinesOutsideTheBundleReadZeroAndIgnoreWrites) {
    DiscreteBundle* b = manager_.CreateBundle("FOUR", 4);
    b->SetVoltage(3, 2.5f);
    b->SetVoltage(4, 5.0f);
    b->SetVoltage(-1, 5.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(3), 2.5f);
    EXPECT_FLOAT_EQ(b->GetVoltage(4), 0.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(-1), 0.0f);

    // A port beyond the count behaves the same.
    DiscOutPort out;
    DiscInPort in;
    out.Connect(b, 7);
    in.Connect(b, 7);
    out.SetLine();
    EXPECT_FLOAT_EQ(in.GetVoltage(), 0.0f);
    EXPECT_FALSE(in.IsSet());
}

TEST_F(DiscreteSignals, TooManyLinesAreCutToSixteen) {
    DiscreteBundle* b = manager_.CreateBundle("BIG", 20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->CountLines(), 16);
    EXPECT_TRUE(host_.logContains("ERROR: too many lines in bundle"));
    b->SetVoltage(15, 1.0f);
    b->SetVoltage(16, 1.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(15), 1.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(16), 0.0f);
}

TEST_F(DiscreteSignals, SetThresholdIsStrict) {
    DiscreteBundle* b = manager_.CreateBundle("T", 16);
    DiscInPort in;
    in.Connect(b, 0);
    struct Case {
        float volts;
        bool set;
        bool above2;
    };
    const std::vector<Case> cases = {{4.7f, false, true},  {4.71f, true, true},  {5.0f, true, true},
                                     {2.0f, false, false}, {2.01f, false, true}, {-5.0f, false, false}};
    for (const auto& c : cases) {
        b->SetVoltage(0, c.volts);
        EXPECT_EQ(in.IsSet(), c.set) << c.volts;
        EXPECT_EQ(in.IsAbove(2.0f), c.above2) << c.volts;
        EXPECT_FLOAT_EQ(in.GetVoltage(), c.volts);
    }
}

TEST_F(DiscreteSignals, UnconnectedPortsReadZeroAndDropWrites) {
    DiscInPort in;
    DiscOutPort out;
    EXPECT_FLOAT_EQ(in.GetVoltage(), 0.0f);
    EXPECT_FALSE(in.IsSet());
    EXPECT_FALSE(in.IsAbove(-1.0f));
    out.SetLine();
    out.SetVoltage(3.0f);
    out.ResetLine();
    // Connecting to a null bundle (a failed CreateBundle) leaves a port unconnected.
    EXPECT_TRUE(in.Connect(nullptr, 0));
    EXPECT_FALSE(in.IsConnected());
}

TEST_F(DiscreteSignals, AWriteIsSeenAtOnceAndTheLaterWriterWins) {
    DiscreteBundle* b = manager_.CreateBundle("SHARED", 16);
    DiscOutPort first, second;
    DiscInPort reader;
    first.Connect(b, 5);
    second.Connect(b, 5);
    reader.Connect(b, 5);
    first.SetLine();
    EXPECT_TRUE(reader.IsSet());
    second.ResetLine();
    EXPECT_FALSE(reader.IsSet());
    second.SetVoltage(3.3f);
    EXPECT_FLOAT_EQ(reader.GetVoltage(), 3.3f);
    // Reconnecting moves the port to another line.
    reader.Connect(b, 6);
    EXPECT_FLOAT_EQ(reader.GetVoltage(), 0.0f);
}

TEST_F(DiscreteSignals, DemultiplexerPacksInputKIntoBitK) {
    DiscreteBundle* b = manager_.CreateBundle("WORD", 16);
    DiscDemultiplex16 demux;
    for (unsigned short k = 0; k < 16; ++k) demux.in[k].Connect(b, k);
    b->SetVoltage(0, 5.0f);
    b->SetVoltage(15, 5.0f);
    b->SetVoltage(7, 4.7f);  // not set
    demux.Propagate(0, 0.02, 51544.5);
    EXPECT_EQ(demux.word, 0x8001);
    b->SetVoltage(0, 0.0f);
    b->SetVoltage(3, 5.0f);
    demux.Propagate(0, 0.02, 51544.5);
    EXPECT_EQ(demux.word, 0x8008);
    // Unconnected inputs count as 0.
    DiscDemultiplex16 idle;
    idle.Propagate(0, 0.02, 51544.5);
    EXPECT_EQ(idle.word, 0);
}

TEST_F(DiscreteSignals, DumpListsEveryBundleWithItsPositionNameAndLineCount) {
    manager_.CreateBundle("A", 16);
    manager_.CreateBundle("B", 4);
    const std::size_t mark = host_.log().size();
    manager_.DumpToLog();
    const std::vector<std::string> expected = {"(DiscreteBundleManager) Bundle dump:", "1\t:\tA\t:\t16",
                                               "2\t:\tB\t:\t4"};
    EXPECT_EQ(host_.logSince(mark), expected);
}

TEST_F(DiscreteSignals, ManagerDeletesItsBundlesInCreationOrder) {
    {
        DiscreteBundleManager m;
        m.CreateBundle("FIRST", 3);
        m.CreateBundle("SECOND", 16);
    }
    const auto& log = host_.log();
    const auto first =
        std::find(log.begin(), log.end(), "(DiscreteBundle::~DiscreteBundle) destructor called for FIRST:3");
    const auto second = std::find(log.begin(), log.end(),
                                  "(DiscreteBundle::~DiscreteBundle) destructor called for SECOND:16");
    ASSERT_NE(first, log.end());
    ASSERT_NE(second, log.end());
    EXPECT_LT(first, second);
}

TEST_F(DiscreteSignals, LongNamesAreCutInLogLinesNotOverrun) {
    const std::string name(1000, 'N');
    {
        DiscreteBundleManager m;
        ASSERT_NE(m.CreateBundle(name, 2), nullptr);
        EXPECT_TRUE(m.ExistsBundle(name));
    }
    const std::string prefix = "(DiscreteBundle::~DiscreteBundle) destructor called for NNN";
    for (const auto& line : host_.log()) {
        if (line.rfind(prefix, 0) == 0) {
            EXPECT_EQ(line.size(), 399u);
        }
    }
}
