#include "discsignals/BoundedText.h"

#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace fw {

namespace {

// The framework's lines fit a buffer on the stack; a line written in flight then costs the module
// no heap allocation beyond its text.
constexpr std::size_t kStackLine = 512;

//! Writes the lines whose only conversions are %s, %d, %c and %% without vsnprintf, which costs most of a
//! log line; false (nothing written) for any other conversion or a null text, which vsnprintf then
//! writes as before. The text is cut at limit - 1 characters as vsnprintf cuts it.
bool FormatPlain(char* line, std::size_t limit, const char* format, va_list args) {
    for (const char* f = std::strchr(format, '%'); f != nullptr; f = std::strchr(f + 2, '%'))
        if (f[1] != 's' && f[1] != 'd' && f[1] != 'c' && f[1] != '%') return false;
    const std::size_t room = limit - 1;
    std::size_t n = 0;
    auto put = [&](const char* text, std::size_t length) {
        length = std::min(length, room - n);
        std::memcpy(line + n, text, length);
        n += length;
    };
    for (const char* f = format; *f != '\0'; ++f) {
        const char* plain = f;
        f = std::strchr(plain, '%');
        if (f == nullptr) {
            put(plain, std::strlen(plain));
            break;
        }
        put(plain, static_cast<std::size_t>(f - plain));
        ++f;
        if (*f == 's') {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) return false;
            put(text, std::strlen(text));
        } else if (*f == 'd') {
            char digits[16];
            const auto result = std::to_chars(digits, digits + sizeof digits, va_arg(args, int));
            put(digits, static_cast<std::size_t>(result.ptr - digits));
        } else if (*f == 'c') {
            const char c = static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
            put(&c, 1);
        } else {
            put(f, 1);
        }
    }
    line[n] = '\0';
    return true;
}

//! vsnprintf into line (limit > 0), through FormatPlain where it can.
int FormatInto(char* line, std::size_t limit, const char* format, va_list args) {
    va_list plain;
    va_copy(plain, args);
    const bool done = FormatPlain(line, limit, format, plain);
    va_end(plain);
    return done ? 0 : std::vsnprintf(line, limit, format, args);
}

std::string FormatV(std::size_t limit, const char* format, va_list args) {
    if (limit == 0) return {};
    char stackLine[kStackLine];
    std::unique_ptr<char[]> heapLine;
    char* line = stackLine;
    if (limit > kStackLine) {
        heapLine = std::make_unique<char[]>(limit);
        line = heapLine.get();
    }
    if (FormatInto(line, limit, format, args) < 0) return {};
    return std::string(line);
}

}  // namespace

std::string BoundedFormat(std::size_t limit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(limit, format, args);
    va_end(args);
    return text;
}

void WriteLog(std::size_t limit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (limit == 0 || limit > kStackLine) {
        const std::string text = FormatV(limit, format, args);
        va_end(args);
        oapiWriteLog(text.c_str());
        return;
    }
    char line[kStackLine];
    const int n = FormatInto(line, limit, format, args);
    va_end(args);
    oapiWriteLog(n < 0 ? "" : line);
}

void WriteDebugLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(oapiDebugString(), kDebugLineSize, format, args);
    va_end(args);
}

bool StartsWithNoCase(const char* line, const char* keyword) {
    if (line == nullptr) return false;
    for (; *keyword != '\0'; ++line, ++keyword) {
        if (*line == '\0') return false;
        if (orvex::ScenarioUpper(static_cast<unsigned char>(*line)) !=
            orvex::ScenarioUpper(static_cast<unsigned char>(*keyword)))
            return false;
    }
    return true;
}

const char* ReadQuotedName(const char* text, std::size_t maxLength, std::string& name) {
    name.clear();
    bool quoted = false;
    for (; *text != '\0'; ++text) {
        if (*text == '"') {
            quoted = !quoted;
        } else if (*text == ' ' && !quoted) {
            break;
        } else if (name.size() < maxLength) {
            name.push_back(*text);
        }
    }
    return text;
}

}  // namespace fw
