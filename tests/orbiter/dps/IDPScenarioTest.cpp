// The display processors' SPEC and DISP in the scenario.
#include <gtest/gtest.h>

#include <string>

#include "dps/IDP.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

class IDPScenarioTest : public OrbiterFixture {};

TEST_F(IDPScenarioTest, SpecAndDispSurviveSaveAndLoad) {
    // IDP3 is given in lower case to show that the name and key ignore case. IDP4's line stands
    // outside a subsystem block and must still reach its processor.
    Atlantis* sts = Load(
        "OPS 201\n"
        "@SUBSYSTEM IDP1\n  IDP1 SPEC 20\n  IDP1 DISP 6\n@ENDSUBSYSTEM\n"
        "@SUBSYSTEM IDP3\n  idp3 disp 18\n@ENDSUBSYSTEM\n"
        "IDP4 SPEC 55\n");  // loose in the vessel's lines
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetIDP(1)->GetSpec(), 20);
    EXPECT_EQ(sts->GetIDP(1)->GetDisp(), 6);
    // Without a scenario line a processor starts at -1 for both pages, which means none is shown.
    EXPECT_EQ(sts->GetIDP(2)->GetSpec(), -1);
    EXPECT_EQ(sts->GetIDP(2)->GetDisp(), -1);
    EXPECT_EQ(sts->GetIDP(3)->GetSpec(), -1);
    EXPECT_EQ(sts->GetIDP(3)->GetDisp(), 18);
    EXPECT_EQ(sts->GetIDP(4)->GetSpec(), 55);

    const std::string saved = SavedVesselBlock();
    EXPECT_NE(saved.find("@SUBSYSTEM IDP1\n  IDP1 SPEC 20\n  IDP1 DISP 6\n@ENDSUBSYSTEM"), std::string::npos)
        << saved;
    // The -1 values are written out too, so the block of a processor with no pages has the same
    // two lines as the others.
    EXPECT_NE(saved.find("@SUBSYSTEM IDP2\n  IDP2 SPEC -1\n  IDP2 DISP -1\n@ENDSUBSYSTEM"), std::string::npos)
        << saved;

    Restart();
    // The pointer from before the restart is replaced here and must not be used again.
    sts = Load(saved);
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetIDP(1)->GetSpec(), 20);
    EXPECT_EQ(sts->GetIDP(1)->GetDisp(), 6);
    EXPECT_EQ(sts->GetIDP(3)->GetDisp(), 18);
    EXPECT_EQ(sts->GetIDP(4)->GetSpec(), 55);
    EXPECT_EQ(SavedVesselBlock(), saved);
}

TEST_F(IDPScenarioTest, LinesOfOtherProcessorsAndKeysAreNotTaken) {
    dps::IDP idp(nullptr, "IDP2", 2);
    // False tells the caller that the line belongs to someone else. The name must match in full,
    // so neither "IDP22" nor "IDP" passes for IDP2, and an unknown or shortened key is refused
    // even behind the right name.
    const char* const refused[] = {"IDP1 SPEC 20", "IDP2",        "IDP2 ", "IDP2 SPE",       "IDP2 MODE 3",
                                   "IDP22 SPEC 3", "IDP SPEC 20", "",      "@SUBSYSTEM IDP2"};
    for (const char* line : refused) EXPECT_FALSE(idp.OnParseLine(line)) << line;
    EXPECT_FALSE(idp.OnParseLine(nullptr));
    EXPECT_EQ(idp.GetSpec(), -1);
    EXPECT_EQ(idp.GetDisp(), -1);
}

TEST_F(IDPScenarioTest, BadPageNumbersAreLoggedAndIgnored) {
    dps::IDP idp(nullptr, "IDP2", 2);
    // Pages other than the default are set first, so that an ignored bad line can be told from one
    // that reset the page to -1.
    ASSERT_TRUE(idp.OnParseLine("IDP2 SPEC 21"));
    ASSERT_TRUE(idp.OnParseLine("Idp2 Disp 6"));
    // The numbers fail in different ways: missing, not a number, beyond a 16-bit value, below -1,
    // and too long for an integer type.
    const char* const bad[] = {"IDP2 SPEC", "IDP2 SPEC x", "IDP2 DISP 99999", "IDP2 SPEC -2",
                               "IDP2 DISP 99999999999999999999999"};
    for (const char* line : bad) {
        const std::size_t before = Log().size();
        // A bad number still returns true, because the name and key mark the line as this
        // processor's own. It is used up and logged once, and the page stays as it was.
        EXPECT_TRUE(idp.OnParseLine(line)) << line;
        ASSERT_EQ(Log().size(), before + 1) << line;
        EXPECT_EQ(Log().back(), std::string("(IDP::OnParseLine) Bad page number in scenario line \"") + line +
                                    "\"; ignored.");
    }
    EXPECT_EQ(idp.GetSpec(), 21);
    EXPECT_EQ(idp.GetDisp(), 6);
    // -1 is the one negative number accepted, since it is how a save records that no page is
    // shown.
    EXPECT_TRUE(idp.OnParseLine("IDP2 SPEC -1"));
    EXPECT_EQ(idp.GetSpec(), -1);
}

}  // namespace
}  // namespace orbiter_test
