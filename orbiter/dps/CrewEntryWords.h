// The words in which a display processor hands a crew entry to the GPCs over its keyboard bus.
//
// A GPC's keyboard-bus controller polls the display processor's "DK" terminal with a command of mode
// POLL_MODE; the processor answers by writing its waiting entries into that terminal's buffer, which
// the controller then reads back. One entry is
//   kind, SPEC page (unsigned 16-bit, 65535 for none), number (high word, low word), text length, text
// with one character per word; the number is the item (ITEM) or the major mode (OPS), 0 for EXEC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dps {

struct CrewEntry {
    enum Kind : std::uint16_t { ITEM = 1, EXEC = 2, OPS = 3 };
    Kind kind = EXEC;
    std::uint16_t spec = 0;
    std::int32_t number = 0;
    std::string text;  //!< ITEM value text, sign included; empty for none
};

//! The mode of the keyboard poll command.
inline constexpr std::uint32_t CREW_ENTRY_POLL_MODE = 1;
//! Longest value text carried; a scratch pad never holds a longer one.
inline constexpr std::size_t CREW_ENTRY_TEXT_WORDS = 255;

//! Appends one entry's words.
void AppendCrewEntry(std::vector<std::uint16_t>& words, const CrewEntry& entry);
//! The entries in the words; a truncated or unknown entry ends the list.
std::vector<CrewEntry> ReadCrewEntries(const std::vector<std::uint16_t>& words);

}  // namespace dps
