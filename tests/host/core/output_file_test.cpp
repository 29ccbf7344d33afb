/*
 * Checks the functions that put text into files: replaceFile, writeNewFile, and openNewFile
 * followed by writeAll. The tests share a scratch directory, and one table of old and new texts is
 * run through these three ways of writing. What was written is read back, and where a temporary
 * file could remain the directory is listed too. The last two tests make a replacement fail, first
 * in its write and then in taking its name, and look at what survives.
 */
#include "core/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"

namespace fs = std::filesystem;
using orvex::host::openNewFile;
using orvex::host::replaceFile;

namespace {

class OutputFiles : public ::testing::Test {
  protected:
    // The process id keeps test processes running at once apart. Clearing first removes what an
    // earlier process with the same id left, which names() would otherwise report.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvex-output-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void put(const fs::path& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the caller goes on.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string text(const fs::path& file) {
        // A file that cannot be opened reads as empty text, so for the row with an empty new text
        // it takes names() to tell a written file from a missing one.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    //! The names in the directory: a writer's temporary file left behind shows here.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir_;
};

struct Rewrite {
    const char* what;
    const char* old;  // null: no file before
    std::string text;
};
// The longer old text catches a write that does not cut the file: "short\n" would be followed by
// the old tail.
const Rewrite kRewrites[] = {
    {"no file before", nullptr, "BEGIN_VESSELS\nEND_VESSELS\n"},
    {"a longer file before", "a much longer text than the new one\nwith a second line\n", "short\n"},
    {"a shorter file before", "x", "a longer text\n"},
    {"new text empty", "old text\n", ""},
};

TEST_F(OutputFiles, AReplacedFileHoldsTheNewTextAloneAndNothingIsLeftBeside) {
    for (const Rewrite& c : kRewrites) {
        const fs::path file = dir_ / "saved.scn";
        fs::remove(file);
        if (c.old) put(file, c.old);
        ASSERT_TRUE(replaceFile(file, c.text)) << c.what;
        EXPECT_EQ(text(file), c.text) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"saved.scn"}) << c.what;
    }
}

TEST_F(OutputFiles, ALogWrittenNewHoldsTheNewTextAloneAndNothingIsLeftBeside) {
    for (const Rewrite& c : kRewrites) {
        const fs::path file = dir_ / "module.log";
        fs::remove(file);
        if (c.old) put(file, c.old);
        ASSERT_TRUE(orvex::host::writeNewFile(file, c.text)) << c.what;
        EXPECT_EQ(text(file), c.text) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"module.log"}) << c.what;
    }
    EXPECT_FALSE(orvex::host::writeNewFile(dir_ / "missing" / "module.log", "text\n"));
}

TEST_F(OutputFiles, AFileOpenedNewHoldsOnlyWhatIsWrittenAndAReaderOfTheOldKeepsIt) {
    for (const Rewrite& c : kRewrites) {
        const fs::path file = dir_ / "orvex.log";
        const fs::path reader = dir_ / "reader";
        fs::remove(file);
        fs::remove(reader);
        if (c.old) {
            put(file, c.old);
            // The link is a second name for the old file itself. Emptying that file in place would
            // change reader too, so its unchanged text shows that a new file took the name.
            fs::create_hard_link(file, reader);
        }
        const int fd = openNewFile(file);
        ASSERT_GE(fd, 0) << c.what;
        EXPECT_TRUE(orvex::host::writeAll(fd, c.text)) << c.what;
        ::close(fd);
        EXPECT_EQ(text(file), c.text) << c.what;
        if (c.old) {
            EXPECT_EQ(text(reader), c.old) << c.what;
        }
    }
}

TEST_F(OutputFiles, AReplacementThatCannotBeWrittenKeepsTheOldFileAndLeavesNoPart) {
    const fs::path file = dir_ / "saved.scn";
    put(file, "the old save\n");
    // Starts true, so the check below passes only when replaceFile itself reports the failure.
    bool written = true;
    {
        // The new text's write fails part-way.
        const orvex::testing::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        written = replaceFile(file, std::string(4096, 'n'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(text(file), "the old save\n");
    EXPECT_EQ(names(), std::vector<std::string>{"saved.scn"});
}

TEST_F(OutputFiles, AReplacementThatCannotTakeTheNameFailsAndLeavesNoPart) {
    struct Case {
        const char* what;
        fs::path file;
    };
    // The inner folder makes "taken" non-empty; finding it afterwards shows that the failed
    // replacement cleared nothing away.
    fs::create_directories(dir_ / "taken" / "inside");
    const Case cases[] = {
        {"the name is a folder with files", dir_ / "taken"},
        {"the folder is missing", dir_ / "missing" / "saved.scn"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(replaceFile(c.file, "text\n")) << c.what;
        // For the second case this also shows that the missing folder was not created.
        EXPECT_EQ(names(), std::vector<std::string>{"taken"}) << c.what;
        EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside")) << c.what;
    }
}

}  // namespace
