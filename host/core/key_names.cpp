/*
 * Turns key names typed as text into OAPI key codes, alone or with modifiers held. A chord such as
 * "CTRL+F4" is cut at its plus signs from the left: leading modifier words become codes in a list,
 * and what remains is looked up as one key name in a constant table. Both functions keep no state
 * between calls and report an unknown name with an empty optional, logging nothing.
 */
#include "core/key_names.h"

#include <orvex/keys.h>

#include <cctype>
#include <utility>

#include "core/files.h"

namespace orvex::host {

namespace {

// Several names may share one code, as "ESC" and "ESCAPE" do, but a name should occur once, since
// the search stops at its first match. A name containing '+' needs care because parseKeyChord
// splits there: "NUMPAD+" survives since its plus is the last character, whereas a name starting
// with a modifier word and a plus would be cut apart.
const std::pair<const char*, DWORD> kNames[] = {
    {"ESCAPE", OAPI_KEY_ESCAPE},
    {"ESC", OAPI_KEY_ESCAPE},
    {"1", OAPI_KEY_1},
    {"2", OAPI_KEY_2},
    {"3", OAPI_KEY_3},
    {"4", OAPI_KEY_4},
    {"5", OAPI_KEY_5},
    {"6", OAPI_KEY_6},
    {"7", OAPI_KEY_7},
    {"8", OAPI_KEY_8},
    {"9", OAPI_KEY_9},
    {"0", OAPI_KEY_0},
    {"MINUS", OAPI_KEY_MINUS},
    {"-", OAPI_KEY_MINUS},
    {"EQUALS", OAPI_KEY_EQUALS},
    {"=", OAPI_KEY_EQUALS},
    {"BACKSPACE", OAPI_KEY_BACK},
    {"BACK", OAPI_KEY_BACK},
    {"TAB", OAPI_KEY_TAB},
    {"Q", OAPI_KEY_Q},
    {"W", OAPI_KEY_W},
    {"E", OAPI_KEY_E},
    {"R", OAPI_KEY_R},
    {"T", OAPI_KEY_T},
    {"Y", OAPI_KEY_Y},
    {"U", OAPI_KEY_U},
    {"I", OAPI_KEY_I},
    {"O", OAPI_KEY_O},
    {"P", OAPI_KEY_P},
    {"LBRACKET", OAPI_KEY_LBRACKET},
    {"[", OAPI_KEY_LBRACKET},
    {"RBRACKET", OAPI_KEY_RBRACKET},
    {"]", OAPI_KEY_RBRACKET},
    {"RETURN", OAPI_KEY_RETURN},
    {"ENTER", OAPI_KEY_RETURN},
    {"LCTRL", OAPI_KEY_LCONTROL},
    {"A", OAPI_KEY_A},
    {"S", OAPI_KEY_S},
    {"D", OAPI_KEY_D},
    {"F", OAPI_KEY_F},
    {"G", OAPI_KEY_G},
    {"H", OAPI_KEY_H},
    {"J", OAPI_KEY_J},
    {"K", OAPI_KEY_K},
    {"L", OAPI_KEY_L},
    {"SEMICOLON", OAPI_KEY_SEMICOLON},
    {";", OAPI_KEY_SEMICOLON},
    {"APOSTROPHE", OAPI_KEY_APOSTROPHE},
    {"GRAVE", OAPI_KEY_GRAVE},
    {"LSHIFT", OAPI_KEY_LSHIFT},
    {"BACKSLASH", OAPI_KEY_BACKSLASH},
    {"Z", OAPI_KEY_Z},
    {"X", OAPI_KEY_X},
    {"C", OAPI_KEY_C},
    {"V", OAPI_KEY_V},
    {"B", OAPI_KEY_B},
    {"N", OAPI_KEY_N},
    {"M", OAPI_KEY_M},
    {"COMMA", OAPI_KEY_COMMA},
    {",", OAPI_KEY_COMMA},
    {"PERIOD", OAPI_KEY_PERIOD},
    {".", OAPI_KEY_PERIOD},
    {"SLASH", OAPI_KEY_SLASH},
    {"/", OAPI_KEY_SLASH},
    {"RSHIFT", OAPI_KEY_RSHIFT},
    {"NUMPAD*", OAPI_KEY_MULTIPLY},
    {"MULTIPLY", OAPI_KEY_MULTIPLY},
    {"LALT", OAPI_KEY_LALT},
    {"SPACE", OAPI_KEY_SPACE},
    {"CAPSLOCK", OAPI_KEY_CAPITAL},
    {"F1", OAPI_KEY_F1},
    {"F2", OAPI_KEY_F2},
    {"F3", OAPI_KEY_F3},
    {"F4", OAPI_KEY_F4},
    {"F5", OAPI_KEY_F5},
    {"F6", OAPI_KEY_F6},
    {"F7", OAPI_KEY_F7},
    {"F8", OAPI_KEY_F8},
    {"F9", OAPI_KEY_F9},
    {"F10", OAPI_KEY_F10},
    {"F11", OAPI_KEY_F11},
    {"F12", OAPI_KEY_F12},
    {"NUMLOCK", OAPI_KEY_NUMLOCK},
    {"SCROLL", OAPI_KEY_SCROLL},
    {"NUMPAD7", OAPI_KEY_NUMPAD7},
    {"NUMPAD8", OAPI_KEY_NUMPAD8},
    {"NUMPAD9", OAPI_KEY_NUMPAD9},
    {"NUMPAD-", OAPI_KEY_SUBTRACT},
    {"SUBTRACT", OAPI_KEY_SUBTRACT},
    {"NUMPAD4", OAPI_KEY_NUMPAD4},
    {"NUMPAD5", OAPI_KEY_NUMPAD5},
    {"NUMPAD6", OAPI_KEY_NUMPAD6},
    {"NUMPAD+", OAPI_KEY_ADD},
    {"ADD", OAPI_KEY_ADD},
    {"NUMPAD1", OAPI_KEY_NUMPAD1},
    {"NUMPAD2", OAPI_KEY_NUMPAD2},
    {"NUMPAD3", OAPI_KEY_NUMPAD3},
    {"NUMPAD0", OAPI_KEY_NUMPAD0},
    {"NUMPAD.", OAPI_KEY_DECIMAL},
    {"DECIMAL", OAPI_KEY_DECIMAL},
    {"NUMPADENTER", OAPI_KEY_NUMPADENTER},
    {"RCTRL", OAPI_KEY_RCONTROL},
    {"NUMPAD/", OAPI_KEY_DIVIDE},
    {"DIVIDE", OAPI_KEY_DIVIDE},
    {"RALT", OAPI_KEY_RALT},
    {"HOME", OAPI_KEY_HOME},
    {"UP", OAPI_KEY_UP},
    {"PAGEUP", OAPI_KEY_PRIOR},
    {"PRIOR", OAPI_KEY_PRIOR},
    {"LEFT", OAPI_KEY_LEFT},
    {"RIGHT", OAPI_KEY_RIGHT},
    {"END", OAPI_KEY_END},
    {"DOWN", OAPI_KEY_DOWN},
    {"PAGEDOWN", OAPI_KEY_NEXT},
    {"NEXT", OAPI_KEY_NEXT},
    {"INSERT", OAPI_KEY_INSERT},
    {"DELETE", OAPI_KEY_DELETE},
};

}  // namespace

// Scans the table from the top, so the cost grows with its length. The name is compared whole and
// untrimmed; parseKeyChord trims the text before it gets here.
std::optional<DWORD> keyCodeByName(const std::string& name) {
    for (const auto& [n, code] : kNames)
        if (iequals(n, name)) return code;
    return std::nullopt;
}

// Modifiers are kept in the order written, and a repeated one is listed twice. For "CTRL+NUMPAD+"
// the first plus is at 4 of 12 characters, so CTRL is taken and "NUMPAD+" remains; its plus at 6
// is the last character, which ends the loop and leaves the keypad's add key.
std::optional<KeyChord> parseKeyChord(const std::string& text) {
    KeyChord chord;
    // Only the ends of the whole text are trimmed; blanks around an inner plus stay in the pieces.
    std::string rest(trim(text));
    // The key itself may be "+" ("NUMPAD+"), so split at '+' only before the last character.
    while (true) {
        const std::size_t plus = rest.find('+');
        // Stopping at a final plus also means the cut below never leaves an empty rest, so "CTRL+"
        // reaches the lookup unsplit and is rejected.
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        const std::string mod = rest.substr(0, plus);
        // A modifier without a side means the left key.
        if (iequals(mod, "CTRL") || iequals(mod, "LCTRL"))
            chord.modifiers.push_back(OAPI_KEY_LCONTROL);
        else if (iequals(mod, "RCTRL"))
            chord.modifiers.push_back(OAPI_KEY_RCONTROL);
        else if (iequals(mod, "ALT") || iequals(mod, "LALT"))
            chord.modifiers.push_back(OAPI_KEY_LALT);
        else if (iequals(mod, "RALT"))
            chord.modifiers.push_back(OAPI_KEY_RALT);
        else if (iequals(mod, "SHIFT") || iequals(mod, "LSHIFT"))
            chord.modifiers.push_back(OAPI_KEY_LSHIFT);
        else if (iequals(mod, "RSHIFT"))
            chord.modifiers.push_back(OAPI_KEY_RSHIFT);
        else
            break;  // "NUMPAD+" and the like: the rest is the key name
        // Each pass shortens the rest by at least the plus itself, so the loop ends.
        rest = rest.substr(plus + 1);
    }
    // A lone "LSHIFT" is found here as an ordinary key, but a lone "SHIFT", "CTRL" or "ALT" is
    // not, as the table holds only the sided names. "A+B" also fails: "A" is no modifier, so the
    // text is looked up whole.
    auto code = keyCodeByName(rest);
    // An unknown key discards the modifiers already gathered, so a caller never gets a partial
    // chord.
    if (!code) return std::nullopt;
    chord.key = *code;
    return chord;
}

}  // namespace orvex::host
