// The host's key codes (PC keyboard scan codes, extended keys with bit 7 set) and the key
// state that clbkConsumeDirectKey and clbkConsumeBufferedKey receive: 256 bytes, one per
// key code, bit 7 set while the key is held. "Ctrl", "Alt" and "Shift" mean either key of
// the pair.
#pragma once

#include <orvex/types.h>

// Names the slots of a key-state array and supplies the calls that read and clear them. KEYDOWN
// does the reading: the left and right KEYMOD_ tests call it with one fixed code, and the
// either-key tests combine those two. RESETKEY writes to the caller's own array, so a key it
// clears reads as up in every later test on that array.
enum : DWORD {
    OAPI_KEY_ESCAPE = 0x01,
    OAPI_KEY_1 = 0x02,
    // Digits 1 to 9 have the code digit + 1 (5 is 0x06), but 0 comes after 9 at 0x0B, so that sum
    // fails for 0.
    OAPI_KEY_2 = 0x03,
    OAPI_KEY_3 = 0x04,
    OAPI_KEY_4 = 0x05,
    OAPI_KEY_5 = 0x06,
    OAPI_KEY_6 = 0x07,
    OAPI_KEY_7 = 0x08,
    OAPI_KEY_8 = 0x09,
    OAPI_KEY_9 = 0x0A,
    OAPI_KEY_0 = 0x0B,
    OAPI_KEY_MINUS = 0x0C,
    OAPI_KEY_EQUALS = 0x0D,
    OAPI_KEY_BACK = 0x0E,
    OAPI_KEY_TAB = 0x0F,
    // Letters follow the keyboard rows, not the alphabet, so a code cannot be computed from a
    // character.
    OAPI_KEY_Q = 0x10,
    OAPI_KEY_W = 0x11,
    OAPI_KEY_E = 0x12,
    OAPI_KEY_R = 0x13,
    OAPI_KEY_T = 0x14,
    OAPI_KEY_Y = 0x15,
    OAPI_KEY_U = 0x16,
    OAPI_KEY_I = 0x17,
    OAPI_KEY_O = 0x18,
    OAPI_KEY_P = 0x19,
    OAPI_KEY_LBRACKET = 0x1A,
    OAPI_KEY_RBRACKET = 0x1B,
    OAPI_KEY_RETURN = 0x1C,
    OAPI_KEY_LCONTROL = 0x1D,
    OAPI_KEY_A = 0x1E,
    OAPI_KEY_S = 0x1F,
    OAPI_KEY_D = 0x20,
    OAPI_KEY_F = 0x21,
    OAPI_KEY_G = 0x22,
    OAPI_KEY_H = 0x23,
    OAPI_KEY_J = 0x24,
    OAPI_KEY_K = 0x25,
    OAPI_KEY_L = 0x26,
    OAPI_KEY_SEMICOLON = 0x27,
    OAPI_KEY_APOSTROPHE = 0x28,
    OAPI_KEY_GRAVE = 0x29,
    OAPI_KEY_LSHIFT = 0x2A,
    OAPI_KEY_BACKSLASH = 0x2B,
    OAPI_KEY_Z = 0x2C,
    OAPI_KEY_X = 0x2D,
    OAPI_KEY_C = 0x2E,
    OAPI_KEY_V = 0x2F,
    OAPI_KEY_B = 0x30,
    OAPI_KEY_N = 0x31,
    OAPI_KEY_M = 0x32,
    OAPI_KEY_COMMA = 0x33,
    OAPI_KEY_PERIOD = 0x34,
    OAPI_KEY_SLASH = 0x35,
    OAPI_KEY_RSHIFT = 0x36,
    OAPI_KEY_MULTIPLY = 0x37,  //!< numpad *
    OAPI_KEY_LALT = 0x38,
    OAPI_KEY_SPACE = 0x39,
    OAPI_KEY_CAPITAL = 0x3A,
    OAPI_KEY_F1 = 0x3B,
    OAPI_KEY_F2 = 0x3C,
    OAPI_KEY_F3 = 0x3D,
    OAPI_KEY_F4 = 0x3E,
    OAPI_KEY_F5 = 0x3F,
    OAPI_KEY_F6 = 0x40,
    OAPI_KEY_F7 = 0x41,
    OAPI_KEY_F8 = 0x42,
    OAPI_KEY_F9 = 0x43,
    OAPI_KEY_F10 = 0x44,
    OAPI_KEY_NUMLOCK = 0x45,
    OAPI_KEY_SCROLL = 0x46,
    OAPI_KEY_NUMPAD7 = 0x47,
    OAPI_KEY_NUMPAD8 = 0x48,
    OAPI_KEY_NUMPAD9 = 0x49,
    OAPI_KEY_SUBTRACT = 0x4A,  //!< numpad -
    OAPI_KEY_NUMPAD4 = 0x4B,
    OAPI_KEY_NUMPAD5 = 0x4C,
    OAPI_KEY_NUMPAD6 = 0x4D,
    OAPI_KEY_ADD = 0x4E,  //!< numpad +
    OAPI_KEY_NUMPAD1 = 0x4F,
    OAPI_KEY_NUMPAD2 = 0x50,
    OAPI_KEY_NUMPAD3 = 0x51,
    OAPI_KEY_NUMPAD0 = 0x52,
    OAPI_KEY_DECIMAL = 0x53,  //!< numpad .
    // F11 does not follow F10 (0x44), so counting up from F1 works only as far as F10.
    OAPI_KEY_F11 = 0x57,
    OAPI_KEY_F12 = 0x58,
    // Return's 0x1C with bit 7 added: a separate slot, so a test for one Enter key misses the
    // other.
    OAPI_KEY_NUMPADENTER = 0x9C,
    OAPI_KEY_RCONTROL = 0x9D,
    OAPI_KEY_DIVIDE = 0xB5,
    OAPI_KEY_RALT = 0xB8,
    OAPI_KEY_HOME = 0xC7,
    OAPI_KEY_UP = 0xC8,
    OAPI_KEY_PRIOR = 0xC9,
    OAPI_KEY_LEFT = 0xCB,
    OAPI_KEY_RIGHT = 0xCD,
    OAPI_KEY_END = 0xCF,
    OAPI_KEY_DOWN = 0xD0,
    OAPI_KEY_NEXT = 0xD1,
    OAPI_KEY_INSERT = 0xD2,
    OAPI_KEY_DELETE = 0xD3,
};

inline bool KEYDOWN(const char* kstate, DWORD key) {
    // The index mask keeps any DWORD within the 256 bytes. Testing the bit also works where char
    // is signed: a held key's 0x80 is then -128, which a "> 0" test would miss.
    return (kstate[key & 0xFF] & 0x80) != 0;
}
//! Clears a key in the key state so the host does not act on it.
inline void RESETKEY(char* kstate, DWORD key) {
    // Clears one slot only; hiding Ctrl takes a call for each of its two codes.
    kstate[key & 0xFF] = 0;
}
inline bool KEYMOD_LSHIFT(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_LSHIFT);
}
inline bool KEYMOD_RSHIFT(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_RSHIFT);
}
inline bool KEYMOD_SHIFT(const char* kstate) {
    return KEYMOD_LSHIFT(kstate) || KEYMOD_RSHIFT(kstate);
}
inline bool KEYMOD_LCONTROL(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_LCONTROL);
}
inline bool KEYMOD_RCONTROL(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_RCONTROL);
}
// True for either key or both; call the one-sided tests where the side matters.
inline bool KEYMOD_CONTROL(const char* kstate) {
    return KEYMOD_LCONTROL(kstate) || KEYMOD_RCONTROL(kstate);
}
inline bool KEYMOD_LALT(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_LALT);
}
inline bool KEYMOD_RALT(const char* kstate) {
    return KEYDOWN(kstate, OAPI_KEY_RALT);
}
inline bool KEYMOD_ALT(const char* kstate) {
    return KEYMOD_LALT(kstate) || KEYMOD_RALT(kstate);
}
