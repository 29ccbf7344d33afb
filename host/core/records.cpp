/*
 * Moves animation states between closed and open, and converts them and plain numbers to scenario
 * text and back. Writing ends in to_chars and reading in from_chars, so neither depends on the
 * locale and a finite number reads back exactly. Readers change the caller's values only when the
 * whole read succeeds, and can hand back where they stopped so that the next read continues there.
 */
#include <orvex/oapi.h>
#include <orvex/records.h>
#include <orvex/scenario_numbers.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// True means the state moved, including the step that reaches an end. Opening from 0.95 with da
// 0.1 passes 1, so pos becomes 1 and the action OPEN; the next call returns false.
bool AnimState::Move(double da) {
    if (action == CLOSING) {
        pos -= da;
        if (pos <= 0.0) {
            pos = 0.0;
            action = CLOSED;
        }
        return true;
    }
    if (action == OPENING) {
        pos += da;
        if (pos >= 1.0) {
            pos = 1.0;
            action = OPEN;
        }
        return true;
    }
    return false;
}

// Saves the action as its enum number before the position, so reordering the enum would change the
// meaning of saved scenarios.
void WriteScenario_state(FILEHANDLE scn, const char* key, const AnimState& s) {
    const std::string value =
        std::to_string(static_cast<int>(s.action)) + " " + orvex::FormatScenarioNumber(s.pos);
    oapiWriteScenario_string(scn, key, value.c_str());
}

bool sscan_state(const char* str, AnimState& s) {
    int action = 0;
    double pos = 0.0;
    const char* rest = nullptr;
    // rest carries the reading point from the action to the position. Both go into locals first,
    // so a bad position does not leave s with only a new action.
    if (!orvex::ReadScenarioInt(str, action, AnimState::STOPPED, AnimState::OPENING, &rest) ||
        !orvex::ReadScenarioNumber(rest, pos, {0.0, 1.0}))
        return false;
    s.action = static_cast<AnimState::Action>(action);
    s.pos = pos;
    return true;
}

// ---- scenario numbers ----

namespace orvex {

namespace {

const char* skipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

//! The number's text from s: an optional sign, then what from_chars takes. Locale-free, so a
//! scenario reads the same under any C locale.
template <class T>
bool parseAt(const char* s, T& out, const char*& after) {
    s = skipBlanks(s);
    // from_chars takes no plus sign, so one is skipped here, but not before a second sign: "+-5"
    // fails.
    if (*s == '+' && s[1] != '-' && s[1] != '+') ++s;
    const auto [ptr, ec] = std::from_chars(s, s + std::strlen(s), out);
    if (ec != std::errc{} || ptr == s) return false;
    after = ptr;
    return true;
}

}  // namespace

bool ReadScenarioNumbers(const char* text, double* values, int count, NumberRange range, const char** end) {
    if (!text || !values || count <= 0) return false;
    constexpr int kMaxCount = 16;
    if (count > kMaxCount) return false;
    // Holds the numbers until all have passed, so "1 2 x" read for three leaves values untouched.
    double tmp[kMaxCount];
    const char* s = text;
    for (int i = 0; i < count; ++i) {
        double v = 0;
        if (!parseAt(s, v, s) || !std::isfinite(v) || !range.Contains(v)) return false;
        tmp[i] = v;
    }
    for (int i = 0; i < count; ++i) values[i] = tmp[i];
    if (end) *end = s;
    return true;
}

bool ReadScenarioNumber(const char* text, double& value, NumberRange range, const char** end) {
    return ReadScenarioNumbers(text, &value, 1, range, end);
}

bool ReadScenarioInt(const char* text, int& value, int min, int max, const char** end) {
    if (!text) return false;
    // Wider than int, so that 3000000000 is read in full and then refused by the range test
    // instead of wrapping.
    long long v = 0;
    const char* s = text;
    // "1.5" and "1e9" are no integers, not 1.
    if (!parseAt(s, v, s) || *s == '.' || *s == 'e' || *s == 'E' || v < min || v > max) return false;
    value = static_cast<int>(v);
    if (end) *end = s;
    return true;
}

std::string FormatScenarioNumber(double v) {
    if (v == 0) return "0";  // also -0, which reads back as a plain zero
    char buf[kScenarioNumberMaxChars + 8];
    // Without a precision, to_chars gives the shortest text that reads back to the same double:
    // 0.1 becomes "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string FormatScenarioNumbers(std::initializer_list<double> values) {
    std::string s;
    for (double v : values) {
        if (!s.empty()) s += ' ';
        s += FormatScenarioNumber(v);
    }
    return s;
}

bool IsNonFiniteNumberText(std::string_view token) {
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
    // Most tokens are numbers or words of other letters.
    if (token.size() < 3 || ((token[0] | 0x20) != 'n' && (token[0] | 0x20) != 'i')) return false;
    auto startsWith = [&](std::string_view word) {
        if (token.size() < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(token[i])) != word[i]) return false;
        return true;
    };
    // Besides the bare word, "nan(" with a payload counts, while "nano" does not.
    if (startsWith("nan")) return token.size() == 3 || token[3] == '(';
    if (startsWith("infinity")) return token.size() == 8;
    return startsWith("inf") && token.size() == 3;
}

}  // namespace orvex
