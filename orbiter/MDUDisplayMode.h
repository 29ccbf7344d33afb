// The orbiter's MFD mode "CRT": an MFD in this mode shows the page of the display unit bound to it
// (vc::MDU::Paint), so the crew sees the flight software's pages on the cockpit's screens.
//
// The vessel offers it to the host at post-creation (a second orbiter offers the same mode again). The
// mode finds its unit by asking the focus vessel which of its units is bound to the MFD being painted;
// an MFD of another vessel or of no unit stays black.
#pragma once

namespace mdu_display_mode {

//! [host MFD mode name] used by scripts (mfd_mode) and the mode selection.
constexpr const char* NAME = "CRT";

//! Offers the mode to the current host; its id, 0 without a cockpit.
int Register();

}  // namespace mdu_display_mode
