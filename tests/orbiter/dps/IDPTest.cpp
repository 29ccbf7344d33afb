// The display processor: the scratch pad, ITEM/EXEC, OPS/SPEC/PRO, CLEAR and RESUME, painting and its
// scenario lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrewEntryFixture.h"
#include "dps/IDP.h"

namespace orbiter_test {
namespace {

using dps::IDP;

class IDPTest : public CrewEntryFixture {};

TEST_F(IDPTest, EveryKeyCodeHasItsScratchPadText) {
    // The position in the table is the key code, so "ITEM " is 12 and " EXEC" is 16. The spaces
    // belong to the key texts: the keys ITEM, 3 and EXEC join up as "ITEM 3 EXEC".
    const char* const texts[32] = {"",          "",  "",  "ACK", "GPC/IDP ", "A", "B", "C",
                                   "I/O RESET", "D", "E", "F",   "ITEM ",    "1", "2", "3",
                                   " EXEC",     "4", "5", "6",   "OPS ",     "7", "8", "9",
                                   "SPEC ",     "-", "0", "+",   "",         "",  ".", " PRO"};
    for (int code = 0; code < 32; ++code)
        EXPECT_STREQ(IDP::KeyText(static_cast<std::uint8_t>(code)), texts[code]) << code;
    // Codes past the end of the table give an empty text rather than a read beyond it.
    EXPECT_STREQ(IDP::KeyText(200), "");
}

// One crew entry on IDP 1 from a fresh load: what reaches the flight software and what stays shown.
struct EntryCase {
    const char* what;
    unsigned int mode;
    std::int16_t spec, disp;  // shown before the keys
    const char* keys;
    const char* pad;                 // scratch-pad text afterwards
    std::vector<std::string> calls;  // what the flight software received
    std::int16_t specAfter, dispAfter;
    unsigned int pendingMode;  // requested major mode, 0 for none
};

TEST_F(IDPTest, CrewEntriesReachTheFlightSoftware) {
    // Entries the probe must receive are made in major mode 601, where no flight software takes ITEMs or
    // EXEC before it (in 201 the orbit autopilot takes its pages' items).
    const EntryCase cases[] = {
        {"SPEC call-up allowed in the OPS", 201, -1, -1, "SPEC 20 PRO", "SPEC 20 PRO", {}, 20, -1, 0},
        {"a new ITEM after a completed entry starts afresh",
         201,
         -1,
         -1,
         "SPEC 20 PRO ITEM",
         "ITEM ",
         {},
         20,
         -1,
         0},
        {"SPEC call-up refused in the OPS", 104, 0, -1, "SPEC 20 PRO", "SPEC 20 PRO", {}, 0, -1, 0},
        {"SPEC call-up keeps the DISP", 201, -1, 6, "SPEC 18 PRO", "SPEC 18 PRO", {}, 18, 6, 0},
        {"OPS transition refused", 104, -1, -1, "OPS 201 PRO", "OPS 201 PRO", {}, -1, -1, 0},
        {"OPS transition allowed", 104, -1, -1, "OPS 105 PRO", "OPS 105 PRO", {}, -1, -1, 105},
        {"negative OPS number", 201, -1, -1, "OPS -801 PRO", "OPS -801 PRO", {}, -1, -1, 0},
        {"PRO without OPS or SPEC", 201, -1, -1, "ITEM 3 PRO", "ITEM 3 PRO", {}, -1, -1, 0},
        {"EXEC on an empty pad", 601, -1, -1, "EXEC", " EXEC", {"EXEC 65535"}, -1, -1, 0},
        {"EXEC after a completed entry",
         601,
         20,
         -1,
         "ITEM 4 EXEC EXEC",
         "ITEM 4 EXEC EXEC",
         {"ITEM 20 4 []", "EXEC 20"},
         20,
         -1,
         0},
        {"ITEM without a value", 601, -1, -1, "ITEM 3 EXEC", "ITEM 3 EXEC", {"ITEM 65535 3 []"}, -1, -1, 0},
        {"ITEM with two values",
         601,
         34,
         -1,
         "ITEM 3+1-2 EXEC",
         "ITEM 3+1-2 EXEC",
         {"ITEM 34 3 [+1]", "ITEM 34 4 [-2]"},
         34,
         -1,
         0},
        {"ITEM values on consecutive items",
         601,
         -1,
         -1,
         "ITEM 1+5+6-7 EXEC",
         "ITEM 1+5+6-7 EXEC",
         {"ITEM 65535 1 [+5]", "ITEM 65535 2 [+6]", "ITEM 65535 3 [-7]"},
         -1,
         -1,
         0},
        {"decimal value",
         601,
         -1,
         -1,
         "ITEM 27+12.5 EXEC",
         "ITEM 27+12.5 EXEC",
         {"ITEM 65535 27 [+12.5]"},
         -1,
         -1,
         0},
        {"EXEC without ITEM does nothing", 601, -1, -1, "1+5 EXEC", "1+5 EXEC", {}, -1, -1, 0},
        {"an item number too long for an int",
         601,
         -1,
         -1,
         "ITEM 99999999999999+1+2 EXEC",
         "ITEM 99999999999999+1+2 EXEC",
         {"ITEM 65535 1000000000 [+1]", "ITEM 65535 1000000001 [+2]"},
         -1,
         -1,
         0},
        {"CLEAR after EXEC empties the pad",
         601,
         -1,
         -1,
         "ITEM 3 EXEC CLEAR",
         "",
         {"ITEM 65535 3 []"},
         -1,
         -1,
         0},
        {"CLEAR in an entry removes one key", 201, -1, -1, "ITEM 35 CLEAR", "ITEM 3", {}, -1, -1, 0},
        {"CLEAR on an empty pad", 201, -1, -1, "CLEAR", "", {}, -1, -1, 0},
        {"RESUME drops the DISP first", 201, 20, 6, "RESUME", "", {}, 20, -1, 0},
        {"a second RESUME drops the SPEC", 201, 20, 6, "RESUME RESUME", "", {}, -1, -1, 0},
        {"RESUME keeps the pad", 201, 20, -1, "ITEM 2 RESUME", "ITEM 2", {}, -1, -1, 0},
    };
    for (const EntryCase& c : cases) {
        // Adds the case's description to each failure below, which would otherwise show only the
        // values.
        SCOPED_TRACE(c.what);
        Restart();
        // The recorded calls belong to the fixture and not to the loaded vessel, so they would
        // carry over from the case before.
        calls.clear();
        Atlantis* sts = LoadInMode(c.mode);
        ASSERT_NE(sts, nullptr);
        ASSERT_EQ(sts->GetGPCMajorMode(), static_cast<int>(c.mode));
        IDP* idp = sts->GetIDP(1);
        // The pages are set directly so that the keys under test start from a known state without
        // a SPEC entry of their own on the pad.
        idp->SetSpec(c.spec);
        idp->SetDisp(c.disp);
        Type(idp, c.keys);
        EXPECT_EQ(idp->GetScratchPadLineString(), c.pad);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(idp->GetSpec(), c.specAfter);
        EXPECT_EQ(idp->GetDisp(), c.dispAfter);
        // Read before a step is taken, because the step would carry out the request.
        EXPECT_EQ(sts->GetGPCSystem()->GetPendingMajorMode(), c.pendingMode);
    }
}

TEST_F(IDPTest, AcceptedOPSRequestTakesEffectAtTheNextStep) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    Type(sts->GetIDP(2), "OPS 202 PRO");
    // PRO does not change the mode by itself; it is still 201 until the step.
    EXPECT_EQ(sts->GetGPCMajorMode(), 201);
    test->step();
    EXPECT_EQ(sts->GetGPCMajorMode(), 202);
    // From 202 only 201 may be asked for.
    Type(sts->GetIDP(2), "OPS 801 PRO");
    test->step();
    EXPECT_EQ(sts->GetGPCMajorMode(), 202);
}

TEST_F(IDPTest, FullPadReplacesItsLastKey) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    IDP* idp = sts->GetIDP(1);
    Type(idp, "ITEM");
    // ITEM counts as one key although it shows five characters, so 119 digits more make exactly
    // 120 keys and fill the pad.
    for (int i = 0; i < 119; ++i) Type(idp, "1");
    ASSERT_EQ(idp->GetScratchPadLength(), IDP::SCRATCH_PAD_KEYS);
    Type(idp, "2");  // the 121st key
    EXPECT_EQ(idp->GetScratchPadLength(), IDP::SCRATCH_PAD_KEYS);
    const std::uint8_t* codes = idp->GetScratchPadKeyCodes();
    EXPECT_EQ(codes[IDP::SCRATCH_PAD_KEYS - 1], KeyCodes("2")[0]);
    EXPECT_EQ(codes[IDP::SCRATCH_PAD_KEYS - 2], KeyCodes("1")[0]);
    // The code array has one place more than the pad has keys, so a full pad still ends in 0.
    EXPECT_EQ(codes[IDP::SCRATCH_PAD_KEYS], 0);
    const std::string text = idp->GetScratchPadLineString();
    EXPECT_EQ(text, "ITEM " + std::string(118, '1') + "2");

    Type(idp, "CLEAR");  // removes the 120th key
    EXPECT_EQ(idp->GetScratchPadLength(), IDP::SCRATCH_PAD_KEYS - 1);
    EXPECT_EQ(idp->GetScratchPadLineString(), "ITEM " + std::string(118, '1'));

    // Code 0 ends the pad; it is not stored, so it cannot cut the entry short.
    idp->PutKey(0, 0);
    // Codes outside 8 bits must be refused before they are narrowed: 256 would become 0, the end
    // mark, and -3 would become 253.
    idp->PutKey(0, -3);
    idp->PutKey(0, 256);
    EXPECT_EQ(idp->GetScratchPadLength(), IDP::SCRATCH_PAD_KEYS - 1);
}

TEST_F(IDPTest, LongEntryTextIsCut) {
    Atlantis* sts = LoadInMode(201);
    ASSERT_NE(sts, nullptr);
    IDP* idp = sts->GetIDP(1);
    constexpr int kGPCIDP = 4;  // eight characters of text; not on the key field
    for (int i = 0; i < 60; ++i) idp->PutKey(0, kGPCIDP);
    // All 60 keys are kept, although their texts add up to 480 characters. The limit applies to
    // the text line, not to the stored keys.
    EXPECT_EQ(idp->GetScratchPadLength(), 60u);
    EXPECT_EQ(idp->GetScratchPadLineString().size(), IDP::SCRATCH_PAD_TEXT);
}

TEST_F(IDPTest, PaintsTheDISPInPreferenceToTheSPEC) {
    Atlantis* sts = LoadInMode(601);  // no flight software paints before the probe
    ASSERT_NE(sts, nullptr);
    IDP* idp = sts->GetIDP(3);
    // The display is built without a director and serves merely as something to paint on.
    vc::MDU crt(nullptr, "CRT3", Atlantis::MDUID_CRT3);
    struct Case {
        std::int16_t spec, disp;
        const char* call;
    } const cases[] = {
        {-1, -1, "PAINT 65535"}, {20, -1, "PAINT 20"}, {20, 6, "PAINT 6"}, {-1, 18, "PAINT 18"}};
    // The page painted is the DISP if there is one, otherwise the SPEC, otherwise 65535 for none.
    // With SPEC 20 and DISP 6 both set, the probe is asked for page 6.
    for (const Case& c : cases) {
        calls.clear();
        idp->SetSpec(c.spec);
        idp->SetDisp(c.disp);
        EXPECT_TRUE(idp->OnPaint(&crt));
        // Comparing the whole list also checks that one OnPaint leads to a single paint call.
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
}

}  // namespace
}  // namespace orbiter_test
