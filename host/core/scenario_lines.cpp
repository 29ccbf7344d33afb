/*
 * Matches the key of a scenario line, reads the value behind it and logs lines that cannot be
 * used. A caller passes the line to ScenarioKeyValue and gives the pointer it returns, just behind
 * the key, to one of the readers. Those with an end parameter can report where they stopped, so
 * several values can be read in turn and IsScenarioLineEnd can check that nothing is left over. No
 * state is kept between calls.
 */
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cstring>

namespace orvex {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The longest log lines of the host's formatted writer (oapiWriteLogV) and of the vessels' parts.
constexpr std::size_t kVesselLogLength = 1023;
constexpr std::size_t kPartLogLength = 399;

// Shortens the caller's string in place before logging it.
void WriteCut(std::string& text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    oapiWriteLog(text.c_str());
}

}  // namespace

// The key must be followed by a blank or the end of the line: "FUEL" finds " 0.5" in "FUEL 0.5"
// but gives null for "FUELMAX 1". The result points into line and still includes the blank.
const char* ScenarioKeyValue(const char* line, std::string_view key) {
    if (line == nullptr || key.empty()) return nullptr;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The terminator differs from every key character, so a short line stops here.
        if (ScenarioUpper(static_cast<unsigned char>(line[i])) !=
            ScenarioUpper(static_cast<unsigned char>(key[i])))
            return nullptr;
    }
    const char* after = line + key.size();
    return *after == '\0' || IsBlank(*after) ? after : nullptr;
}

bool IsScenarioLineEnd(const char* text) {
    if (text == nullptr) return true;
    while (IsBlank(*text)) ++text;
    return *text == '\0';
}

// Accepts 0 or 1 and leaves value untouched on failure.
bool ReadScenarioFlag(const char* text, bool& value, const char** end) {
    int flag = 0;
    if (!ReadScenarioInt(text, flag, 0, 1, end)) return false;
    value = flag != 0;
    return true;
}

std::string ReadScenarioText(const char* text, std::size_t maxLength) {
    if (text == nullptr) return {};
    // Drops just the one blank that separates key and text; further blanks belong to the text.
    if (IsBlank(*text)) ++text;
    return std::string(text, std::min(std::strlen(text), maxLength));
}

bool ReadScenarioWord(const char* text, std::string& value, std::size_t maxLength, const char** end) {
    if (text == nullptr) return false;
    while (IsBlank(*text)) ++text;
    std::size_t n = 0;
    while (text[n] != '\0' && !IsBlank(text[n])) ++n;
    if (n == 0) return false;
    // A long word is cut, but end still moves past all of it: "ALPHA 3" with maxLength 3 gives
    // "ALP" and leaves " 3", so the next read does not start inside the word.
    value.assign(text, std::min(n, maxLength));
    if (end) *end = text + n;
    return true;
}

void LogBadScenarioLine(std::string_view where, std::string_view vessel, std::string_view key,
                        std::string_view line, std::string_view kept) {
    std::string text;
    text.append("(").append(where).append(") ").append(vessel).append(": bad ").append(key);
    text.append(" line \"").append(line).append("\"; ").append(kept);
    WriteCut(text, kVesselLogLength);
}

void LogBadScenarioValue(std::string_view where, std::string_view line) {
    std::string text;
    text.append("(")
        .append(where)
        .append(") Bad value in scenario line \"")
        .append(line)
        .append("\"; ignored.");
    WriteCut(text, kPartLogLength);
}

}  // namespace orvex
