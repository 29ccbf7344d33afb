// The general purpose computers' bus units and their memory images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "OrbiterTestHost.h"
#include "dps/GPC.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using dps::RAM32S;

class GPCTest : public OrbiterFixture {};

TEST_F(GPCTest, ControllersAndIntercomputerTerminalsAreBoundByGPCNumber) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    // For GPC n, terminal k has the ID (n + 1 + k) % 5 + 1. With n = 2 this gives 4, 5, 1, 2: the
    // numbers wrap after 5, and the last terminal carries the GPC's own number.
    struct Case {
        unsigned short gpc;
        std::array<std::int16_t, 4> icc;
    };
    const Case cases[] = {{1, {3, 4, 5, 1}}, {2, {4, 5, 1, 2}}, {5, {2, 3, 4, 5}}};
    for (const Case& c : cases) {
        dps::GPC* gpc = sts->GetGPC(c.gpc);
        ASSERT_NE(gpc, nullptr);
        EXPECT_EQ(gpc->GetIdentifier(), "GPC" + std::to_string(c.gpc));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(gpc->GetICCTerminal(k)->GetBusID(), c.icc[static_cast<std::size_t>(k)])
                << c.gpc << " " << k;
            // The cast is needed because 'A' + k is an int, which cannot be appended to a string.
            // The names run from ICCA to ICCD.
            EXPECT_EQ(gpc->GetICCTerminal(k)->GetName(), std::string("ICC") + static_cast<char>('A' + k));
        }
        EXPECT_EQ(gpc->GetController(1)->GetName(), "MIA1");
        EXPECT_EQ(gpc->GetController(20)->GetName(), "MIA20");
        // Controller 20 carries the GPC's own number as its bus ID. Controller 21 exists but is
        // unbound and nameless, whereas 0 and 25 lie outside the range and give null.
        EXPECT_EQ(gpc->GetController(20)->GetBusID(), c.gpc);
        EXPECT_EQ(gpc->GetController(21)->GetBusID(), dps::BIU::UNBOUND);
        EXPECT_EQ(gpc->GetController(21)->GetName(), "");
        EXPECT_EQ(gpc->GetController(25), nullptr);
        EXPECT_EQ(gpc->GetController(0), nullptr);
        EXPECT_EQ(gpc->GetICCTerminal(4), nullptr);
    }
}

TEST_F(GPCTest, MemoryStartsAtZeroAndRefusesAddressesPastItsEnd) {
    RAM32S ram;
    // The size is counted in 32-bit words while the accessors take byte addresses: 0x40000 words
    // are 1048576 bytes, so the last word starts at 1048572.
    EXPECT_EQ(ram.GetSize(), 0x40000u);
    EXPECT_EQ(ram.Read32(0), 0u);
    EXPECT_EQ(ram.Read32(1048572), 0u);
    ram.Write32(1048572, 0x12345678);
    EXPECT_EQ(ram.Read32(1048572), 0x12345678u);
    // The two lowest address bits are ignored for a full word, so 1048575 is rounded down to
    // 1048572.
    EXPECT_EQ(ram.Read32(1048575), 0x12345678u);  // the same word
    struct Case {
        std::uint32_t address;
    };
    // The first two addresses lie just past the end. The last two lie at the top of the 32-bit
    // range, where adding an access size to the address would wrap round to a small number and
    // pass a careless limit check.
    for (std::uint32_t address : {1048576u, 1048579u, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
        EXPECT_EQ(ram.Read32(address), 0xAAAAAAAAu) << address;
        EXPECT_EQ(ram.Read16(address), 0xAAAAu) << address;
        // The refusal pattern 0xAAAAAAAA read as a float would be a tiny negative number, so float
        // reads report a refusal with NaN instead.
        EXPECT_TRUE(std::isnan(ram.ReadFloat(address))) << address;
        ram.Write32(address, 1);
        ram.Write16(address, 1);
        ram.WriteFloat(address, 1.0f);
    }
    // If addresses wrapped at the memory's size, 0xFFFFFFFC would land on 1048572 and overwrite
    // this word. Its old value shows that the refused writes were dropped.
    EXPECT_EQ(ram.Read32(1048572), 0x12345678u);
}

TEST_F(GPCTest, HalfWordsAndFloatsShareTheWordsBytes) {
    RAM32S ram;
    ram.Write32(4, 0xAABBCCDD);
    // Address bit 1 selects the half word. In 6 it is set, so the high half changes and 0xAABBCCDD
    // becomes 0x1234CCDD.
    ram.Write16(6, 0x1234);
    EXPECT_EQ(ram.Read32(4), 0x1234CCDDu);
    ram.Write16(5, 0x5678);  // bit 1 clear: the low half
    EXPECT_EQ(ram.Read32(4), 0x12345678u);
    EXPECT_EQ(ram.Read16(4), 0x5678);
    // Bit 0 plays no part in choosing the half: 7 reads the same high half as 6.
    EXPECT_EQ(ram.Read16(7), 0x1234);
    EXPECT_EQ(ram.Read32(0), 0u);
    ram.WriteFloat(8, 1.0f);
    // Floats are stored as their IEEE 754 bit pattern without conversion, and 1.0 is 0x3F800000.
    // The next lines go the other way, from a pattern to a number.
    EXPECT_EQ(ram.Read32(8), 0x3F800000u);
    ram.Write32(12, 0xC0490FDB);
    EXPECT_FLOAT_EQ(ram.ReadFloat(12), -3.14159274f);
}

TEST_F(GPCTest, ImagesAreNeitherReadNorWrittenAsFiles) {
    RAM32S ram;
    ram.Write32(0, 7);
    ram.ReadImage("anything.img");
    ram.WriteImage("anything.img");
    EXPECT_EQ(ram.Read32(0), 7u);
    EXPECT_TRUE(Logged("(RAM32::ReadImage) Unsupported function used."));
    EXPECT_TRUE(Logged("(RAM32::WriteImage) Unsupported function used."));
}

TEST_F(GPCTest, MemoryKeepsItsWordsThroughASaveAndLoad) {
    // A MEMORY line holds a hexadecimal word address and the eight words from there on. Address 8
    // covers words 8 to 15, and 3FFF8 ends with 3FFFF, the last word of the memory.
    Atlantis* sts = Load(
        "@SUBSYSTEM GPC2\nMEMORY     8 DEADBEEF        0        0        0        0        0        0        "
        "1\n"
        "MEMORY 3FFF8 0 0 0 0 0 0 0 FFFFFFFF\n@ENDSUBSYSTEM\n");
    ASSERT_NE(sts, nullptr);
    auto* gpc = dynamic_cast<dps::AP101S*>(sts->GetGPC(2));
    ASSERT_NE(gpc, nullptr);
    // Scenario addresses count words but Read32 wants bytes, hence the factor 4.
    EXPECT_EQ(gpc->GetMemory().Read32(8 * 4), 0xDEADBEEFu);
    EXPECT_EQ(gpc->GetMemory().Read32(15 * 4), 1u);
    EXPECT_EQ(gpc->GetMemory().Read32(0x3FFFF * 4), 0xFFFFFFFFu);
    const std::string saved = SavedVesselBlock();
    // The save pads the address to five places and each word to eight. The second input line was
    // written with single spaces, so the match shows that the layout comes from the saver and not
    // from the loaded text.
    EXPECT_NE(saved.find("@SUBSYSTEM GPC2\n  MEMORY     8 DEADBEEF        0        0        0        0       "
                         " 0        0        1\n"
                         "  MEMORY 3FFF8        0        0        0        0        0        0        0 "
                         "FFFFFFFF\n@ENDSUBSYSTEM"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("@SUBSYSTEM GPC1\n@ENDSUBSYSTEM"), std::string::npos);  // zeros write nothing
    Restart();
    ASSERT_NE(Load(saved), nullptr);
    EXPECT_EQ(SavedVesselBlock(), saved);
}

TEST_F(GPCTest, AMemoryLineIsSavedWhicheverOfItsWordsHoldsSomething) {
    // Group k (words 8k .. 8k + 7) holds one word, at position k.
    std::string lines = "@SUBSYSTEM GPC3\n";
    std::string expected = "@SUBSYSTEM GPC3\n";
    for (int k = 0; k < 8; ++k) {
        char address[16];
        // The address is right-aligned in five places, as the saver writes it: group 2 starts at
        // word 16 and becomes "   10".
        std::snprintf(address, sizeof address, "%5X", 8 * k);
        std::string values, saved;
        for (int i = 0; i < 8; ++i) {
            values += i == k ? " A5" : " 0";
            saved += i == k ? "       A5" : "        0";
        }
        lines += std::string("MEMORY ") + address + values + "\n";
        expected += std::string("  MEMORY ") + address + saved + "\n";
    }
    ASSERT_NE(Load(lines + "@ENDSUBSYSTEM\n"), nullptr);
    const std::string block = SavedVesselBlock();
    // The eight lines are searched for as one piece with the closing line attached, so an extra,
    // missing or reordered line makes the search fail.
    EXPECT_NE(block.find(expected + "@ENDSUBSYSTEM"), std::string::npos) << block;
}

TEST_F(GPCTest, AWordWrittenAfterLoadingIsSavedWhereverItFalls) {
    // A save skips the parts of the memory never written; every kind of write, at the edges of
    // those parts and across the whole memory, must still reach the save.
    enum Kind { WORD, LOW_HALF, HIGH_HALF, FLOAT };
    struct Case {
        std::uint32_t word;
        Kind kind;
        std::uint32_t saved;  //!< the word as saved
    };
    // Words 1023 and 1024 lie on either side of a 1024-word boundary, 2047 ends the second such
    // stretch, and 0x3FFFF is the last word of all. The rest fall far inside the memory.
    const Case cases[] = {
        {0, WORD, 0x11},
        {1023, WORD, 0x22},
        {1024, LOW_HALF, 0x33},
        {2047, HIGH_HALF, 0x440000},
        {64 * 1024 + 9, WORD, 0x55},
        {130 * 1024 + 3, FLOAT, 0x3F800000},
        {0x3FFFF, WORD, 0x66},
    };
    for (const Case& c : cases) {
        // A fresh vessel for each case keeps earlier writes out of the block, which is expected to
        // hold exactly one MEMORY line.
        Restart();
        Atlantis* sts = Load();
        ASSERT_NE(sts, nullptr);
        dps::RAM32& ram = dynamic_cast<dps::AP101S*>(sts->GetGPC(4))->GetMemory();
        const std::uint32_t address = c.word * 4;
        switch (c.kind) {
            case WORD:
                ram.Write32(address, c.saved);
                break;
            case LOW_HALF:
                ram.Write16(address, static_cast<std::uint16_t>(c.saved));
                break;
            case HIGH_HALF:
                // The high half sits two bytes above the word's address, and its value is shifted
                // down for the call: 0x440000 is written as 0x44.
                ram.Write16(address + 2, static_cast<std::uint16_t>(c.saved >> 16));
                break;
            case FLOAT:
                ram.WriteFloat(address, 1.0f);
                break;
        }
        char line[128];
        // Rounds down to the first word of the group. Word 1023 has remainder 7, so its line
        // starts at 1016, printed as 3F8, and the value stands in the eighth column.
        std::snprintf(line, sizeof line, "  MEMORY %5X", c.word - c.word % 8);
        std::string expected = line;
        for (std::uint32_t i = 0; i < 8; ++i) {
            std::snprintf(line, sizeof line, " %8X", i == c.word % 8 ? c.saved : 0u);
            expected += line;
        }
        const std::string block = SavedVesselBlock();
        EXPECT_NE(block.find("@SUBSYSTEM GPC4\n" + expected + "\n@ENDSUBSYSTEM"), std::string::npos)
            << c.word << "\n"
            << block;
    }
}

TEST_F(GPCTest, AWordWrittenBackToZeroIsNoLongerSaved) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    dps::RAM32& ram = dynamic_cast<dps::AP101S*>(sts->GetGPC(5))->GetMemory();
    // This touches a part of the memory and then leaves it all zero, so a saver that went by what
    // had been written, and not by what the words hold, would print a line for it.
    ram.Write32(5000 * 4, 0x77);
    ram.Write32(5000 * 4, 0);
    // Word 9001 is 0x2329, so it is saved in the group that starts at 2328, in the second column.
    ram.Write32(9001 * 4, 0x88);
    const std::string block = SavedVesselBlock();
    EXPECT_NE(
        block.find("@SUBSYSTEM GPC5\n  MEMORY  2328        0       88        0        0        0        0"
                   "        0        0\n@ENDSUBSYSTEM"),
        std::string::npos)
        << block;
}

TEST_F(GPCTest, BadMemoryLinesAreLoggedAndChangeNothing) {
    const char* lines[] = {
        "MEMORY 40000 1 1 1 1 1 1 1 1",      // past the end
        "MEMORY 9 1 1 1 1 1 1 1 1",          // not the first word of a group
        "MEMORY 8 1 1 1",                    // too few words
        "MEMORY 8 1 1 1 1 1 1 1 1 1",        // too many
        "MEMORY 8 1 1 1 1 1 1 1 100000000",  // more than 32 bits
        "MEMORY 8 1 1 1 1 1 1 1 xyz",
        "MEMORY",
    };
    for (const char* line : lines) {
        Restart();
        Atlantis* sts = Load(std::string("@SUBSYSTEM GPC3\n") + line + "\n@ENDSUBSYSTEM\n");
        ASSERT_NE(sts, nullptr);
        auto* gpc = dynamic_cast<dps::AP101S*>(sts->GetGPC(3));
        // Words 0 to 15 cover the groups at 0 and 8. Several of the lines hold good values ahead
        // of the bad one, so a parser that stored words as it read them would leave ones here.
        for (std::uint32_t w = 0; w < 16; ++w) EXPECT_EQ(gpc->GetMemory().Read32(w * 4), 0u) << line;
        EXPECT_TRUE(LoggedContaining("(RAM32::OnParseLine) Bad value in scenario line")) << line;
    }
}

}  // namespace
}  // namespace orbiter_test
