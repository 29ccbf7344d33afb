// Overhead panel O3: a second mission timer read-out (days; hours, minutes, seconds of clock 0 as GMT
// or MET, or 888 88:88:88 in test) with its three-position selector, which springs back from test to
// MET after TEST_SPRING_s, and three two-digit propellant windows chosen by a five-position rotary:
// positions 0 and 1 show RCS tanks 1, 0, 2, positions 3 and 4 the OMS tank, 0 and the OMS tank, and
// position 2 freezes the windows. An old-style panel: no components, no bundles, no scenario state.
//
// VC areas: AREA_SWITCHES (mouse, left button down), AREA_DAYS, AREA_TIME, AREA_QUANTITIES, texture
// areas of the cockpit mesh; the vessel routes redraws of AREA_SWITCHES .. AREA_LAST_REDRAW here.
// Each read-out is redrawn only when a value it shows changed. After a load the selector shows MET
// and the rotary stands at 1.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/types.h>

#include <array>
#include <memory>

#include "panels/ClockReadout.h"
#include "panels/OldStylePanels.h"
#include "panels/SevenSegmentDigits.h"

class Atlantis;

class PanelO3 : public OldStylePanel {
  public:
    static constexpr int AREA_SWITCHES = 330;
    static constexpr int AREA_DAYS = 331;
    static constexpr int AREA_TIME = 332;
    static constexpr int AREA_QUANTITIES = 333;
    static constexpr int AREA_LAST_REDRAW = 349;
    //! Selector positions, those of every clock read-out.
    using Display = clockreadout::Display;
    using enum clockreadout::Display;
    static constexpr int ROTARY_POSITIONS = 5;
    static constexpr double TEST_SPRING_s = 0.5;  //!< [s] simulation time the test position holds
    static constexpr short FULL_QUANTITY = 99;    //!< [%] the highest a window shows

    explicit PanelO3(Atlantis* vessel);
    ~PanelO3() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void UpdateVC() override;
    //! Clicks on the selector and the rotary; always false (the click is not consumed).
    bool OnVCMouseEvent(int id, int event, const VECTOR3& p) override;
    bool OnVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    void OnPostStep(double simT, double simDT) override;

    int GetDisplay() const { return display_; }
    int GetRotary() const { return rotary_; }
    //! The clock values last sent to the read-out: days, hours, minutes, seconds.
    const std::array<short, 4>& ShownClock() const { return clock_; }
    //! [%] the three windows' values last sent to the read-out.
    const std::array<short, 3>& ShownQuantities() const { return quantities_; }

  private:
    Atlantis* vessel_;
    int display_ = MET;
    double springTimer_s_ = 0.0;
    int rotary_ = 1;
    std::array<short, 4> clock_{};  //!< days, hours, minutes, seconds
    std::array<short, 3> quantities_{FULL_QUANTITY, FULL_QUANTITY, FULL_QUANTITY};
    digits7seg::Shown shownDays_, shownTime_, shownQuantities_;
    struct Animation {
        UINT meshGroup;  //!< the host keeps a pointer to it
        std::unique_ptr<MGROUP_ROTATE> rotation;
        UINT id = 0;
    };
    Animation selector_, rotaryAnimation_;
    bool animationsDefined_ = false;
};
