// Messages the host sends a vessel through VESSEL3::clbkGeneric(msgid, prm, context), besides
// message 2 (a script object of the vessel is made, see core/lua_host.h).
//
// The text messages below share one form. prm is the size of the char buffer at context, which is
// empty on entry. A vessel with an answer writes it there, cut to fit and NUL-terminated, and returns
// the length of its whole answer without the NUL, as snprintf counts it; the host asks again with a
// buffer that fits when the answer was cut. A vessel never writes more than prm bytes. The default
// answer, 0, means the vessel has nothing to say.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

//! The names of the vessel's own trace columns, separated by commas ("met_s,major_mode"). A name is
//! lower-case letters, digits and '_'; the host replaces other characters with '_'. The runner's trace
//! adds them after its own columns, and a script reads them with vessel:get_value(name). The names of a
//! vessel stay the same for the whole run.
inline constexpr int VMSG_TRACE_COLUMNS = 0x0F02;
//! The values of those columns now, in the same order, separated by commas. A value may be empty (not
//! known yet); a number is written as plain decimal text. Line breaks and quotes are replaced.
inline constexpr int VMSG_TRACE_VALUES = 0x0F03;
//! What the vessel has to say about the run so far, in lines of text ending in '\n', for the runner's
//! summary at the end of a run.
inline constexpr int VMSG_REPORT = 0x0F04;
//! The vessel's audit of its discrete wiring, in lines of text ending in '\n': a summary line, then
//! one line per finding (bundles asked for with conflicting line counts, ports on a line beyond their
//! bundle's count, lines only written or only read). Asked for after post-creation.
inline constexpr int VMSG_WIRING_REPORT = 0x0F05;

namespace orvex {

//! A vessel's answer to a text message: text copied into the host's buffer of size bytes, cut to fit
//! and NUL-terminated; returns the whole length (0 without a buffer).
inline int AnswerText(const std::string& text, int size, void* buffer) {
    if (buffer == nullptr || size <= 0) return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return static_cast<int>(text.size());
}

}  // namespace orvex
