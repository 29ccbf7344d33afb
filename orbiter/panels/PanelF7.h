// Forward centre panel F7: display units "CRT1", "CRT2", "CRT3", "MFD1", "MFD2", the six main-engine
// status lights and the four-digit read-out of event timer 0.
//
// Ports: the lights read "MPS_STATUS_LIGHTS" lines 0-2 (red, engines 1-3) and 3-5 (yellow, engines
// 1-3), which the main-engine display software writes; each is lit while its line is set.
// Event timer: every post-step reads event timer 0 of the timing unit and, when its minutes or seconds
// changed, asks for a redraw of AREA_TIMER (digits of the "DIGITS_7SEG" sheet). The shown values are
// not saved, so the first step after a load redraws a timer that is not at 00:00. Minutes above 99
// show their last two digits.
// Saved state: none (the "@PANEL" block is empty).
#pragma once

#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class MDU;

class PanelF7 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 260;
    static constexpr int AREA_TIMER = 261;
    static constexpr int UNITS = 5;
    static constexpr int LIGHTS = 6;
    //! Redraw areas of the lights in their table order: red 1..3, yellow 1..3.
    static constexpr std::array<int, LIGHTS> LIGHT_AREAS = {265, 267, 269, 266, 268, 270};

    explicit PanelF7(Atlantis* vessel);
    ~PanelF7() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

    //! CRT1, CRT2, CRT3, MFD1, MFD2.
    MDU* GetMDU(int index) const { return units_[static_cast<std::size_t>(index)]; }
    //! Red lights of engines 1..3 at 0..2, yellow at 3..5 (the line of "MPS_STATUS_LIGHTS").
    StandardLight* GetStatusLight(int line) const { return lights_[static_cast<std::size_t>(line)]; }
    int GetShownMinutes() const { return shownMinutes_; }
    int GetShownSeconds() const { return shownSeconds_; }

  private:
    std::array<MDU*, UNITS> units_{};              //!< owned by the panel's component list
    std::array<StandardLight*, LIGHTS> lights_{};  //!< owned by the panel's component list
    short shownMinutes_ = 0;
    short shownSeconds_ = 0;
};

}  // namespace vc
