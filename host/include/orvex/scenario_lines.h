// Keys and values of scenario lines: the one way the host and every module recognise a key and read
// its value. Numbers are read with the readers of scenario_numbers.h.
//
// A key is taken only as a whole word at the start of the line, in any letter case: it must be
// followed by the end of the line, a blank or a tab, so "SECTION_COUNTX 2" is no "SECTION_COUNT" line
// and a key that begins another key ("RSS", "RSS_OWP") never takes the longer one's line. A key may
// hold a blank itself ("ENGINE FAIL", "IDP1 SPEC").
//
// A value that cannot be read leaves the reader's target untouched, so the caller keeps what it had and
// writes one line with LogBadScenarioLine.
#pragma once

#include <orvex/scenario_numbers.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex {

//! A scenario letter in upper case. Keys are ASCII, so this is toupper of the "C" locale the host
//! runs in, without a library call for every character of every key compared.
constexpr unsigned char ScenarioUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

//! The value text after key when line starts with key as a whole word (any letter case): it starts
//! at the blank or tab after the key, or is empty when the key ends the line. Null when line is null
//! or does not hold the key.
const char* ScenarioKeyValue(const char* line, std::string_view key);

//! True when text holds nothing but blanks and tabs (or is null).
bool IsScenarioLineEnd(const char* text);

//! A flag written as 0 or 1, stored as false or true; as ReadScenarioInt otherwise.
bool ReadScenarioFlag(const char* text, bool& value, const char** end = nullptr);

//! The rest of the line after one separating blank or tab, as it stands (inner and trailing blanks
//! included), cut to maxLength characters. An empty value text gives an empty string.
std::string ReadScenarioText(const char* text, std::size_t maxLength);

//! The first word (blanks and tabs before it skipped), cut to maxLength characters. False, value
//! untouched, when there is none.
bool ReadScenarioWord(const char* text, std::string& value, std::size_t maxLength,
                      const char** end = nullptr);

// A refused line is logged once and leaves its key's state as it was. A vessel says which vessel and key
// and what it goes on with; a part of a vessel, which knows neither, names itself. Both lines are cut
// where the host's formatted log lines are.

//! "(where) vessel: bad KEY line "LINE"; KEPT".
void LogBadScenarioLine(std::string_view where, std::string_view vessel, std::string_view key,
                        std::string_view line, std::string_view kept);
//! "(where) Bad value in scenario line "LINE"; ignored.", cut at 399 characters.
void LogBadScenarioValue(std::string_view where, std::string_view line);

}  // namespace orvex
