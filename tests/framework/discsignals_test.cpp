/*
 * Tests named bundles of signal lines, the ports that write and read them, and the bounded text
 * used for log lines. A manager creates and owns the bundles; an output port stores a voltage in
 * its line, and an input port on the same line reads it straight away. Bundles keep track of the
 * ports on their lines, so ports can be counted, can move to another line, and lose their
 * connection when the manager deletes the bundle. Conflicting line counts and ports beyond a count
 * are logged and also kept for the manager's audit. The test host records the log, which many
 * tests read back.
 */
#include "discsignals/discsignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "discsignals/BoundedText.h"
#include "testing/test_host.h"

using discsignals::BundleSpec;
using discsignals::DiscDemultiplex16;
using discsignals::DiscInPort;
using discsignals::DiscOutPort;
using discsignals::DiscreteBundle;
using discsignals::DiscreteBundleManager;
using discsignals::PortDirection;
using discsignals::PortDirectionName;
using discsignals::WiringAudit;

namespace {

class DiscreteSignals : public ::testing::Test {
  protected:
    // host_ has to come before manager_: members are destroyed in reverse order, and deleting the
    // bundles still writes log lines for the host to record.
    orvex::testing::TestHost host_;
    DiscreteBundleManager manager_;
};

}  // namespace

TEST_F(DiscreteSignals, CreateBundleFindsAnExistingNameWhateverItsLineCount) {
    DiscreteBundle* x = manager_.CreateBundle("X", 16);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(manager_.CreateBundle("X", 16), x);
    // The count of an existing bundle does not change, so ports already connected to its higher
    // lines keep them.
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
    // Indexes follow the order of creation and start at 0.
    EXPECT_EQ(manager_.FindBundle(0u), x);
    EXPECT_EQ(manager_.FindBundle(1u), lower);
}

TEST_F(DiscreteSignals, FindBundleByIndexBeyondTheCountIsRefused) {
    manager_.CreateBundle("A", 16);
    // With one bundle the count is 1, and index 1 is already one too far. Each refused lookup logs
    // its own line, hence two below.
    EXPECT_EQ(manager_.FindBundle(manager_.CountBundles()), nullptr);
    EXPECT_EQ(manager_.FindBundle(1000u), nullptr);
    EXPECT_EQ(host_.logCount("(DiscreteBundleManager::FindBundle) Uncaught exception."), 2);
}

TEST_F(DiscreteSignals, LinesOutsideTheBundleReadZeroAndIgnoreWrites) {
    DiscreteBundle* b = manager_.CreateBundle("FOUR", 4);
    // The four lines are numbered 0 to 3, so 3 is the last that stores a value and 4 the first
    // that does not.
    b->SetVoltage(3, 2.5f);
    b->SetVoltage(4, 5.0f);
    b->SetVoltage(-1, 5.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(3), 2.5f);
    EXPECT_FLOAT_EQ(b->GetVoltage(4), 0.0f);
    EXPECT_FLOAT_EQ(b->GetVoltage(-1), 0.0f);

    // A port beyond the count is refused: it stays unconnected and says so.
    DiscOutPort out;
    DiscInPort in;
    EXPECT_FALSE(out.Connect(b, 7));
    EXPECT_FALSE(in.Connect(b, 7));
    EXPECT_FALSE(out.IsConnected());
    EXPECT_FALSE(in.IsConnected());
    // Neither port got a line, so this write is dropped and the input goes on reading 0.
    out.SetLine();
    EXPECT_FLOAT_EQ(in.GetVoltage(), 0.0f);
    EXPECT_FALSE(in.IsSet());
    EXPECT_TRUE(host_.logContains(
        "(DiscretePort::Connect) FOUR has 4 lines, no line 7 for an output; not connected"));
    EXPECT_TRUE(
        host_.logContains("(DiscretePort::Connect) FOUR has 4 lines, no line 7 for an input; not connected"));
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
    // Set means strictly above 4.7 V: 4.7 is not set, 4.71 is. IsAbove is strict as well, so 2.0
    // is not above 2.0 but 2.01 is.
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
    // The port reads 0 V, which is above −1 V, yet the answer is false: without a connection no
    // limit counts as exceeded.
    EXPECT_FALSE(in.IsAbove(-1.0f));
    out.SetLine();
    out.SetVoltage(3.0f);
    out.ResetLine();
    // Connecting to a null bundle (a failed CreateBundle) leaves a port unconnected, and says so.
    EXPECT_FALSE(in.Connect(nullptr, 0));
    EXPECT_FALSE(in.IsConnected());
    EXPECT_TRUE(host_.logContains("(DiscretePort::Connect) no bundle for an input on line 0; not connected"));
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
    // A line holds one voltage and does not remember who wrote it, so the second port can reset
    // what the first one set.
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
    // The word is built anew on each call: bit 0 goes and bit 3 comes, 0x8000 + 0x0008 = 0x8008.
    // If old bits were kept, it would be 0x8009.
    demux.Propagate(0, 0.02, 51544.5);
    EXPECT_EQ(demux.word, 0x8008);
    // Unconnected inputs count as 0.
    DiscDemultiplex16 idle;
    idle.Propagate(0, 0.02, 51544.5);
    EXPECT_EQ(idle.word, 0);
}

TEST_F(DiscreteSignals, ADemultiplexerKnowsWhetherAnyInputIsConnected) {
    DiscDemultiplex16 demux;
    EXPECT_FALSE(demux.AnyInputConnected());
    {
        // This manager deletes its bundle at the end of the block, which must disconnect the input
        // of the demultiplexer that lives on.
        DiscreteBundleManager m;
        DiscreteBundle* b = m.CreateBundle("WORD", 16);
        // The last input alone counts, and a refused one does not.
        EXPECT_FALSE(demux.in[0].Connect(b, 16));
        EXPECT_FALSE(demux.AnyInputConnected());
        demux.in[15].Connect(b, 15);
        EXPECT_TRUE(demux.AnyInputConnected());
    }
    EXPECT_FALSE(demux.AnyInputConnected());
}

TEST_F(DiscreteSignals, DumpListsEveryBundleWithItsPositionNameAndLineCount) {
    manager_.CreateBundle("A", 16);
    manager_.CreateBundle("B", 4);
    // The comparison starts here, so anything logged while the bundles were created does not
    // count. The dump numbers bundles from 1, whereas FindBundle counts from 0.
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
    // Both iterators point into the same log, so the smaller one is the line written earlier.
    EXPECT_LT(first, second);
}

TEST_F(DiscreteSignals, LongNamesAreCutInLogLinesNotOverrun) {
    const std::string name(1000, 'N');
    {
        // The block ends the manager's life, so the destructor's line is in the log before the
        // search below.
        DiscreteBundleManager m;
        ASSERT_NE(m.CreateBundle(name, 2), nullptr);
        EXPECT_TRUE(m.ExistsBundle(name));
    }
    const std::string prefix = "(DiscreteBundle::~DiscreteBundle) destructor called for NNN";
    int cut = 0;
    for (const auto& line : host_.log()) {
        // With start position 0, rfind can match only at the front, which makes this a test for
        // the prefix.
        if (line.rfind(prefix, 0) == 0) {
            // The line is limited to 400 characters including the terminator, which leaves 399 of
            // text.
            EXPECT_EQ(line.size(), 399u);
            ++cut;
        }
    }
    // Without this count the test would also pass if no line had matched.
    EXPECT_EQ(cut, 1);
}

TEST_F(DiscreteSignals, ASecondCreationWithAnotherCountIsLoggedOnceAndAudited) {
    DiscreteBundle* first = manager_.CreateBundle("LOMS", 5);
    // 16 is asked for twice but logged and audited once. The two different conflicts, 16 and then
    // 3, stay in the order they arose.
    for (unsigned short asked : {5, 16, 16, 3, 5}) {
        EXPECT_EQ(manager_.CreateBundle("LOMS", asked), first) << asked;
        EXPECT_EQ(first->CountLines(), 5) << asked;
    }
    EXPECT_EQ(host_.logCount(
                  "(DiscreteBundleManager::CreateBundle) LOMS exists with 5 lines, asked for 16; keeping 5"),
              1);
    EXPECT_EQ(host_.logCount(
                  "(DiscreteBundleManager::CreateBundle) LOMS exists with 5 lines, asked for 3; keeping 5"),
              1);
    // 20 is cut to 16 before it is compared, so on a 16-line bundle it is no conflict.
    manager_.CreateBundle("BIG", 16);
    manager_.CreateBundle("BIG", 20);
    const WiringAudit audit = manager_.Audit();
    ASSERT_EQ(audit.conflicts.size(), 2u);
    EXPECT_EQ(audit.conflicts[0].bundle, "LOMS");
    EXPECT_EQ(audit.conflicts[0].existing, 5);
    EXPECT_EQ(audit.conflicts[0].asked, 16);
    EXPECT_EQ(audit.conflicts[1].asked, 3);
    EXPECT_FALSE(audit.IsSound());
}

TEST_F(DiscreteSignals, AuditCatchesAConflictingCountAndAPortBeyondTheCount) {
    DiscreteBundle* b = manager_.CreateBundle("SWITCHES", 4);
    DiscOutPort inRange, beyond;
    DiscInPort reader;
    inRange.Connect(b, 3);
    reader.Connect(b, 3);
    beyond.Connect(b, 6);
    EXPECT_TRUE(manager_.Audit().conflicts.empty());
    ASSERT_EQ(manager_.Audit().beyondCount.size(), 1u);
    manager_.CreateBundle("SWITCHES", 8);

    const WiringAudit audit = manager_.Audit();
    EXPECT_FALSE(audit.IsSound());
    ASSERT_EQ(audit.conflicts.size(), 1u);
    ASSERT_EQ(audit.beyondCount.size(), 1u);
    EXPECT_EQ(audit.beyondCount[0].bundle, "SWITCHES");
    EXPECT_EQ(audit.beyondCount[0].line, 6);
    EXPECT_EQ(audit.beyondCount[0].lines, 4);
    EXPECT_EQ(audit.beyondCount[0].direction, PortDirection::kWrite);
    EXPECT_EQ(audit.bundles, 1);
    EXPECT_EQ(audit.ports, 2);
    EXPECT_TRUE(audit.oneSided.empty());
    const std::string expected =
        "wiring: 1 bundles, 2 connected ports, 1 count conflicts, 1 ports beyond a count, 0 one-sided lines\n"
        "count conflict: SWITCHES has 4 lines, asked for 8\n"
        "beyond count: SWITCHES line 6 (4 lines), output\n";
    EXPECT_EQ(audit.Text(), expected);
}

TEST_F(DiscreteSignals, AuditNamesLinesOnlyOneSideUses) {
    // `side` is compared only where oneSided is true; in the other rows it is a filler. A line
    // with no ports at all is not reported.
    struct Case {
        int writers, readers;
        bool oneSided;
        PortDirection side;
    };
    const Case cases[] = {
        {1, 0, true, PortDirection::kWrite}, {0, 1, true, PortDirection::kRead},
        {2, 0, true, PortDirection::kWrite}, {1, 1, false, PortDirection::kRead},
        {0, 0, false, PortDirection::kRead}, {2, 3, false, PortDirection::kRead},
    };
    for (const Case& c : cases) {
        // A new manager for each case keeps the ports of earlier cases out of the audit.
        DiscreteBundleManager m;
        DiscreteBundle* b = m.CreateBundle("L", 2);
        std::vector<DiscOutPort> writers(static_cast<std::size_t>(c.writers));
        std::vector<DiscInPort> readers(static_cast<std::size_t>(c.readers));
        for (DiscOutPort& w : writers) w.Connect(b, 1);
        for (DiscInPort& r : readers) r.Connect(b, 1);
        const WiringAudit audit = m.Audit();
        // One-sided lines are reported but leave the audit sound, unlike count conflicts and ports
        // beyond a count.
        EXPECT_TRUE(audit.IsSound());
        EXPECT_EQ(audit.ports, c.writers + c.readers);
        ASSERT_EQ(audit.oneSided.size(), c.oneSided ? 1u : 0u) << c.writers << " " << c.readers;
        if (c.oneSided) {
            EXPECT_EQ(audit.oneSided[0].line, 1);
            EXPECT_STREQ(PortDirectionName(audit.oneSided[0].side), PortDirectionName(c.side))
                << c.writers << " " << c.readers;
        }
    }
}

TEST_F(DiscreteSignals, APortLeavesItsLineWhenReconnectedCopiedOrDestroyed) {
    DiscreteBundle* b = manager_.CreateBundle("P", 16);
    DiscInPort kept;
    kept.Connect(b, 2);
    {
        // This port ends with the block and must take itself off the line, so the readers go from
        // 2 back to 1.
        DiscInPort gone;
        gone.Connect(b, 2);
        EXPECT_EQ(b->CountPorts(2, PortDirection::kRead), 2);
    }
    EXPECT_EQ(b->CountPorts(2, PortDirection::kRead), 1);
    // A copy is on its original's line; in a growing vector the moved copies stay counted once.
    std::vector<DiscInPort> copies;
    // Five copies and `kept` make 6. A growing vector builds its elements in a new place and
    // destroys the old ones; if either step missed the line's count, the total would be wrong.
    for (int i = 0; i < 5; ++i) copies.push_back(kept);
    EXPECT_EQ(b->CountPorts(2, PortDirection::kRead), 6);
    b->SetVoltage(2, 5.0f);
    EXPECT_TRUE(copies.back().IsSet());
    copies.clear();
    kept.Connect(b, 3);
    EXPECT_EQ(b->CountPorts(2, PortDirection::kRead), 0);
    EXPECT_EQ(b->CountPorts(3, PortDirection::kRead), 1);
    EXPECT_EQ(b->CountPorts(3, PortDirection::kWrite), 0);
}

TEST_F(DiscreteSignals, APortReadsAndWritesOnlyTheLineItIsConnectedToNow) {
    DiscreteBundle* a = manager_.CreateBundle("A", 16);
    DiscreteBundle* b = manager_.CreateBundle("B", 4);
    a->SetVoltage(2, 5.0f);
    a->SetVoltage(3, 1.5f);
    b->SetVoltage(2, 2.5f);
    // Each case reconnects the same two ports, which were both on A line 2 before.
    struct Case {
        const char* what;
        DiscreteBundle* bundle;
        unsigned short line;
        float reads;
    };
    const Case cases[] = {{"another line", a, 3, 1.5f},
                          {"the same line of another bundle", b, 2, 2.5f},
                          {"a line beyond the count", b, 4, 0.0f},
                          {"no bundle", nullptr, 2, 0.0f}};
    for (const Case& c : cases) {
        DiscInPort in;
        DiscOutPort out;
        in.Connect(a, 2);
        out.Connect(a, 2);
        in.Connect(c.bundle, c.line);
        out.Connect(c.bundle, c.line);
        EXPECT_FLOAT_EQ(in.GetVoltage(), c.reads) << c.what;
        out.SetVoltage(4.0f);
        // 4.0 here would mean that the output still wrote to the line it had left.
        EXPECT_FLOAT_EQ(a->GetVoltage(2), 5.0f) << c.what;
        EXPECT_FLOAT_EQ(in.GetVoltage(), c.bundle != nullptr && c.line < 4 ? 4.0f : 0.0f) << c.what;
        if (c.bundle != nullptr) c.bundle->SetVoltage(c.line, c.reads);
    }
    // An assigned copy takes its original's line, and keeps it when the original moves on.
    DiscInPort original, copy;
    original.Connect(a, 3);
    copy.Connect(b, 2);
    copy = original;
    original.Connect(b, 2);
    EXPECT_FLOAT_EQ(copy.GetVoltage(), 1.5f);
    EXPECT_FLOAT_EQ(original.GetVoltage(), 2.5f);
}

TEST_F(DiscreteSignals, APortThatOutlivesItsBundleReadsZeroInsteadOfFreedLines) {
    DiscInPort in;
    DiscOutPort out;
    {
        DiscreteBundleManager m;
        DiscreteBundle* b = m.CreateBundle("SHORT_LIVED", 16);
        in.Connect(b, 0);
        out.Connect(b, 0);
        out.SetLine();
        EXPECT_TRUE(in.IsSet());
    }
    // Deleting the bundle disconnected both ports, so the write below is dropped instead of
    // reaching released memory.
    EXPECT_FALSE(in.IsConnected());
    EXPECT_FALSE(out.IsConnected());
    out.SetLine();
    EXPECT_FALSE(in.IsSet());
    EXPECT_FLOAT_EQ(in.GetVoltage(), 0.0f);
}

TEST_F(DiscreteSignals, ConnectPortsMakesEachCataloguedBundleWithItsCountAndConnectsEveryPort) {
    constexpr BundleSpec kA{"CAT_A", 3}, kB{"CAT_B", 2};
    DiscOutPort command;
    DiscInPort commandIn, indication;
    EXPECT_TRUE(
        discsignals::ConnectPorts(manager_, {{kA, 2, command}, {kA, 2, commandIn}, {kB, 1, indication}}));
    ASSERT_NE(manager_.FindBundle("CAT_A"), nullptr);
    EXPECT_EQ(manager_.FindBundle("CAT_A")->CountLines(), 3);
    EXPECT_EQ(manager_.FindBundle("CAT_B")->CountLines(), 2);
    command.SetLine();
    EXPECT_TRUE(commandIn.IsSet());
    EXPECT_TRUE(indication.IsConnected());
    // One port beyond its count: the others are connected, the call says not all were.
    DiscInPort late, beyond;
    EXPECT_FALSE(discsignals::ConnectPorts(manager_, {{kB, 2, beyond}, {kB, 0, late}}));
    EXPECT_FALSE(beyond.IsConnected());
    EXPECT_TRUE(late.IsConnected());
    EXPECT_FALSE(manager_.Audit().IsSound());
}

namespace {
// Gives the reference text: what vsnprintf writes into `limit` bytes, terminator included, so at
// most limit − 1 characters. The buffer has one zero byte more, so limit 0 still yields a proper
// empty string. The conversion to std::string stops at the first zero byte, so "%c%c" with '\0'
// and 'x' also gives an empty text.
std::string Snprintf(std::size_t limit, const char* format, ...) {
    std::vector<char> text(limit + 1, '\0');
    va_list args;
    va_start(args, format);
    if (limit > 0) std::vsnprintf(text.data(), limit, format, args);
    va_end(args);
    return text.data();
}
}  // namespace

// Log and scenario lines are written by a short path for %s, %d and %c and by vsnprintf for every other
// conversion: each gives the text snprintf gives, cut where snprintf cuts it.
TEST(BoundedText, LinesReadAsSnprintfWritesThem) {
    orvex::testing::TestHost host;
    const std::size_t before = host.log().size();
    const std::string longName(600, 'n');
    const char* const nullText = nullptr;
    struct Case {
        std::string expected;
        std::string formatted;
    };
    // Passes the same arguments to the formatter, the log writer and the reference. With limit 12,
    // for example, 11 characters remain: "at %d and %d" with 123456 and 7890 becomes "at 123456
    // a".
    auto row = [](std::size_t limit, const char* format, auto... args) {
        std::string formatted = fw::BoundedFormat(limit, format, args...);
        fw::WriteLog(limit, format, args...);
        return Case{Snprintf(limit, format, args...), formatted};
    };
    // A braced list is evaluated from left to right, so the rows log in table order and log entry
    // before + i belongs to cases[i].
    const Case cases[] = {
        row(400, "Added subsystem %s.", "SSME1"),
        row(400, "Read 3D table block ending at %d", 64),
        row(400, "%d\t:\t%s\t:\t%d", -2147483647 - 1, "BUNDLE", 2147483647),
        row(400, "100%% of %s", "it"),
        row(64, "OE_ch%c %s", 'A', "StorageRegister"),
        row(64, "%c%c", '\0', 'x'),
        row(400, "no conversion"),
        row(400, "%s", ""),
        row(12, "Create subsystem %s.", "LONGER_THAN_ROOM"),
        row(12, "at %d and %d", 123456, 7890),
        row(12, "%s%s", "abcdefghij", "klmnop"),
        row(1, "%s", "gone"),
        row(600, "long %s end", longName.c_str()),
        row(400, "(%s) %0.4f %5d %zu %c", "other", 1.25, 42, std::size_t{7}, 'x'),
        row(400, "null %s", nullText),
        row(0, "%s", "none"),
    };
    const std::vector<std::string>& log = host.log();
    // Each row must log exactly one line, even when its text is empty, or the indexes below would
    // slip.
    ASSERT_EQ(log.size(), before + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].expected);
        EXPECT_EQ(cases[i].formatted, cases[i].expected);
        EXPECT_EQ(log[before + i], cases[i].expected);
    }
}
