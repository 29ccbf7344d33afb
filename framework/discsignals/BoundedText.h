// Bounded text formatting for the framework's log, debug and scenario lines.
//
// Log lines of the framework have fixed lengths (400, 300 or 256 characters including the
// terminator); longer text is cut there, never written past a buffer.
#pragma once

#include <cstddef>
#include <string>

namespace fw {

//! printf-style text of at most limit − 1 characters.
std::string BoundedFormat(std::size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
//! Formats like BoundedFormat and writes the result as one host log line.
void WriteLog(std::size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
//! Formats into the host's one-line debug buffer (256 characters including the terminator).
void WriteDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

//! Size of the host's debug line buffer.
constexpr std::size_t kDebugLineSize = 256;

//! Case-insensitive test that line starts with keyword (of its full length).
bool StartsWithNoCase(const char* line, const char* keyword);

//! Reads a name that runs to the first blank outside double quotes or the end of text; a quote toggles
//! the quoted state and is not copied. At most maxLength characters are kept. Returns the position
//! where the scan stopped (the blank or the terminator).
const char* ReadQuotedName(const char* text, std::size_t maxLength, std::string& name);

}  // namespace fw
