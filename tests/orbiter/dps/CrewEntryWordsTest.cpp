// The words a display processor hands its crew entries over in: what goes in comes out, and words that
// are cut short or unknown end the list instead of being read past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dps/CrewEntryWords.h"

namespace orbiter_test {
namespace {

using dps::CrewEntry;

// Turns the entries into one string so that two lists can be compared whole and a mismatch prints
// readable fields. An OPS entry for -801 with spec 34 ends in ":34:-801:[] ", where the brackets
// keep an empty text visible.
std::string Describe(const std::vector<CrewEntry>& entries) {
    std::string text;
    for (const CrewEntry& e : entries)
        text += std::to_string(e.kind) + ":" + std::to_string(e.spec) + ":" + std::to_string(e.number) +
                ":[" + e.text + "] ";
    return text;
}

TEST(CrewEntryWordsTest, EntriesComeBackAsTheyWentIn) {
    // The values sit where 16-bit words could lose something: 65535 fills a word, 1000000000 does
    // not fit in one, -801 must keep its sign, and an empty text must not swallow the entry behind
    // it.
    const std::vector<CrewEntry> entries = {
        {CrewEntry::ITEM, 65535, 3, "+1.25"},
        {CrewEntry::ITEM, 20, 1000000000, ""},
        {CrewEntry::EXEC, 0, 0, ""},
        {CrewEntry::OPS, 34, -801, ""},
    };
    std::vector<std::uint16_t> words;
    for (const CrewEntry& e : entries) dps::AppendCrewEntry(words, e);
    EXPECT_EQ(Describe(dps::ReadCrewEntries(words)), Describe(entries));
}

TEST(CrewEntryWordsTest, ShortOrUnknownWordsEndTheList) {
    std::vector<std::uint16_t> one;
    dps::AppendCrewEntry(one, {CrewEntry::ITEM, 1, 2, "-3"});
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        std::size_t entries;
    };
    // The text comes last, so dropping the final word leaves a header that promises more text than
    // follows. The whole entry is then expected to vanish, not to come back shortened.
    std::vector<std::uint16_t> cut = one;
    cut.pop_back();
    std::vector<std::uint16_t> unknown = one;
    // Five words make a complete header, so the kind 9 is what ends the list here, not a lack of
    // words. The entry in front of it still counts.
    unknown.insert(unknown.end(), {9, 0, 0, 0, 0});
    std::vector<std::uint16_t> tooLong = one;
    // The fifth header word is the text length, here 1000 with no text behind it. The reader must
    // stop there and still return the first entry.
    tooLong.insert(tooLong.end(), {CrewEntry::ITEM, 0, 0, 0, 1000});
    const Case cases[] = {
        {"nothing", {}, 0},
        {"half a header", {CrewEntry::EXEC, 0}, 0},
        {"text cut short", cut, 0},
        {"an unknown kind after one entry", unknown, 1},
        {"a text longer than any pad after one entry", tooLong, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(dps::ReadCrewEntries(c.words).size(), c.entries) << c.what;
}

TEST(CrewEntryWordsTest, AnOverlongTextIsCutToTheLongestCarried) {
    std::vector<std::uint16_t> words;
    // The text is shortened when it is appended: 400 characters go in, and the entry still reads
    // back as one valid entry instead of ending the list.
    dps::AppendCrewEntry(words, {CrewEntry::ITEM, 1, 2, std::string(400, '7')});
    const auto entries = dps::ReadCrewEntries(words);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, std::string(dps::CREW_ENTRY_TEXT_WORDS, '7'));
}

}  // namespace
}  // namespace orbiter_test
