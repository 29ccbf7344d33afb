// Keys and values of scenario lines, as the host and every module read them.
#include <gtest/gtest.h>
#include <orvex/scenario_lines.h>

#include <cctype>
#include <string>

namespace {

TEST(ScenarioLines, AKeyIsTakenOnlyAsAWholeWordInAnyLetterCase) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;  //!< null: the line does not hold the key
    };
    const Case cases[] = {
        {"SECTION_COUNT 3", "SECTION_COUNT", " 3"},
        {"section_count\t3", "SECTION_COUNT", "\t3"},
        {"SECTION_COUNT", "SECTION_COUNT", ""},
        {"SECTION_COUNTX 3", "SECTION_COUNT", nullptr},
        {"SECTION_COUNT3", "SECTION_COUNT", nullptr},
        {"SECTION_COUN 3", "SECTION_COUNT", nullptr},
        {" SECTION_COUNT 3", "SECTION_COUNT", nullptr},  // the host hands lines over without indent
        {"RSS_OWP 0 0.5", "RSS", nullptr},               // a key that begins a longer one
        {"ENGINE FAIL 1 10", "ENGINE FAIL", " 1 10"},    // a key holding a blank
        {"ENGINE FAILED 1", "ENGINE FAIL", nullptr},
        {"IDP2 SPEC 3", "IDP2 SPEC", " 3"},
        {"IDP22 SPEC 3", "IDP2 SPEC", nullptr},
        {"", "ODS", nullptr},
        {"ODS", "", nullptr},
        {"@panel x", "@PANEL", " x"},
        {"`PANEL x", "@PANEL", nullptr},  // the characters next to the letters are no letters
        {"{X 1", "[X", nullptr},
        {"\xe9T\xc9 1", "\xc9T\xc9", nullptr},  // only ASCII letters have a case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.key);
        const char* value = orvex::ScenarioKeyValue(c.line, c.key);
        if (c.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        }
    }
    EXPECT_EQ(orvex::ScenarioKeyValue(nullptr, "ODS"), nullptr);
}

TEST(ScenarioLines, LettersFoldAsTheCLocaleFoldsThem) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(orvex::ScenarioUpper(static_cast<unsigned char>(c)), std::toupper(c)) << c;
}

TEST(ScenarioLines, FlagsAreZeroOrOne) {
    const std::pair<const char*, int> cases[] = {
        // -1: refused
        {" 0", 0}, {"1", 1}, {"\t1 0", 1}, {"2", -1}, {"-1", -1}, {"1.0", -1}, {"yes", -1}, {"", -1},
    };
    for (const auto& [text, expected] : cases) {
        bool flag = true;
        EXPECT_EQ(orvex::ReadScenarioFlag(text, flag), expected >= 0) << text;
        EXPECT_EQ(flag, expected != 0) << text;  // a refused text leaves the flag as it was
    }
}

TEST(ScenarioLines, TextIsTheRestOfTheLineAfterOneSeparator) {
    struct Case {
        const char* value;
        std::size_t maxLength;
        const char* text;
    };
    const Case cases[] = {
        {" Atlantis", 255, "Atlantis"},
        {"  two blanks ", 255, " two blanks "},  // only the separator goes
        {"\tSTS-1 launch", 255, "STS-1 launch"},
        {" abcdef", 3, "abc"},
        {"", 255, ""},
        {nullptr, 255, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(orvex::ReadScenarioText(c.value, c.maxLength), c.text) << c.text;
}

TEST(ScenarioLines, AWordEndsAtABlankAndIsCut) {
    std::string word = "kept";
    const char* end = nullptr;
    EXPECT_TRUE(orvex::ReadScenarioWord(" \tLC39A rest", word, 255, &end));
    EXPECT_EQ(word, "LC39A");
    EXPECT_STREQ(end, " rest");
    EXPECT_TRUE(orvex::ReadScenarioWord(" LC39A", word, 2));
    EXPECT_EQ(word, "LC");
    for (const char* none : {"", "   ", "\t"}) {
        word = "kept";
        EXPECT_FALSE(orvex::ReadScenarioWord(none, word, 255)) << '"' << none << '"';
        EXPECT_EQ(word, "kept");
    }
}

TEST(ScenarioLines, OnlyBlanksEndALine) {
    for (const char* end : {"", "  ", "\t \t"})
        EXPECT_TRUE(orvex::IsScenarioLineEnd(end)) << '"' << end << '"';
    for (const char* more : {" 1", "x", "\t;"}) EXPECT_FALSE(orvex::IsScenarioLineEnd(more)) << more;
}

}  // namespace
