#include "core/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using orvex::host::openNewFile;
using orvex::host::replaceFile;

namespace {

class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvex-output-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void put(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string text(const fs::path& file) {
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
    // Files may grow to 16 bytes only: the new text's write fails part-way, as on a full disk.
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 16;
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = replaceFile(file, std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(text(file), "the old save\n");
    EXPECT_EQ(names(), std::vector<std::string>{"saved.scn"});
}

TEST_F(OutputFiles, AReplacementThatCannotTakeTheNameFailsAndLeavesNoPart) {
    struct Case {
        const char* what;
        fs::path file;
    };
    fs::create_directories(dir_ / "taken" / "inside");
    const Case cases[] = {
        {"the name is a folder with files", dir_ / "taken"},
        {"the folder is missing", dir_ / "missing" / "saved.scn"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(replaceFile(c.file, "text\n")) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"taken"}) << c.what;
        EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside")) << c.what;
    }
}

}  // namespace
