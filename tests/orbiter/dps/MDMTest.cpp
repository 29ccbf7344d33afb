// The multiplexer/demultiplexers: where their PROM images come from, and the bus commands and PROM
// sequences they carry out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DataBusWiring.h"
#include "dps/MDM.h"
#include "dps/ShuttleBus.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using dps::BusCommandRecord;
using dps::MDM;

//! A PROM image file: the words little-endian, then the bytes given.
std::string Image(const std::vector<std::uint16_t>& words, std::size_t bytes = MDM::PROM_BYTES) {
    // The zero fill makes each word that the caller does not give read as 0.
    std::string text(bytes, '\0');
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each byte is checked against the size on its own, so an image may end in the middle of a
        // word. With 3 bytes and words of 0x1111, the second word keeps only its low byte and
        // reads 0x0011.
        if (2 * i < bytes) text[2 * i] = static_cast<char>(words[i] & 0xFF);
        if (2 * i + 1 < bytes) text[2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    return text;
}

//! An input/output module that records its calls and reads back 100 + channel.
struct ModuleProbe : dps::IOModule {
    std::vector<std::string> calls;
    void Reset() override { calls.push_back("reset"); }
    void WriteChannel(int channel, std::uint16_t word) override {
        calls.push_back("write " + std::to_string(channel) + " " + std::to_string(word));
    }
    void ReadChannel(int channel, std::uint16_t& word) override {
        calls.push_back("read " + std::to_string(channel));
        word = static_cast<std::uint16_t>(100 + channel);
    }
    void Command() override { calls.push_back("command"); }
};

// Loads a vessel for each test and puts the first terminal of FF1 on a bus of the fixture's own,
// because a terminal answers commands only while it is on a bus. Tests then drive the MDM through
// Command() and look at the returned words, the status word or the calls an installed ModuleProbe
// has recorded.
class MDMTest : public OrbiterFixture {
  protected:
    void SetUp() override {
        OrbiterFixture::SetUp();
        sts = Load();
        ASSERT_NE(sts, nullptr);
        mdm = sts->GetMDM("FF1");
        ASSERT_NE(mdm, nullptr);
        bus.Connect(&mdm->GetTerminal(0));
    }
    void TearDown() override {
        // The terminal must let go of the fixture's bus while the MDM still exists, so this comes
        // before the base teardown. The null check covers a SetUp that stopped before the MDM was
        // found.
        if (mdm) mdm->GetTerminal(0).SetBus(nullptr);
        mdm = nullptr;
        OrbiterFixture::TearDown();
    }
    //! The command on terminal MIA1; the words it left in that terminal's buffer.
    std::vector<std::uint16_t> Command(std::uint32_t mode, std::uint32_t wordCount, std::uint32_t address,
                                       std::vector<std::uint16_t> data = {}) {
        BusCommandRecord command;
        command.mode = mode;
        command.wordCount = wordCount;
        command.address = address;
        // The record only points at the words. They live in the by-value parameter, which outlasts
        // the BusCommand call below.
        command.data = data.data();
        command.dataCount = data.size();
        // The reply repeats the command's own three numbers whatever the mode, so each test that
        // uses this helper checks that too.
        EXPECT_EQ(mdm->GetTerminal(0).BusCommand(command), (dps::BusReply{wordCount, address, mode}));
        std::vector<std::uint16_t> words(4096);
        // ReadData returns how many words it copied, and the vector is cut to that. A command that
        // returns nothing therefore gives an empty vector.
        words.resize(mdm->GetTerminal(0).ReadData(4096, words.data()));
        // Reading alone does not free space in the buffer. Without the clear, the words of
        // successive commands would pile up towards its end at 4096.
        mdm->GetTerminal(0).ClearBuffer();
        return words;
    }
    Atlantis* sts = nullptr;
    MDM* mdm = nullptr;
    dps::ShuttleBus bus{"TEST"};
};

TEST_F(MDMTest, EveryMDMHoldsTheImageOfItsTypeAndTheOAUnitsShareOF) {
    EXPECT_FALSE(LoggedContaining("Can't load PROM image"));
    for (const wiring::PROMImageEntry& e : wiring::kPROMImages) {
        std::ifstream in(std::string(ORVEX_DATA_DIR) + "/Config/Orvex/ROM/" + e.image, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size must be right before the loop below indexes two bytes for each PROM word.
        ASSERT_EQ(bytes.size(), MDM::PROM_BYTES) << e.image;
        const MDM* m = sts->GetMDM(e.mdm);
        ASSERT_NE(m, nullptr) << e.mdm;
        // The bytes go through unsigned char because a plain char may be signed: a low byte of
        // 0x80 would then widen to 0xFF80 and spoil the high half of the word.
        for (std::size_t w = 0; w < MDM::PROM_WORDS; ++w)
            ASSERT_EQ(m->GetPROMWord(w),
                      static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * w]) |
                                                 static_cast<unsigned char>(bytes[2 * w + 1]) << 8))
                << e.mdm << " word " << w;
    }
    for (const char* oa : {"OA1", "OA2", "OA3"})
        for (std::size_t w = 0; w < MDM::PROM_WORDS; ++w)
            EXPECT_EQ(sts->GetMDM(oa)->GetPROMWord(w), sts->GetMDM("OF1")->GetPROMWord(w)) << oa;
}

TEST_F(MDMTest, ShippedImagesScanOnlyTheModulesTheirDescriptorsName) {
    // Every sequence word of an image names a slot whose descriptor holds a module, and an input
    // module is read while an output module is written.
    for (const wiring::PROMImageEntry& e : wiring::kPROMImages) {
        const MDM* m = sts->GetMDM(e.mdm);
        int steps = 0;
        // The first words are the slot descriptors, one for each module slot, so the scan starts
        // behind them. It ends at the first zero word or at the end of the PROM.
        for (std::size_t w = MDM::MODULE_SLOTS; w < MDM::PROM_WORDS && m->GetPROMWord(w) != 0; ++w, ++steps) {
            const std::uint16_t s = m->GetPROMWord(w);
            // Bits 8 to 11 of a sequence word are the slot number, which is also the index of that
            // slot's descriptor. The word 0x32F2, for example, names slot 2 and so descriptor word
            // 2.
            const std::uint16_t descriptor = m->GetPROMWord((s >> 8) & 0xF);
            ASSERT_NE(descriptor, 0xFFFF) << e.image << " word " << w;
            const int type = (descriptor >> 8) & 0xF;
            const int operation = (s >> 1) & 3;
            // Descriptor types 1 and 4 are the input modules here and need operation 1, a read.
            // Other types need operation 0, a write.
            EXPECT_EQ(operation, type == 1 || type == 4 ? 1 : 0) << e.image << " word " << w;
        }
        // An image with no sequence at all would pass the loop without a single check, so at least
        // one step is required.
        EXPECT_GT(steps, 0) << e.image;
    }
}

TEST_F(MDMTest, ImagesAreLookedUpByBareNameFirstThenInTheROMDirectory) {
    // Seventeen words reach just past the sixteen slot descriptors, so word 16 tells which of the
    // two files was loaded.
    const std::vector<std::uint16_t> bare(17, 0x1111), inDirectory(17, 0x2222);
    struct Case {
        const char* what;
        bool bareFile, directoryFile;
        std::size_t bytes;  // of the file that is found
        std::uint16_t word16;
        bool loaded;
    };
    const Case cases[] = {
        {"bare name first", true, true, MDM::PROM_BYTES, 0x1111, true},
        {"then the ROM directory", false, true, MDM::PROM_BYTES, 0x2222, true},
        {"a short image fills only the start", true, false, 3, 0, true},
        {"a missing image reads as zeros", false, false, 0, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case keeps files written for earlier cases from being found.
        const std::string name = "T" + std::to_string(n++) + ".rom";
        if (c.bareFile) WriteRunFile(name, Image(bare, c.bytes));
        if (c.directoryFile) WriteRunFile("Config/Orvex/ROM/" + name, Image(inDirectory, c.bytes));
        EXPECT_EQ(mdm->LoadPROMImage(name), c.loaded) << c.what;
        // In the short case word 16 must be 0 and not the 0x2222 of the case before it, so a load
        // also clears what the file does not cover.
        EXPECT_EQ(mdm->GetPROMWord(16), c.word16) << c.what;
        if (c.bytes == 3) {
            EXPECT_EQ(mdm->GetPROMWord(0), 0x1111) << c.what;
            EXPECT_EQ(mdm->GetPROMWord(1), 0x0011) << c.what;
            EXPECT_EQ(mdm->GetPROMWord(2), 0) << c.what;
            EXPECT_TRUE(LoggedContaining("holds 3 of 1024 bytes")) << c.what;
        }
        // A failed load returns false and also wipes the PROM, which still held the short image's
        // words from the case before. The message names the path in the ROM directory, the last
        // place looked at.
        if (!c.loaded) {
            EXPECT_TRUE(
                Logged("(OrvexVessel)Can't load PROM image 'Config/Orvex/ROM/" + name + "' for 'FF1'"))
                << c.what;
            for (std::size_t w = 0; w < MDM::PROM_WORDS; ++w) EXPECT_EQ(mdm->GetPROMWord(w), 0) << w;
        }
    }
}

TEST_F(MDMTest, PROMWordCommandsReturnNPlusOneWordsAndStopAtTheLastWord) {
    struct Case {
        std::uint32_t wordCount, address;
        std::size_t words;
        std::uint16_t first;
    };
    const std::uint16_t word0 = mdm->GetPROMWord(0);
    const std::uint16_t word511 = mdm->GetPROMWord(511);
    // The number of words is the low five bits of the count plus one, cut off at word 511. A count
    // of 31 from address 500 thus gives 512 - 500 = 12 words, and 0x3F gives 31 + 1 = 32. Address
    // 0x200 is one past the last word and comes round to word 0.
    const Case cases[] = {
        {0, 0, 1, word0},
        {31, 0, 32, word0},
        {0x3F, 0, 32, word0},  // only the low five bits count
        {31, 500, 12, mdm->GetPROMWord(500)},
        {5, 511, 1, word511},
        {0, 0x200 + 0, 1, word0},
    };
    for (const Case& c : cases) {
        const auto words = Command(1, c.wordCount, c.address);
        ASSERT_EQ(words.size(), c.words) << c.wordCount << " @ " << c.address;
        EXPECT_EQ(words[0], c.first);
    }
}

// Mode 14 sets the status word from the first data word, and mode 10 returns it and clears it, so
// a second mode 10 gives 0. Mode 11 resets the MDM together with its modules, mode 12 sends back
// the low 16 bits of the word count, and mode 13 returns no words.
TEST_F(MDMTest, StatusWordIsSetReturnedOnceAndReset) {
    EXPECT_EQ(Command(10, 0, 0), (std::vector<std::uint16_t>{0}));
    Command(14, 0, 0, {0x4242});
    EXPECT_EQ(mdm->GetStatusWord(), 0x4242);
    Command(14, 0, 0);  // no data word: unchanged
    EXPECT_EQ(mdm->GetStatusWord(), 0x4242);
    EXPECT_EQ(Command(10, 0, 0), (std::vector<std::uint16_t>{0x4242}));
    EXPECT_EQ(Command(10, 0, 0), (std::vector<std::uint16_t>{0}));
    // A nonzero status is set first, so that the 0 expected after mode 11 can only come from the
    // reset.
    Command(14, 0, 0, {7});
    ModuleProbe module;
    mdm->InstallModule(3, &module);
    Command(11, 0, 0);
    EXPECT_EQ(mdm->GetStatusWord(), 0);
    EXPECT_EQ(module.calls, std::vector<std::string>{"reset"});
    EXPECT_EQ(Command(12, 0x12345, 0), (std::vector<std::uint16_t>{0x2345}));
    EXPECT_TRUE(Command(13, 0, 0).empty());
}

TEST_F(MDMTest, ChannelCommandsUseOneChannelOfTheAddressedModule) {
    ModuleProbe module;
    mdm->InstallModule(5, &module);
    // The slot sits above the low five bits, which hold the channel: (5 << 5) | 7 = 167 means slot
    // 5, channel 7.
    const std::uint32_t address = (5u << 5) | 7u;
    // The count is one less than the number of words, so 2 writes three of them and the fourth
    // data word stays unused. The channel remains 7 throughout.
    Command(8, 2, address, {1, 2, 3, 4});
    EXPECT_EQ(module.calls, (std::vector<std::string>{"write 7 1", "write 7 2", "write 7 3"}));
    module.calls.clear();
    // A count of 5 asks for six words, but the missing ones are not made up with zeros: a module
    // gets only words that the command really carries.
    Command(8, 5, address, {9});  // only the data word the command carries
    EXPECT_EQ(module.calls, (std::vector<std::string>{"write 7 9"}));
    module.calls.clear();
    // Two reads of the same channel, each giving 100 + 7.
    EXPECT_EQ(Command(9, 1, address), (std::vector<std::uint16_t>{107, 107}));
    EXPECT_EQ(Command(9, 1, (4u << 5) | 7u), std::vector<std::uint16_t>{});  // empty slot
}

TEST_F(MDMTest, SequencesRunTheirStepsAndRepeatAWordOnAnEmptySlot) {
    ModuleProbe in, out;
    mdm->InstallModule(2, &in);
    mdm->InstallModule(4, &out);
    std::vector<std::uint16_t> words(17, 0);
    words[2] = 0x0400;  // slot 2 keeps its channel
    // A sequence word holds the repeat count from bit 12 up, the slot in bits 8 to 11, the channel
    // in bits 3 to 7 and the operation in bits 1 and 2: 0 writes, 1 reads and 3 gives the command.
    // This one is 0x32F2.
    words[16] =
        static_cast<std::uint16_t>((3u << 12) | (2u << 8) | (30u << 3) | (1u << 1));  // read 3 at ch 30
    words.push_back(
        static_cast<std::uint16_t>((2u << 12) | (4u << 8) | (31u << 3) | (0u << 1)));  // write 2 from 31
    words.push_back(static_cast<std::uint16_t>((4u << 8) | (3u << 1)));                // command
    words.push_back(static_cast<std::uint16_t>((9u << 8) | (1u << 1)));                // empty slot
    WriteRunFile("SEQ.rom", Image(words));
    ASSERT_TRUE(mdm->LoadPROMImage("SEQ.rom"));

    // Six steps from word 16: the read gives 130 three times, the write takes 11 and 12, and the
    // command runs. Word 19 names an empty slot and is repeated for the remaining three steps
    // instead of moving on. The data word 13 is left over.
    EXPECT_EQ(Command(2, 6, 16, {11, 12, 13}), (std::vector<std::uint16_t>{130, 130, 130}));
    EXPECT_EQ(in.calls, (std::vector<std::string>{"read 30", "read 30", "read 30"}));
    // Channels of the other module advance and wrap; the empty slot uses the last three steps up.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"write 31 11", "write 0 12", "command"}));

    in.calls.clear();
    out.calls.clear();
    // For a sequence the count is the number of steps itself, so 0 runs none, unlike the PROM word
    // command, where 0 still returns one word.
    Command(2, 0, 16);
    EXPECT_TRUE(in.calls.empty());
    // The three steps are words 17, 18 and 19: the write finds no data, the command still runs,
    // and the empty slot does nothing.
    Command(2, 3, 17, {});  // a write step without data words writes nothing
    EXPECT_EQ(out.calls, (std::vector<std::string>{"command"}));
    Command(2, 31, 510);  // runs off the end of the PROM without reading past it
}

TEST_F(MDMTest, MDMsSharingTheImageFilesEachGetTheImageTheyNameAndAMissingOneIsLookedForAgain) {
    WriteRunFile("Config/Orvex/ROM/S1.rom", Image(std::vector<std::uint16_t>(17, 0x1111)));
    WriteRunFile("Config/Orvex/ROM/S2.rom", Image(std::vector<std::uint16_t>(17, 0x2222)));
    // One object serves all the loads below, so an image has to be matched by its name and not by
    // what was loaded last.
    dps::PROMImageFiles files(sts->GetOptions().GetROMPath());
    struct Case {
        const char* mdm;
        const char* image;
        std::uint16_t word16;
    };
    // The second name must not get the first image, nor the first a later one.
    for (const Case& c : {Case{"FF1", "S1.rom", 0x1111}, Case{"FF2", "S2.rom", 0x2222},
                          Case{"FF3", "S1.rom", 0x1111}, Case{"FA1", "S2.rom", 0x2222}}) {
        ASSERT_TRUE(sts->GetMDM(c.mdm)->LoadPROMImage(c.image, files)) << c.mdm;
        EXPECT_EQ(sts->GetMDM(c.mdm)->GetPROMWord(16), c.word16) << c.mdm;
        // Word 17 is the first one behind the seventeen that were written, so it shows that the
        // remainder is zero.
        EXPECT_EQ(sts->GetMDM(c.mdm)->GetPROMWord(17), 0) << c.mdm;
    }
    // A missing image is logged for each MDM naming it, and found once it is there.
    for (const char* m : {"FF1", "FF2"}) {
        EXPECT_FALSE(sts->GetMDM(m)->LoadPROMImage("S3.rom", files)) << m;
        // The message carries the unit's name, so a count of 1 for each shows that the second miss
        // of the same image is reported as well.
        EXPECT_EQ(
            test->logCount(std::string("Can't load PROM image 'Config/Orvex/ROM/S3.rom' for '") + m + "'"), 1)
            << m;
        // Both units held an image from the loop above, so the zero shows that a failed load
        // leaves nothing of it behind.
        EXPECT_EQ(sts->GetMDM(m)->GetPROMWord(0), 0) << m;
    }
    // The same files object has already missed this name twice. Finding the image now shows that a
    // miss is not remembered.
    WriteRunFile("S3.rom", Image(std::vector<std::uint16_t>(17, 0x3333)));
    EXPECT_TRUE(sts->GetMDM("FF3")->LoadPROMImage("S3.rom", files));
    EXPECT_EQ(sts->GetMDM("FF3")->GetPROMWord(16), 0x3333);
}

// Unlike MDMTest, this fixture loads no vessel in SetUp, because each test must first choose the
// scenario text or write the class configuration that the vessel is to start from.
class MDMStateTest : public OrbiterFixture {};

TEST_F(MDMStateTest, StatusWordSurvivesASaveAndLoad) {
    // The scenario holds the status word in decimal: 258 is 0x0102.
    ASSERT_NE(Load("@SUBSYSTEM FF1\nSTATUS 258\n@ENDSUBSYSTEM\n"), nullptr);
    const std::string saved = SavedVesselBlock();
    EXPECT_NE(saved.find("@SUBSYSTEM FF1\n  STATUS 258\n@ENDSUBSYSTEM"), std::string::npos) << saved;
    // A unit whose status word is 0 writes no STATUS line, only its empty block.
    EXPECT_NE(saved.find("@SUBSYSTEM FF2\n@ENDSUBSYSTEM"), std::string::npos);
    Restart();
    Atlantis* again = Load(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetMDM("FF1")->GetStatusWord(), 0x0102);
    // Saving the restored vessel must give the same text again, so nothing is lost or added on the
    // way through.
    EXPECT_EQ(SavedVesselBlock(), saved);
    // A status word is 16 bits wide, so 70000 is refused and not wrapped to 70000 - 65536 = 4464.
    // Text that is no number and negative values are refused too, and the vessel still loads with
    // a status of 0.
    for (const char* bad : {"STATUS 70000", "STATUS x", "STATUS -1"}) {
        Restart();
        Atlantis* s = Load(std::string("@SUBSYSTEM FF3\n") + bad + "\n@ENDSUBSYSTEM\n");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetMDM("FF3")->GetStatusWord(), 0) << bad;
        EXPECT_TRUE(LoggedContaining("(MDM::OnParseKeyValue) Bad value")) << bad;
    }
}

TEST_F(MDMStateTest, AClassROMDirectoryReloadsTheImages) {
    // The configuration must be in place before Load(), since the images are loaded along with the
    // vessel. The backslash in ROMPath comes out as a slash in the logged path below.
    WriteRunFile("Config/Vessels/OrvexVessel.cfg",
                 "ClassName = OrvexVessel\nModule = OrvexVessel\nROMPath = Config\\MyROMs\n");
    WriteRunFile("FA.rom", Image(std::vector<std::uint16_t>(20, 0x0A0A)));  // the bare name still wins
    WriteRunFile("Config/MyROMs/FF.rom", Image(std::vector<std::uint16_t>(20, 0x5151)));
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetMDM("FF4")->GetPROMWord(16), 0x5151);
    EXPECT_EQ(sts->GetMDM("FA1")->GetPROMWord(16), 0x0A0A);
    // The directory holds no other image: those are logged with the path looked at.
    EXPECT_TRUE(Logged("(OrvexVessel)Can't load PROM image 'Config/MyROMs/OF.rom' for 'OF1'"));
    EXPECT_EQ(sts->GetMDM("OF1")->GetPROMWord(0), 0);
}

}  // namespace
}  // namespace orbiter_test
