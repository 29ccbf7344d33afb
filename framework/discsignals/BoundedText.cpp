#include "discsignals/BoundedText.h"

#include <orvex/oapi.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace fw {

namespace {

// The framework's lines fit a buffer on the stack; a line written in flight then costs the module
// no heap allocation beyond its text.
constexpr std::size_t kStackLine = 512;

std::string FormatV(std::size_t limit, const char* format, va_list args) {
    if (limit == 0) return {};
    char stackLine[kStackLine];
    std::unique_ptr<char[]> heapLine;
    char* line = stackLine;
    if (limit > kStackLine) {
        heapLine = std::make_unique<char[]>(limit);
        line = heapLine.get();
    }
    const int n = std::vsnprintf(line, limit, format, args);
    if (n < 0) return {};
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
    const int n = std::vsnprintf(line, limit, format, args);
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
        if (std::toupper(static_cast<unsigned char>(*line)) !=
            std::toupper(static_cast<unsigned char>(*keyword)))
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
