// Host event codes the cockpit components use.
#pragma once

#include <orvex/cockpit.h>

namespace vc {

//! Mouse-event bits of the host's VC area events that the controls take.
constexpr int kMouseLeftDown = PANEL_MOUSE_LBDOWN;
constexpr int kMouseLeftUp = PANEL_MOUSE_LBUP;
constexpr int kMouseLeftPressed = PANEL_MOUSE_LBPRESSED;  //!< button held

//! Panel block keys of the scenario.
constexpr const char* kPanelKey = "@PANEL";
constexpr const char* kEndPanelKey = "@ENDPANEL";
constexpr const char* kObjectKey = "@OBJECT";
constexpr const char* kEndObjectKey = "@ENDOBJECT";

//! Longest component name read from a panel block.
constexpr unsigned long kMaxNameLength = 255;
//! Buffer size a component's state text is written into.
constexpr unsigned long kStateStringSize = 255;

}  // namespace vc
