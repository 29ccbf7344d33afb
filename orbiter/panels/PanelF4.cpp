#include "panels/PanelF4.h"

#include "OrbiterWiring.h"

namespace vc {

namespace {

// Light rectangles on the glareshield texture; mouse rectangles in area 600, buttons only (the MAN
// lights take no clicks). Control order as GlareshieldPanel::Control; the pilot's side mirrors the
// commander's.
const GlareshieldPanel::Layout kLayout = {
    "F4",
    "F4_",
    PanelF4::AREA_ID,
    {{0.2535, 2.6223, 14.6842},
     {0.9447, 2.6223, 14.6842},
     {0.2535, 2.5413, 14.7227},
     {0.9447, 2.5413, 14.7227}},
    wiring::kSpdbkThrotPltManual,
    {{
        {603, {1296, 548, 1338, 562}, {0.823518f, 0.583791f, 0.867013f, 0.697191f}},  // SPDBKTHROT_AUTO
        {604, {1296, 585, 1338, 599}, {}},                                            // SPDBKTHROT_MAN
        {601, {1436, 542, 1478, 556}, {0.924252f, 0.583791f, 0.967747f, 0.697191f}},  // BODYFLAP_AUTO
        {602, {1437, 583, 1479, 597}, {}},                                            // BODYFLAP_MAN
        {607, {773, 562, 815, 576}, {0.215486f, 0.298154f, 0.258644f, 0.406782f}},    // PITCH_AUTO
        {605, {899, 565, 941, 579}, {0.316220f, 0.298154f, 0.359378f, 0.406782f}},    // PITCH_CSS
        {608, {773, 678, 815, 692}, {0.215486f, 0.619421f, 0.258644f, 0.728049f}},    // RY_AUTO
        {606, {901, 680, 943, 694}, {0.316220f, 0.619421f, 0.359378f, 0.728049f}},    // RY_CSS
    }},
};

}  // namespace

PanelF4::PanelF4(Atlantis* vessel) : GlareshieldPanel(vessel, kLayout) {}

}  // namespace vc
