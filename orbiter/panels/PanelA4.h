// Aft panel A4: the mission timer read-out (days, hours, minutes, seconds of clock 0 of the timing
// unit as GMT or MET, or 888 88 88 88 in test) with its three-position selector, and the four digits
// of event timer 1. An old-style panel: no components, no bundles, no scenario state.
//
// VC areas: AREA_SWITCH (mouse, left button down), AREA_EVENT_TIMER, AREA_CLOCK (days to seconds
// tens), AREA_SECONDS (seconds units), texture areas of the cockpit mesh; the vessel routes redraws of
// AREA_SWITCH .. AREA_LAST_REDRAW here. Each read-out is redrawn only when a value it shows changed.
// After a load the selector shows MET again.
#pragma once

#include <orvex/cockpit.h>
#include <orvex/types.h>

#include <array>
#include <memory>

#include "panels/ClockReadout.h"
#include "panels/OldStylePanels.h"
#include "panels/SevenSegmentDigits.h"

class Atlantis;

class PanelA4 : public OldStylePanel {
  public:
    static constexpr int AREA_SWITCH = 420;
    static constexpr int AREA_EVENT_TIMER = 421;
    static constexpr int AREA_CLOCK = 422;
    static constexpr int AREA_SECONDS = 423;
    static constexpr int AREA_LAST_REDRAW = 429;
    //! Selector positions, those of every clock read-out.
    using Display = clockreadout::Display;
    using enum clockreadout::Display;

    explicit PanelA4(Atlantis* vessel);
    ~PanelA4() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void UpdateVC() override;
    //! Clicks on the selector; always false (the click is not consumed).
    bool OnVCMouseEvent(int id, int event, const VECTOR3& p) override;
    bool OnVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    void OnPostStep(double simT, double simDT) override;

    int GetDisplay() const { return display_; }
    //! The clock values last sent to the read-out: days, hours, minutes, seconds.
    const std::array<short, 4>& ShownClock() const { return clock_; }
    //! The event-timer minutes and seconds last sent to the read-out.
    const std::array<short, 2>& ShownEventTimer() const { return eventTimer_; }

  private:
    Atlantis* vessel_;
    int display_ = MET;
    std::array<short, 2> eventTimer_{};  //!< minutes, seconds
    std::array<short, 4> clock_{};       //!< days, hours, minutes, seconds
    UINT meshGroup_;                     //!< the host keeps a pointer to it
    std::unique_ptr<MGROUP_ROTATE> rotation_;
    UINT animation_ = 0;
    bool animationDefined_ = false;
    digits7seg::Shown shownEventTimer_, shownClock_, shownSeconds_;
};
