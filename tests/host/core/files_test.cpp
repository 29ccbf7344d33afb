/*
 * Checks how file names given by modules become real files, and how those files are read and
 * written. Names are first made relative to the root, with escaping ones refused; reads then look
 * in the run directory before the data root, ignoring case, while writes go to the run directory.
 * The layering fixture sets up both directories with different contents, so the text read back
 * tells which one answered. The remaining tests cover kept folder listings, line splitting and
 * whole-file reads.
 */
#include "core/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "file_size_limit.h"
#include "testing/test_host.h"

namespace fs = std::filesystem;
using orvex::host::normaliseRootPath;
using orvex::testing::TestHost;
using orvex::testing::TestHostOptions;

TEST(RootPaths, BothSeparatorsGiveTheSameRootRelativePath) {
    // Besides turning backslashes round, the cases drop doubled separators, "." parts and a
    // trailing separator. Letter case is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"Config\\Orvex\\ROM\\FF.rom", "Config/Orvex/ROM/FF.rom"},
        {"Config/Orvex_Aero.csv", "Config/Orvex_Aero.csv"},
        {"Orvex//KSC_xenon_lights_trailer", "Orvex/KSC_xenon_lights_trailer"},
        {"./Missions/Orvex/./STS-1.cfg", "Missions/Orvex/STS-1.cfg"},
        {"Sound\\_CustomVesselsSounds\\OrvexVessel\\", "Sound/_CustomVesselsSounds/OrvexVessel"},
    };
    for (const auto& [in, out] : cases) {
        auto p = normaliseRootPath(in);
        ASSERT_TRUE(p) << in;
        EXPECT_EQ(*p, out) << in;
    }
}

TEST(RootPaths, PathsThatLeaveTheRootAreRefused) {
    // Missions/Orvex/../../../x.cfg goes down two folders and up three, so it ends above the root.
    // "Missions/.." ends at the root itself and is refused too, as are empty and blank names.
    const char* refused[] = {"/etc/passwd",
                             "\\Windows\\win.ini",
                             "C:\\orbiter\\x.cfg",
                             "..\\x.cfg",
                             "Missions/Orvex/../../../x.cfg",
                             "Missions/..",
                             "",
                             "   "};
    for (const char* p : refused) {
        std::string why;
        EXPECT_FALSE(normaliseRootPath(p, &why)) << p;
        EXPECT_FALSE(why.empty()) << p;
    }
}

class FileLayering : public ::testing::Test {
  protected:
    FileLayering() {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's directories.
        dataRoot_ =
            fs::temp_directory_path() / ("orvex-data-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dataRoot_ / "Config");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the host is made.
        std::ofstream(dataRoot_ / "Config" / "Both.cfg") << "Where = data\n";
        std::ofstream(dataRoot_ / "Config" / "DataOnly.cfg") << "Where = data\n";
        TestHostOptions o;
        o.dataRoot = dataRoot_;
        t_ = std::make_unique<TestHost>(o);
        t_->writeFile("Config/Both.cfg", "Where = run\n");
    }
    ~FileLayering() override {
        // The host goes first, so it is gone before its data root is removed.
        t_.reset();
        fs::remove_all(dataRoot_);
    }
    // Tells which layer answered: "run" or "data" from the file's own text, or "missing" when the
    // open gives null. The file is closed with the mode it was opened with.
    std::string where(const char* name, PathRoot root = ROOT) {
        FILEHANDLE f = oapiOpenFile(name, FILE_IN_ZEROONFAIL, root);
        if (!f) return "missing";
        char v[32] = {};
        oapiReadItem_string(f, "Where", v, sizeof v);
        oapiCloseFile(f, FILE_IN_ZEROONFAIL);
        return v;
    }
    fs::path dataRoot_;
    std::unique_ptr<TestHost> t_;
};

TEST_F(FileLayering, ReadsPreferTheRunDirectoryOverTheDataRoot) {
    EXPECT_EQ(where("Config/Both.cfg"), "run");
    EXPECT_EQ(where("Config\\DataOnly.cfg"), "data");
    // With CONFIG as the root, the name is taken relative to the Config folder.
    EXPECT_EQ(where("Both.cfg", CONFIG), "run");
    EXPECT_EQ(where("Config/Nothing.cfg"), "missing");
}

TEST_F(FileLayering, NamesWhoseCaseDiffersFromTheDiskAreFound) {
    EXPECT_EQ(where("config\\dataonly.CFG"), "data");
    EXPECT_EQ(where("CONFIG/both.cfg"), "run");  // the run directory's copy, found by listing it
    // DataOnly.cfg is a file, so a name that goes on below it must count as missing and not cause
    // an error.
    EXPECT_EQ(where("Config/DATAONLY.cfg/x"), "missing");
}

TEST_F(FileLayering, WritesGoToTheRunDirectoryAndLeaveTheDataRootAlone) {
    FILEHANDLE f = oapiOpenFile("Config/DataOnly.cfg", FILE_OUT);
    ASSERT_NE(f, nullptr);
    oapiWriteItem_string(f, "Where", "written");
    oapiCloseFile(f, FILE_OUT);
    EXPECT_EQ(where("Config/DataOnly.cfg"), "written");
    // Reads the data root directly, because the host would now answer with the run directory's
    // copy.
    std::ifstream in(dataRoot_ / "Config" / "DataOnly.cfg");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Where = data");
    EXPECT_EQ(t_->readFile("Config/DataOnly.cfg"), "Where = written\n");
}

TEST_F(FileLayering, AFileThatCannotBeWrittenKeepsItsOldTextUnlessItIsALog) {
    struct Case {
        const char* file;
        const char* left;  //!< what the name holds after the failed write
    };
    // A log may be cut short; any other file (a module's save) keeps its old text whole.
    const Case cases[] = {
        {"Logs/Module.log", "0123456789abcdef"},
        {"Logs/Module.LOG", "0123456789abcdef"},
        {"Config/Module.cfg", "old text\n"},
        {"Logs/Module.log.txt", "old text\n"},
    };
    for (const Case& c : cases) {
        t_->writeFile(c.file, "old text\n");
        FILEHANDLE f = oapiOpenFile(c.file, FILE_OUT);
        ASSERT_NE(f, nullptr) << c.file;
        oapiWriteLine(f, "0123456789abcdef and more than a file of 16 bytes takes");
        {
            // The limit covers just the close, which is where the text reaches the disk and the
            // failure is reported. It ends with the block, before the file is read back.
            const orvex::testing::FileSizeLimit limit(16);
            ASSERT_TRUE(limit.ok());
            oapiCloseFile(f, FILE_OUT);
        }
        EXPECT_EQ(t_->readFile(c.file), c.left) << c.file;
    }
    // One line for each of the four cases: the failure is reported for logs as well.
    EXPECT_EQ(t_->logCount("(oapiCloseFile) Cannot write"), 4);
}

TEST_F(FileLayering, AppendAddsToAnExistingFile) {
    // The first round has no file yet and must create it; the second must add to it.
    for (int i = 0; i < 2; ++i) {
        FILEHANDLE f = oapiOpenFile("Logs/app.txt", FILE_APP);
        ASSERT_NE(f, nullptr);
        oapiWriteLine(f, ("line " + std::to_string(i)).c_str());
        oapiCloseFile(f, FILE_APP);
    }
    EXPECT_EQ(t_->readFile("Logs/app.txt"), "line 0\nline 1\n");
}

TEST_F(FileLayering, EscapingPathsAreRefusedWithALogLine) {
    const std::string outside = (dataRoot_.parent_path() / "orvex-escape.txt").string();
    EXPECT_EQ(oapiOpenFile("../orvex-escape.txt", FILE_OUT), nullptr);
    EXPECT_EQ(oapiOpenFile(outside.c_str(), FILE_OUT), nullptr);
    EXPECT_EQ(oapiOpenFile("..\\..\\etc\\passwd", FILE_IN), nullptr);
    EXPECT_FALSE(fs::exists(outside));
    // All three are refused as paths, the read included, so it is not reported as a missing file.
    EXPECT_EQ(t_->logCount("Refused path"), 3);
    EXPECT_TRUE(t_->logContains("path leaves the root"));
    EXPECT_TRUE(t_->logContains("absolute path"));
}

TEST_F(FileLayering, MissingFileIsLoggedOnlyWhenTheCallerAskedForIt) {
    EXPECT_EQ(oapiOpenFile("Missions/Orvex/NoSuchMission.cfg", FILE_IN), nullptr);
    EXPECT_TRUE(t_->logContains("File not found: \"Missions/Orvex/NoSuchMission.cfg\""));
    // Comparing the log's whole size catches a line of any wording, not just "File not found".
    const auto n = t_->log().size();
    EXPECT_EQ(oapiOpenFile("Missions/Orvex/NoSuchMission.cfg", FILE_IN_ZEROONFAIL), nullptr);
    EXPECT_EQ(t_->log().size(), n);
}

TEST_F(FileLayering, ResolvePathGivesTheRealFileOrNothing) {
    char path[512];
    ASSERT_TRUE(oapiResolvePath("Config/DataOnly.cfg", path, sizeof path));
    EXPECT_EQ(fs::path(path), dataRoot_ / "Config" / "DataOnly.cfg");
    char small[4];
    // A path that does not fit in the buffer is a failure, never a shortened path.
    EXPECT_FALSE(oapiResolvePath("Config/DataOnly.cfg", small, sizeof small));
    EXPECT_FALSE(oapiResolvePath("../x", path, sizeof path));
}

TEST_F(FileLayering, WritePathIsInTheRunDirectoryWithItsDirectoriesMade) {
    char path[512];
    ASSERT_TRUE(oapiResolveWritePath("Data\\Orvex\\MMU1_TEST.dat", path, sizeof path));
    EXPECT_EQ(fs::path(path), t_->runDir() / "Data" / "Orvex" / "MMU1_TEST.dat");
    EXPECT_TRUE(fs::is_directory(t_->runDir() / "Data" / "Orvex"));
    EXPECT_FALSE(oapiResolveWritePath("../MMU1_TEST.dat", path, sizeof path));
    // The buffer still held the path from the call before; a refusal must empty it, so a caller
    // that ignores the result does not write to an old name.
    EXPECT_STREQ(path, "");
}

TEST_F(FileLayering, ClosingAHostOwnedFileIsRefused) {
    // This file lives on the stack and did not come from oapiOpenFile, so freeing it on close
    // would corrupt memory.
    OrvexFile hostOwned;
    oapiCloseFile(&hostOwned, FILE_IN);
    EXPECT_TRUE(t_->logContains("is the host's file; not closed"));
}

// A folder's listing kept between lookups never answers for a folder that has changed since.
TEST(KeptListings, ALookupSeesFilesMadeOrRemovedAfterTheFolderWasListed) {
    using orvex::host::DirectoryListings;
    using orvex::host::findIgnoringCase;
    const fs::path base = fs::temp_directory_path() / ("orvex-listings-" + std::to_string(::getpid()));
    auto age = [&](const fs::path& dir) {
        // Listed long after its last change, the folder's listing is kept.
        fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const struct {
        const char* what;
        bool aged;
        const char* before;    //!< a file there before the first lookup ("" for none)
        const char* lookedUp;  //!< the name asked for, in another case than on disk
        const char* after;     //!< made after the first lookup ("" for none)
        const char* expected;  //!< found at the second lookup ("" for nothing)
    } cases[] = {
        {"made in a kept folder", true, "", "config/a.cfg", "Config/A.CFG", "Config/A.CFG"},
        {"made in a folder changed as it was listed", false, "", "config/a.cfg", "Config/A.CFG",
         "Config/A.CFG"},
        {"removed from a kept folder", true, "Config/B.cfg", "config/b.cfg", "", ""},
    };
    // Ageing comes after the first file is made, because making a file sets its folder's time to
    // now. In the case that is not aged, the new file may get the same folder time as the listing,
    // so the time alone cannot show the change.
    for (const auto& c : cases) {
        fs::remove_all(base);
        fs::create_directories(base / "Config");
        if (*c.before) std::ofstream(base / c.before) << "x";
        if (c.aged) {
            age(base / "Config");
            age(base);
        }
        // Fresh listings for each case, since the cases reuse the same folder names; both lookups
        // of a case share them, so the second may be answered from what the first kept.
        DirectoryListings listings;
        const auto first = findIgnoringCase(base, c.lookedUp, &listings);
        EXPECT_EQ(first.has_value(), *c.before != '\0') << c.what;
        if (*c.after) std::ofstream(base / c.after) << "x";
        if (*c.before) fs::remove(base / c.before);
        const auto second = findIgnoringCase(base, c.lookedUp, &listings);
        if (*c.expected) {
            ASSERT_TRUE(second.has_value()) << c.what;
            // The path comes back as spelt on disk, not as it was asked for.
            EXPECT_EQ(*second, base / c.expected) << c.what;
        } else {
            EXPECT_FALSE(second.has_value()) << c.what << ": " << second.value_or("");
        }
    }
    fs::remove_all(base);
}

TEST(TextFiles, LinesLoseOneClosingCarriageReturnAndTheLastLineNeedsNoLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Empty text has no lines at all, and a final line break adds no empty line after it: "\n\n"
    // gives two. The last case passes its length because a zero byte would otherwise end the
    // string early.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb\n", {"a\rb"}},
        {"\n\n", {"", ""}},
        {"a\nb", {"a", "b"}},
        {"a\r", {"a"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(orvex::host::splitLines(c.text), c.lines);
        // The views point into c.text, which outlives them here; they are copied to strings only
        // to compare them.
        const std::vector<std::string_view> views = orvex::host::splitLineViews(c.text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
    }
}

TEST(TextFiles, AFileIsReadWholeWhateverItsSize) {
    const fs::path dir = fs::temp_directory_path() / ("orvex_read_text_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{16384}, std::size_t{16385}, std::size_t{100000}}) {
        std::string bytes(size, '\0');
        // 7919 is odd, so 256 bytes in a row take all 256 values, zero bytes and line breaks among
        // them. A reader that stops at or converts one of these fails.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) % 256);
        const fs::path file = dir / ("bytes" + std::to_string(size));
        std::ofstream(file, std::ios::binary) << bytes;
        // Old content must be replaced, which matters most for the empty file, where nothing is
        // read to overwrite it.
        std::string text = "stale";
        ASSERT_TRUE(orvex::host::readText(file, text)) << size;
        EXPECT_EQ(text, bytes) << size;
    }
    std::string text;
    EXPECT_FALSE(orvex::host::readText(dir / "missing", text));
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open is not proof enough.
    EXPECT_FALSE(orvex::host::readText(dir, text));
    fs::remove_all(dir);
}
