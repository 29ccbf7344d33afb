// Key names for scripts and tests: "J", "CTRL+B", "SHIFT+ALT+UP", "NUMPAD*", "F1" ...
#pragma once

#include <orvex/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orvex::host {

struct KeyChord {
    DWORD key = 0;
    std::vector<DWORD> modifiers;  //!< held while the key is pressed (left-hand keys)
};

//! The code of a key name (case-insensitive); nullopt when unknown.
std::optional<DWORD> keyCodeByName(const std::string& name);
//! Parses "MOD+MOD+KEY" with modifiers CTRL, ALT, SHIFT (and RCTRL, RALT, RSHIFT).
std::optional<KeyChord> parseKeyChord(const std::string& text);

}  // namespace orvex::host
