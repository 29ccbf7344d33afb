// The mass memory units' tape files in the run directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dps/MMU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

namespace fs = std::filesystem;

// Checks the tape files behind the mass memory units: their creation at full size, how existing
// files are kept, where blocks land and what happens when a tape cannot be opened. Loading the
// vessel opens the tapes of units 1 and 2, so a test that needs a special file puts it in the run
// directory before Load(). Results are read from the files themselves, apart from the unit's own
// answers and the log.
class MMUTest : public OrbiterFixture {
  protected:
    fs::path RunPath(const std::string& rel) const { return test->runDir() / rel; }
    std::string ReadBytes(const fs::path& file, std::uintmax_t offset, std::size_t count) const {
        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        // Cutting the string to what was really read makes a file that is too short fail the
        // comparison. Otherwise the zero filler would pass for tape content.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    }
};

TEST_F(MMUTest, ANewOrbiterCreatesBothTapesFullSizeAndZero) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    for (const char* name : {"Data/Orvex/MMU1_TEST.dat", "Data/Orvex/MMU2_TEST.dat"}) {
        const fs::path tape = RunPath(name);
        ASSERT_TRUE(fs::exists(tape)) << name;
        // 16384 blocks of 1024 bytes make 16777216 bytes.
        EXPECT_EQ(fs::file_size(tape), 16777216u) << name;
        EXPECT_EQ(ReadBytes(tape, 0, 1024), std::string(1024, '\0'));
        EXPECT_EQ(ReadBytes(tape, 16777216 - 1024, 1024), std::string(1024, '\0'));
        // Extended, not written: the file takes (next to) no blocks on disk where the file system allows.
        struct stat st {};
        ASSERT_EQ(::stat(tape.c_str(), &st), 0);
        // The st_blocks field counts units of 512 bytes, whatever the block size of the file
        // system.
        EXPECT_LT(static_cast<std::uintmax_t>(st.st_blocks) * 512u, 16777216u) << name;
    }
    EXPECT_TRUE(sts->GetMMU(1)->HasTape());
    EXPECT_TRUE(sts->GetMMU(2)->HasTape());
    EXPECT_EQ(sts->GetMMU(3), nullptr);
}

TEST_F(MMUTest, AnExistingTapeIsLeftAsItIsWhateverItsSize) {
    WriteRunFile("Data/Orvex/MMU1_TEST.dat", "short tape");
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_TRUE(sts->GetMMU(1)->HasTape());
    EXPECT_EQ(fs::file_size(RunPath("Data/Orvex/MMU1_TEST.dat")), 10u);
    EXPECT_EQ(test->readFile("Data/Orvex/MMU1_TEST.dat"), "short tape");
}

TEST_F(MMUTest, BlocksAreWrittenInPlaceAndOnlyBlocks0To16383AreOnTheTape) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    dps::MMU* mmu = sts->GetMMU(2);
    const fs::path tape = RunPath("Data/Orvex/MMU2_TEST.dat");
    struct Case {
        std::int32_t block;
        bool written;
    };
    // Block 16383 is the last one, while 16384 * 1024 = 16777216 is the first byte past the end.
    // The blocks are not in ascending order, so a write has to seek to its place and cannot rely
    // on the one before.
    const Case cases[] = {{16383, true}, {0, true}, {7, true}, {16384, false}, {32768, false}, {-1, false}};
    char fill = 'a';
    for (const Case& c : cases) {
        mmu->BlockBuffer().fill(static_cast<std::uint8_t>(fill));
        EXPECT_EQ(mmu->WriteBlock(c.block), c.written) << c.block;
        if (c.written) {
            EXPECT_EQ(ReadBytes(tape, static_cast<std::uintmax_t>(c.block) * 1024u, 1024),
                      std::string(1024, fill));
        } else {
            EXPECT_TRUE(LoggedContaining("(MMU::WriteBlock) MMU2: block " + std::to_string(c.block) +
                                         " is not on the tape (0..16383)"));
        }
        // Each case has its own letter, so a block cannot match because of an earlier write.
        ++fill;
    }
    // The refused writes must not have made the file longer.
    EXPECT_EQ(fs::file_size(tape), 16777216u);
    EXPECT_EQ(ReadBytes(tape, 1024, 1024), std::string(1024, '\0'));  // block 1 untouched
}

TEST_F(MMUTest, ATapeThatCannotBeOpenedLeavesTheUnitWithoutOneAndLogsTheSystemsReason) {
    fs::create_directories(RunPath("Data/Orvex/MMU1_TEST.dat"));  // a directory where the tape should be
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_FALSE(sts->GetMMU(1)->HasTape());
    EXPECT_FALSE(sts->GetMMU(1)->WriteBlock(0));
    EXPECT_TRUE(Logged("(MMU::OpenTapeFile) MMU1: \"Data/Orvex/MMU1_TEST.dat\": Is a directory"));
    EXPECT_TRUE(sts->GetMMU(2)->HasTape());
}

TEST_F(MMUTest, ATapeNameThatLeavesTheRunDirectoryIsRefused) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    // Load() has already given this unit its usual tape, so the check below shows that a refused
    // name also leaves the unit without the tape it had.
    EXPECT_FALSE(sts->GetMMU(1)->OpenTapeFile("../outside.dat"));
    EXPECT_FALSE(sts->GetMMU(1)->HasTape());
    EXPECT_TRUE(LoggedContaining("(MMU::OpenTapeFile) MMU1: no place for tape file \"../outside.dat\""));
    EXPECT_FALSE(fs::exists(test->runDir().parent_path() / "outside.dat"));
}

}  // namespace
}  // namespace orbiter_test
