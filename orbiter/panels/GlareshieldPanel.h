// The glareshield panels F2 (commander) and F4 (pilot): one pattern, two layouts. Each carries the
// lit push buttons speedbrake/throttle AUTO, body flap AUTO, pitch AUTO and CSS, roll/yaw AUTO and CSS,
// and the lights speedbrake/throttle MAN and body flap MAN.
//
// Lines: "SPDBKTHROT_CONTROLS" 0 AUTO (button and light), 1 the commander's MAN light (F2), 2 the
// pilot's (F4); "BODYFLAP_CONTROLS" 0 AUTO (a second press clears it), 1 MAN; "CSS_CONTROLS" 0 pitch
// AUTO, 1 pitch CSS, 2 roll/yaw AUTO, 3 roll/yaw CSS. A button sets its line, its light shows the line;
// the MAN lines are driven by the vessel and the flight software. Both panels share every line but the
// speedbrake/throttle MAN one.
// Pitch and roll/yaw each behave as a pair of radio buttons: in every pre-step the pair's first line
// that is set and not yet selected becomes the selection and the other line is reset (at most one
// change per pair and step), so the other glareshield follows in the same step. The selections are not
// saved: after a load the first set line of each pair wins.
// Saved state: each push button's line ("1" or "0") in the panel's "@PANEL" block, applied when the
// panel is realized.
#pragma once

#include <vc/AtlantisVC.h>
#include <vc/ControlParts.h>

#include <array>

namespace vc {

class GlareshieldPanel : public AtlantisPanel {
  public:
    //! The controls in creation order.
    enum Control : int {
        SPDBKTHROT_AUTO = 0,
        SPDBKTHROT_MAN,
        BODYFLAP_AUTO,
        BODYFLAP_MAN,
        PITCH_AUTO,
        PITCH_CSS,
        RY_AUTO,
        RY_CSS,
        CONTROLS
    };
    using Rect = vc::MouseRect;
    //! Where a control sits: its light's redraw area and rectangle on the glareshield texture, and its
    //! mouse rectangle (push buttons only).
    struct Place {
        int area;
        RECT texture;
        Rect mouse;
    };
    //! What tells F2 and F4 apart.
    struct Layout {
        const char* panel;   //!< "F2", "F4"
        const char* prefix;  //!< of every control name
        int mouseArea;
        VECTOR3 corners[4];  //!< [m] top left, top right, bottom left, bottom right, relative to the orbiter
                             //!< offset
        unsigned short spdbkThrotManLine;
        std::array<Place, CONTROLS> places;
    };

    GlareshieldPanel(Atlantis* vessel, const Layout& layout);
    ~GlareshieldPanel() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    //! The light of any control (a push button is a light too).
    StandardLight* GetLight(Control control) const { return controls_[static_cast<std::size_t>(control)]; }
    //! The push button of a control; null for the MAN lights.
    PushButtonIndicator* GetButton(Control control) const;
    const Layout& GetLayout() const { return layout_; }

  private:
    const Layout& layout_;
    PushButtonIndicatorGroup pitch_, rollYaw_;
    std::array<StandardLight*, CONTROLS> controls_{};  //!< owned by the panel's component list
};

}  // namespace vc
