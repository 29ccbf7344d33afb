// The lights of the docking-system panel A7A3/A8A3 and where their images lie in the "ODSBUTTONS"
// bitmap: each light is drawn at its lit image's position, its unlit image lies to the right in the
// same row. Plain data, shared by the panel and the tool that draws the bitmap.
#pragma once

namespace vc::a7a8ods {

struct LightImage {
    const char* name;
    char bundle;           //!< 'A' "DSCU_TO_PANELA8A3_A", 'B' "DSCU_TO_PANELA8A3_B"
    unsigned short line;
    unsigned short litX, litY, unlitX, unlitY;
    bool small;            //!< the three data-system lights
};

inline constexpr unsigned short kWidth = 148, kHeight = 46;
inline constexpr unsigned short kSmallWidth = 68, kSmallHeight = 43;

inline constexpr LightImage kLights[] = {
    {"ADS", 'A', 9, 17, 559, 368, 559, true},
    {"BDS", 'A', 10, 93, 559, 445, 559, true},
    {"CDS", 'A', 11, 172, 559, 524, 559, true},
    {"POWER ON(light)", 'A', 0, 17, 21, 367, 21, false},
    {"APDS CIRCUIT PROTECT OFF(light)", 'A', 1, 17, 79, 367, 79, false},
    {"RING ALIGNED", 'A', 2, 17, 138, 367, 138, false},
    {"RING INITIAL POSITION", 'A', 3, 17, 196, 367, 196, false},
    {"FIXERS OFF", 'A', 4, 17, 253, 367, 253, false},
    {"HOOKS 1 OPEN", 'A', 5, 17, 311, 367, 311, false},
    {"HOOKS 2 OPEN", 'A', 6, 17, 369, 367, 369, false},
    {"LATCHES CLOSED", 'A', 7, 17, 428, 367, 428, false},
    {"UNDOCK COMPLET", 'A', 8, 17, 484, 367, 484, false},
    {"INITIAL CONTACT", 'B', 0, 175, 21, 527, 21, false},
    {"CAPTURE CAPTURE", 'B', 1, 175, 79, 527, 79, false},
    {"RING FORWARD", 'B', 2, 175, 138, 527, 138, false},
    {"READY TO HOOK", 'B', 3, 175, 196, 527, 196, false},
    {"INTERP SEALED", 'B', 4, 175, 253, 527, 253, false},
    {"HOOKS 1 CLOSED", 'B', 5, 175, 311, 527, 311, false},
    {"HOOKS 2 CLOSED", 'B', 6, 175, 369, 527, 369, false},
    {"LATCHES OPEN", 'B', 7, 175, 428, 527, 428, false},
    {"RING FINAL POSITION", 'B', 8, 175, 484, 527, 484, false},
};

}  // namespace vc::a7a8ods
