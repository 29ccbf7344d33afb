/*
 * Packs crew entries into a flat run of 16-bit words and unpacks them again. Nothing separates the
 * entries, so the reader finds the next one only through the length word of the one before.
 */
#include "dps/CrewEntryWords.h"

#include <algorithm>

namespace dps {

namespace {
constexpr std::size_t kHeaderWords = 5;
}

void AppendCrewEntry(std::vector<std::uint16_t>& words, const CrewEntry& entry) {
    const std::size_t length = std::min(entry.text.size(), CREW_ENTRY_TEXT_WORDS);
    // Going through unsigned keeps the bits of a negative number: -2 travels as FFFF, FFFE and the
    // reader joins them to -2 again.
    const auto number = static_cast<std::uint32_t>(entry.number);
    words.push_back(entry.kind);
    words.push_back(entry.spec);
    words.push_back(static_cast<std::uint16_t>(number >> 16));
    words.push_back(static_cast<std::uint16_t>(number & 0xFFFFu));
    words.push_back(static_cast<std::uint16_t>(length));
    for (std::size_t i = 0; i < length; ++i) words.push_back(static_cast<unsigned char>(entry.text[i]));
}

std::vector<CrewEntry> ReadCrewEntries(const std::vector<std::uint16_t>& words) {
    std::vector<CrewEntry> entries;
    std::size_t at = 0;
    // The position never passes words.size(), because the checks below admit only entries that
    // fit, so this unsigned subtraction cannot wrap.
    while (words.size() - at >= kHeaderWords) {
        const std::uint16_t kind = words[at];
        if (kind != CrewEntry::ITEM && kind != CrewEntry::EXEC && kind != CrewEntry::OPS) break;
        const std::size_t length = words[at + 4];
        if (length > CREW_ENTRY_TEXT_WORDS || words.size() - at - kHeaderWords < length) break;
        CrewEntry entry;
        entry.kind = static_cast<CrewEntry::Kind>(kind);
        entry.spec = words[at + 1];
        entry.number =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(words[at + 2]) << 16) | words[at + 3]);
        for (std::size_t i = 0; i < length; ++i)
            entry.text.push_back(static_cast<char>(words[at + kHeaderWords + i] & 0xFFu));
        entries.push_back(std::move(entry));
        at += kHeaderWords + length;
    }
    return entries;
}

}  // namespace dps
