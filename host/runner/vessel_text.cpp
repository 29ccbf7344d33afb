/*
 * Turns a vessel's free-form text answers into trace column names, CSV cells, report lines and Lua
 * values. Every query goes through VesselText, which fetches the raw answer; the helpers above it
 * then clean the text for its destination. Names and values come from two separate messages and
 * are paired only by position, so neither list may drop an empty entry. Nothing is cached: each
 * lookup asks the vessel again.
 */
#include "runner/vessel_text.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <orvex/messages.h>
#include <orvex/vessel.h>

#include <cstdlib>
#include <vector>

#include "core/host.h"
#include "core/host_vessel.h"
#include "core/lua_host.h"

namespace orvex::runner {

namespace {

//! A column name of [a-z0-9_]: upper case is lowered, anything else becomes '_'.
std::string ColumnName(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        name += plain ? c : '_';
    }
    return name;
}

//! One CSV cell: no separators, quotes or control characters, no padding.
std::string Cell(const std::string& raw) {
    std::string s;
    // The unsigned cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative
    // and so blank as control characters. Commas are not handled here because callers split at
    // them first.
    for (char c : raw) s += (c == '"' || static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

//! Lines of text ending in '\n', control characters other than line breaks and tabs dropped.
std::string TextLines(const std::string& raw) {
    std::string text;
    for (char c : raw)
        if (c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) text += c;
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

int l_get_value(lua_State* L) {
    host::HostVessel* hv = host::LuaHost::checkVessel(L, 1);
    const std::string column = luaL_checkstring(L, 2);
    const std::optional<std::string> value = VesselValue(*hv, column);
    if (!value) {
        lua_pushnil(L);
        return 1;
    }
    const char* begin = value->c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    // The whole text must parse: "12.5" gives a number, while "12 kg" stops at the space and stays
    // text. An empty value is returned as an empty string, not nil.
    if (!value->empty() && end != begin && *end == '\0')
        lua_pushnumber(L, number);
    else
        lua_pushstring(L, begin);
    return 1;
}

}  // namespace

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string VesselText(host::HostVessel& vessel, int message) {
    if (!vessel.clbk3) return {};
    std::size_t size = 1024;
    std::vector<char> buffer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The extra byte leaves room for the terminator set at buffer[size] below, even if the
        // vessel fills all size bytes.
        buffer.assign(size + 1, '\0');
        const int length = vessel.clbk3->clbkGeneric(message, static_cast<int>(size), buffer.data());
        if (length <= 0) return {};
        buffer[size] = '\0';
        const auto wanted = static_cast<std::size_t>(length);
        // The answer fits, or it will never fit: take what was written.
        if (wanted < size || size >= kMaxAnswer) break;
        // An answer of 3000 bytes fails the first try at 1024 and is asked for again with 3001, so
        // that wanted < size holds.
        size = std::min(wanted + 1, kMaxAnswer);
    }
    return std::string(buffer.data());
}

std::vector<std::string> VesselColumns(host::HostVessel& vessel) {
    const std::string text = VesselText(vessel, VMSG_TRACE_COLUMNS);
    // SplitCommas would turn an empty answer into one unnamed column.
    if (text.empty()) return {};
    std::vector<std::string> names;
    // Trimming comes first, so " Fuel Kg " becomes "fuel_kg" without underscores from its padding.
    for (const std::string& raw : SplitCommas(text)) names.push_back(ColumnName(Cell(raw)));
    return names;
}

std::vector<std::string> VesselValues(host::HostVessel& vessel, std::size_t columns) {
    std::vector<std::string> values = SplitCommas(VesselText(vessel, VMSG_TRACE_VALUES));
    // Pads a short answer with empty cells and drops surplus values, so callers can index by
    // column.
    values.resize(columns);
    for (std::string& v : values) v = Cell(v);
    return values;
}

std::optional<std::string> VesselValue(host::HostVessel& vessel, const std::string& column) {
    const std::vector<std::string> names = VesselColumns(vessel);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == column) return VesselValues(vessel, names.size())[i];
    return std::nullopt;
}

std::string VesselReport(host::HostVessel& vessel) {
    return TextLines(VesselText(vessel, VMSG_REPORT));
}

std::string VesselWiringReport(host::HostVessel& vessel) {
    return TextLines(VesselText(vessel, VMSG_WIRING_REPORT));
}

void RegisterValueMethod(host::Host& host) {
    host.registerVesselMethod("get_value", l_get_value);
}

}  // namespace orvex::runner
