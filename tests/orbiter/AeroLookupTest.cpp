#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "OrbiterTestHost.h"
#include "aero/AeroTables.h"
#include "aero/Lookup.h"

namespace orbiter_test {
namespace {

using Aerodynamics::Coefficients;
using Aerodynamics::FourDLookup;
using Aerodynamics::ThreeDLookup;
using Aerodynamics::TwoDLookup;

using AeroLookupTest = OrbiterTestHost;

void ExpectValues(const Coefficients& c, double a, double b, double d) {
    EXPECT_NEAR(c[0], a, 1e-9);
    EXPECT_NEAR(c[1], b, 1e-9);
    EXPECT_NEAR(c[2], d, 1e-9);
}

// Two Mach tables of two rows (AoA 0 and 10) and two columns (0 and 10). Each output is linear
// in its axes, so every lookup, inside or outside, has a value computed by hand:
// out0 = M + x/10 + y/100, out1 = 2 out0, out2 = -out0.
const char* const kLinearTable =
    "0,10\n"
    "1,0\n1,1.1\n2,2.2\n-1,-1.1\n"
    "1,10\n2,2.1\n4,4.2\n-2,-2.1\n"
    "2,0\n2,2.1\n4,4.2\n-2,-2.1\n"
    "2,10\n3,3.1\n6,6.2\n-3,-3.1\n";

double Linear(double m, double x, double y) {
    return m + x / 10.0 + y / 100.0;
}

TEST_F(AeroLookupTest, ReadCSVLineStopsAtAFieldThatIsNoNumber) {
    struct Case {
        const char* line;
        bool ok;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"1, 2,3", true, {1, 2, 3}},
        {"  -1.5e2 ,+4", true, {-150, 4}},
        {"", true, {}},
        {"1,,2", false, {1}},
        {"1,", false, {1}},
        {"1,x,3", false, {1}},
        {"1 2", false, {1}},
        {"nan", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> values{99};
        EXPECT_EQ(Aerodynamics::ReadCSVLine(c.line, values), c.ok) << c.line;
        EXPECT_EQ(values, c.values) << c.line;
    }
}

// Numbers are read by a short decimal path where it is exact and by std::from_chars or std::strtod
// elsewhere: every number, at the path's limits (2^53 digits, powers of ten to 22) and beyond them,
// reads bit for bit as from_chars and strtod read it, and ends where they end.
TEST_F(AeroLookupTest, PlainNumbersReadAsFromCharsAndStrtodReadThem) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      ".5",
                                      "-.5",
                                      "5.",
                                      "1.e3",
                                      "1E+05",
                                      "1e-0",
                                      "0.1",
                                      "0.3",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "2.5e-22",
                                      "00012.5000",
                                      "9007199254740991",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "123456789012345678",
                                      "000000000000000001.5",
                                      "0000000000000000001.5",
                                      "0000000000000000000001",
                                      "18446744073709551616",
                                      "18446744073709551617.5",
                                      "-99999999999999999999",
                                      "9007199254740992.0000",
                                      "0.000000000000000000000001",
                                      "-2.7182818284590452",
                                      "1.7976931348623157e308",
                                      "4.9e-324"};
    // Table-like numbers: a fixed sequence of mantissas and exponents.
    std::uint64_t state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const int digits = 1 + static_cast<int>((state >> 33) % 18);
        std::string t = (state >> 20) % 3 == 0 ? "-" : "";
        std::uint64_t m = state >> 7;
        for (int d = 0; d < digits; ++d, m /= 10) t += static_cast<char>('0' + m % 10);
        const int point = static_cast<int>((state >> 40) % static_cast<unsigned>(digits + 1));
        t.insert(t.size() - static_cast<std::size_t>(point), ".");
        if ((state >> 50) % 4 == 0) t += "e" + std::to_string(static_cast<int>((state >> 52) % 61) - 30);
        texts.push_back(t);
    }
    // Runs of every length up to 19 digits, the point anywhere or missing, then characters on either
    // side of the digits in the character set, or another number after a blank or comma.
    const std::string run = "9081726354091827364";
    for (std::size_t length = 1; length <= run.size(); ++length)
        for (std::size_t point = 0; point <= length + 1; ++point)
            for (const char* after : {"", ",", "/", ":", "\xfa", " 7", ",12345678"}) {
                std::string t = run.substr(0, length);
                if (point <= length) t.insert(point, ".");
                texts.push_back(t + after);
            }
    for (const std::string& t : texts) {
        const char* begin = t.data();
        const char* end = begin + t.size();
        double fromChars = 0.0;
        const char* fromCharsEnd = std::from_chars(begin, end, fromChars).ptr;
        char* strtodEnd = nullptr;
        const double strtodValue = std::strtod(t.c_str(), &strtodEnd);
        double plain = 0.0;
        const char* plainEnd = nullptr;
        if (Aerodynamics::ReadPlainNumber(begin, end, plain, plainEnd)) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(fromChars)) << t;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(strtodValue)) << t;
            EXPECT_EQ(plainEnd, fromCharsEnd) << t;
            EXPECT_EQ(plainEnd, strtodEnd) << t;
        }
        if (!std::isfinite(fromChars) || *fromCharsEnd != '\0') continue;
        std::vector<double> values;
        ASSERT_TRUE(Aerodynamics::ReadCSVLine(t + ", " + t, values)) << t;
        ASSERT_EQ(values.size(), 2u) << t;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values[0]), std::bit_cast<std::uint64_t>(fromChars)) << t;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(values[1]), std::bit_cast<std::uint64_t>(fromChars)) << t;
    }
}

TEST_F(AeroLookupTest, ThreeDLookupInterpolatesAndExtrapolatesLinearly) {
    ThreeDLookup table;
    ASSERT_TRUE(table.ReadTable(kLinearTable, true));
    EXPECT_TRUE(table.IsComplete());
    struct Point {
        double m, x, y;
    };
    // Inside, on axis values, below the first Mach, above every axis, and back inside again
    // (the cached intervals must follow).
    for (const Point p : {Point{1.5, 5, 5}, Point{1, 0, 0}, Point{2, 10, 10}, Point{1, 10, 0},
                          Point{0.5, 5, 5}, Point{3, 20, 30}, Point{-1, -10, -5}, Point{1.25, 2.5, 7.5}}) {
        const double v = Linear(p.m, p.x, p.y);
        SCOPED_TRACE(testing::Message() << p.m << " " << p.x << " " << p.y);
        ExpectValues(table.GetValues(p.m, p.x, p.y), v, 2 * v, -v);
    }
    EXPECT_FALSE(LoggedContaining("ERROR"));
}

// Rows with column axes of their own (lengths 2, 3 and 2): each lookup must read a row's own columns
// and outputs, and a cached column interval must not be carried into a row it does not fit. Every
// row holds out0 = y + 10 x at its columns, so every lookup has a value computed by hand.
TEST_F(AeroLookupTest, RowsOfDifferentColumnsEachInterpolateOverTheirOwnColumns) {
    struct Row {
        double x;
        std::vector<double> columns;
    };
    TwoDLookup table;
    for (const Row& row : {Row{0, {0, 10}}, Row{10, {0, 5, 20}}, Row{20, {-10, 0}}}) {
        std::array<std::vector<double>, 3> outputs;
        for (double y : row.columns) {
            const double v = y + 10 * row.x;
            outputs[0].push_back(v);
            outputs[1].push_back(2 * v);
            outputs[2].push_back(-v);
        }
        ASSERT_TRUE(table.AddRow(row.x, row.columns, outputs));
    }
    // An output of another length than the columns adds nothing.
    EXPECT_FALSE(table.AddRow(30, std::vector<double>{0, 1}, {{{0, 1}, {0}, {0, 1}}}));
    EXPECT_EQ(table.RowCount(), 3u);
    ASSERT_TRUE(table.IsComplete());

    struct Point {
        double x, y;
    };
    for (const Point p : {Point{5, 7}, Point{15, 2}, Point{5, 15}, Point{25, -20}, Point{-5, 30},
                          Point{15, 7}, Point{10, 12}, Point{0, 3}}) {
        const double v = p.y + 10 * p.x;
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
        ExpectValues(table.GetValues(p.x, p.y), v, 2 * v, -v);
    }
}

TEST_F(AeroLookupTest, ATwoDTableWithARowOfOneColumnIsIncomplete) {
    TwoDLookup table;
    ASSERT_TRUE(table.AddRow(0, std::vector<double>{0, 1}, {{{0, 1}, {0, 1}, {0, 1}}}));
    ASSERT_TRUE(table.AddRow(1, std::vector<double>{0}, {{{0}, {0}, {0}}}));
    EXPECT_FALSE(table.IsComplete());
    ASSERT_TRUE(table.AddRow(2, std::vector<double>{0, 1}, {{{0, 1}, {0, 1}, {0, 1}}}));
    EXPECT_FALSE(table.IsComplete());
}

// Files written on another system end their lines with CR LF, and a last line may have no line break.
TEST_F(AeroLookupTest, LineEndsOfEveryKindReadAlike) {
    auto withLineEnd = [](std::string text, const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    const std::string plain = kLinearTable, crlf = withLineEnd(plain, "\r\n");
    const std::string variants[] = {crlf, plain.substr(0, plain.size() - 1), crlf.substr(0, crlf.size() - 2),
                                    crlf.substr(0, crlf.size() - 1), plain + "\n \t\n\r\n"};
    ThreeDLookup reference;
    ASSERT_TRUE(reference.ReadTable(plain, true));
    for (const std::string& text : variants) {
        SCOPED_TRACE(text);
        ThreeDLookup table;
        ASSERT_TRUE(table.ReadTable(text, true));
        ASSERT_TRUE(table.IsComplete());
        for (double m : {0.5, 1.0, 1.7, 2.5})
            for (double x : {-5.0, 0.0, 4.0, 12.0}) {
                const Coefficients a = table.GetValues(m, x, 3.0), b = reference.GetValues(m, x, 3.0);
                EXPECT_EQ(a, b) << m << " " << x;
            }
    }
    // The four-axis file of FourDLookupReadsOneSubTablePerAxisValue, with CR LF line ends throughout.
    WriteRunFile("Config/FourCRLF.csv", withLineEnd(std::string("10,20\ndescription\nMach 10\n") +
                                                        kLinearTable + "\nMach 20\n" + kLinearTable,
                                                    "\r\n"));
    FourDLookup four;
    EXPECT_TRUE(four.LoadFile("Config/FourCRLF.csv", true));
    EXPECT_TRUE(four.IsComplete());
    const double v = Linear(1.5, 5, 5);
    ExpectValues(four.GetValues(15, 5, 5, 1.5), v, 2 * v, -v);
    EXPECT_FALSE(LoggedContaining("ERROR"));
}

TEST_F(AeroLookupTest, BodyAxisRowsBecomeLiftAndDrag) {
    ThreeDLookup table;
    ASSERT_TRUE(
        table.ReadTable("0,10\n0,30\n1,1\n0.5,0.5\n0.1,0.1\n0,40\n1,1\n0.5,0.5\n0.1,0.1\n"
                        "5,30\n1,1\n0.5,0.5\n0.1,0.1\n5,40\n1,1\n0.5,0.5\n0.1,0.1\n",
                        false));
    const double a = 30.0 * PI / 180.0;
    ExpectValues(table.GetValues(1, 30, 5), std::cos(a) - 0.5 * std::sin(a), std::sin(a) + 0.5 * std::cos(a),
                 0.1);
}

TEST_F(AeroLookupTest, InvalidOrOutOfOrderBlocksEndReadingWithTheirLogLines) {
    struct Case {
        const char* text;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"0,10\n1,0\n1,1\n2,2\n3,3\n1,5,7\n1,1\n2,2\n3,3\n",
         {"ERROR: Invalid aerodynamic data file \nData block at line 6", "1,5,7"}},
        {"0,10\n1,0\n1,1\n2,2,2\n3,3\n",
         {"ERROR: Invalid aerodynamic data file \nData block at line 2", "2,2,2"}},
        {"0,10\n2,0\n1,1\n2,2\n3,3\n1,0\n1,1\n2,2\n3,3\n",
         {"ERROR: Incorrect data order \nMach: 1 AOA: 0\nData block at line 6"}},
        {"0,10\n1,5\n1,1\n2,2\n3,3\n1.00005,0\n1,1\n2,2\n3,3\n",
         {"ERROR: Incorrect data order \nMach: 1.00005 AOA: 0\nData block at line 6"}},
        {"0,10\n1,5\n1,1\n2,2\n3,3\n", {}},                          // a closing line break
        {"0,10\n1,5\n1,1\n2,2\n3,3\n1,5\n1,1\n2,2\n3,3\n\n\n", {}},  // an equal AoA, blank lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = Log().size();
        ThreeDLookup table;
        EXPECT_EQ(static_cast<bool>(table.ReadTable(c.text, true)), c.log.empty());
        const std::vector<std::string> logged(Log().begin() + before, Log().end());
        EXPECT_EQ(logged, c.log);
    }
}

TEST_F(AeroLookupTest, MissingOrMalformedFileLeavesATableOfZeros) {
    ThreeDLookup missing;
    missing.LoadFile("Config/NoSuchTable.csv", true);
    EXPECT_TRUE(Logged("ERROR: Could not find aerodynamic data file"));
    EXPECT_TRUE(Logged("Config/NoSuchTable.csv"));
    EXPECT_TRUE(missing.Empty());
    ExpectValues(missing.GetValues(1, 5, 5), 0, 0, 0);

    // Good blocks followed by a broken one, and a table whose Mach axis has one value.
    WriteRunFile("Config/Broken.csv", std::string(kLinearTable) + "3,0\n1,1\n");
    WriteRunFile("Config/OneMach.csv", "0,10\n1,0\n1,1\n2,2\n3,3\n1,10\n1,1\n2,2\n3,3\n");
    for (const char* file : {"Config/Broken.csv", "Config/OneMach.csv"}) {
        ThreeDLookup table;
        EXPECT_FALSE(table.LoadFile(file, true)) << file;
        EXPECT_TRUE(table.Empty()) << file;
        ExpectValues(table.GetValues(1, 5, 5), 0, 0, 0);
    }

    FourDLookup four;
    four.LoadFile("Config/NoSuchTable.csv", true);
    ExpectValues(four.GetValues(1, 5, 5, 0), 0, 0, 0);
}

TEST_F(AeroLookupTest, FourDLookupReadsOneSubTablePerAxisValue) {
    // Sub-tables for Mach 10 and 20: the linear table, then its first output shifted by 10.
    std::string shifted = "0,10\n";
    for (const char* block : {"1,0\n11,11.1\n0,0\n0,0\n", "1,10\n12,12.1\n0,0\n0,0\n",
                              "2,0\n12,12.1\n0,0\n0,0\n", "2,10\n13,13.1\n0,0\n0,0\n"})
        shifted += block;
    WriteRunFile("Config/Four.csv",
                 std::string("10,20\ndescription\nMach 10\n") + kLinearTable + "\nMach 20\n" + shifted);
    FourDLookup table;
    table.LoadFile("Config/Four.csv", true);
    EXPECT_TRUE(Logged("Loading aerodynamic data from file"));
    EXPECT_TRUE(Logged("Read 3D table block ending at 18"));
    ASSERT_TRUE(table.IsComplete());
    // GetValues(m, x, y, s) asks each sub-table at (s, x, y).
    // Mach 20 holds out0 + 10 and zeros in the other outputs.
    const double v = Linear(1.5, 5, 5);
    ExpectValues(table.GetValues(15, 5, 5, 1.5), v + 5, v, -v / 2);
    const double w = Linear(1, 0, 0);
    ExpectValues(table.GetValues(25, 0, 0, 1), w + 15, -w, w / 2);  // extrapolated past Mach 20

    // One sub-table for two axis values is outside the format.
    WriteRunFile("Config/Short.csv", std::string("10,20\ndescription\nMach 10\n") + kLinearTable);
    FourDLookup shortTable;
    shortTable.LoadFile("Config/Short.csv", true);
    EXPECT_TRUE(shortTable.Empty());
}
TEST_F(AeroLookupTest, AFailedLoadSaysWhichFileAndLineAndWhat) {
    // Line 1: columns; blocks of four lines from line 2 on.
    const std::string good = kLinearTable;
    WriteRunFile("Config/BadHeader.csv", good + "3\n1,1\n2,2\n3,3\n");
    WriteRunFile("Config/BadOutput.csv", good + "3,0\n1,1\n2,2,2\n3,3\n");
    WriteRunFile("Config/Short.csv", good + "3,0\n1,1\n");
    WriteRunFile("Config/Unordered.csv", good + "1.5,0\n1,1\n2,2\n3,3\n");
    WriteRunFile("Config/NoColumns.csv", "zero,ten\n");
    WriteRunFile("Config/OneMach.csv", "0,10\n1,0\n1,1\n2,2\n3,3\n1,10\n1,1\n2,2\n3,3\n");
    // Four axes: the second sub-table (file lines 23 on, after its label line) breaks in its second block.
    WriteRunFile("Config/FourBad.csv", "10,20\ndescription\nMach 10\n" + good +
                                           "\nMach 20\n0,10\n1,0\n1,1\n2,2\n3,3\n"
                                           "1,10\n1,1\n2\n3,3\n");
    WriteRunFile("Config/FourBadAxis.csv", "ten,twenty\n");
    WriteRunFile("Config/FourShort.csv", "10,20\ndescription\nMach 10\n" + good);
    struct Case {
        const char* file;
        bool fourAxes;
        int line;          //!< 0: not about one line
        const char* what;  //!< part of the reason
    };
    const Case cases[] = {
        {"Config/BadHeader.csv", false, 18, "header"},
        {"Config/BadOutput.csv", false, 20, "output line 2"},
        {"Config/Short.csv", false, 20, "ends before"},
        {"Config/Unordered.csv", false, 18, "out of order"},
        {"Config/NoColumns.csv", false, 1, "column values"},
        {"Config/OneMach.csv", false, 0, "incomplete"},
        {"Config/NoSuchTable.csv", false, 0, "cannot be opened"},
        {"Config/FourBad.csv", true, 30, "output line 2"},
        {"Config/FourBadAxis.csv", true, 1, "axis values"},
        {"Config/FourShort.csv", true, 0, "incomplete"},  // no sub-table for Mach 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ThreeDLookup three;
        FourDLookup four;
        const Aerodynamics::TableLoad load =
            c.fourAxes ? four.LoadFile(c.file, true) : three.LoadFile(c.file, true);
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.file, c.file);
        EXPECT_EQ(load.line, c.line);
        EXPECT_NE(load.what.find(c.what), std::string::npos) << load.what;
        EXPECT_TRUE(three.Empty());
        EXPECT_TRUE(four.Empty());
    }
}

TEST_F(AeroLookupTest, EachModuleTableThatFailsIsOneLogLine) {
    WriteRunFile("Config/Orvex_Aero.csv", std::string(kLinearTable) + "3,0\n1,1\n2,2,2\n3,3\n");
    const std::vector<Aerodynamics::TableLoad> failed = Aerodynamics::LoadModuleTables();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].file, "Config/Orvex_Aero.csv");
    EXPECT_EQ(test->logCount("ERROR: Aerodynamic table "), 1);
    EXPECT_TRUE(LoggedContaining("ERROR: Aerodynamic table Config/Orvex_Aero.csv line 20: output line 2"));
    EXPECT_TRUE(Aerodynamics::BasicTable().Empty());
    EXPECT_TRUE(Aerodynamics::ElevonTable().IsComplete());

    // The shipped table again, for the tests after this one.
    std::filesystem::remove(test->runDir() / "Config/Orvex_Aero.csv");
    EXPECT_TRUE(Aerodynamics::LoadModuleTables().empty());
    EXPECT_TRUE(Aerodynamics::BasicTable().IsComplete());
}

TEST_F(AeroLookupTest, ShippedTablesLoadAndGivePlausibleCoefficients) {
    Aerodynamics::LoadModuleTables();
    EXPECT_FALSE(LoggedContaining("ERROR"));
    ASSERT_TRUE(Aerodynamics::BasicTable().IsComplete());
    ASSERT_TRUE(Aerodynamics::ElevonTable().IsComplete());
    ASSERT_TRUE(Aerodynamics::BodyFlapTable().IsComplete());
    ASSERT_TRUE(Aerodynamics::AileronTable().IsComplete());
    ASSERT_TRUE(Aerodynamics::HorizontalTable().IsComplete());

    // Lift over drag of a glider on approach and of an entry at 40 degrees angle of attack.
    const Coefficients approach = Aerodynamics::BasicTable().GetValues(0.4, 8, 0);
    EXPECT_GT(approach[0] / approach[1], 3.0);
    EXPECT_LT(approach[0] / approach[1], 6.0);
    const Coefficients entry = Aerodynamics::BasicTable().GetValues(20, 40, 0);
    EXPECT_GT(entry[0] / entry[1], 0.8);
    EXPECT_LT(entry[0] / entry[1], 1.5);
    // The speedbrake adds drag; a trailing-edge-down elevon adds lift and pitches the nose down.
    EXPECT_GT(Aerodynamics::BasicTable().GetValues(0.4, 8, 100)[1], approach[1]);
    const Coefficients elevon = Aerodynamics::ElevonTable().GetValues(0.4, 8, 10);
    EXPECT_GT(elevon[0], 0.0);
    EXPECT_LT(elevon[2], 0.0);
    // Sideslip gives a side force against it and a stable yawing moment at low speed.
    const Coefficients lateral = Aerodynamics::HorizontalTable().GetValues(0.5, 8, 5, 0);
    EXPECT_LT(lateral[0], 0.0);
    EXPECT_GT(lateral[1], 0.0);
}

}  // namespace
}  // namespace orbiter_test
