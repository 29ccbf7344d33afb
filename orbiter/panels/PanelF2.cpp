#include "panels/PanelF2.h"

#include "OrbiterWiring.h"

namespace vc {

namespace {

// Light rectangles on the glareshield texture; mouse rectangles in area 580, buttons only (the MAN
// lights take no clicks). Control order as GlareshieldPanel::Control.
const GlareshieldPanel::Layout kLayout = {
    "F2",
    "F2_",
    PanelF2::AREA_ID,
    {{-0.9447, 2.6223, 14.6842},
     {-0.2535, 2.6223, 14.6842},
     {-0.9447, 2.5413, 14.7227},
     {-0.2535, 2.5413, 14.7227}},
    wiring::kSpdbkThrotCdrManual,
    {{
        {583, {867, 255, 909, 269}, {0.133675f, 0.579283f, 0.176833f, 0.687911f}},    // SPDBKTHROT_AUTO
        {584, {867, 293, 909, 307}, {}},                                              // SPDBKTHROT_MAN
        {581, {737, 252, 779, 266}, {0.032941f, 0.579283f, 0.076099f, 0.687911f}},    // BODYFLAP_AUTO
        {582, {738, 294, 780, 308}, {}},                                              // BODYFLAP_MAN
        {587, {1362, 272, 1404, 286}, {0.741356f, 0.298154f, 0.784514f, 0.406782f}},  // PITCH_AUTO
        {585, {1231, 275, 1273, 289}, {0.640622f, 0.298154f, 0.683780f, 0.406782f}},  // PITCH_CSS
        {588, {1364, 396, 1406, 410}, {0.741356f, 0.619421f, 0.784514f, 0.728049f}},  // RY_AUTO
        {586, {1232, 399, 1274, 413}, {0.640622f, 0.619421f, 0.683780f, 0.728049f}},  // RY_CSS
    }},
};

}  // namespace

PanelF2::PanelF2(Atlantis* vessel) : GlareshieldPanel(vessel, kLayout) {}

}  // namespace vc
